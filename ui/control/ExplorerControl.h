#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Config.h"
#include "platform/draw/Brush.h"
#include "platform/window/FolderListing.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/ExplorerThumbnails.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/window/WindowControl.h"

namespace Control {

// A column of the folder view, named by the property id of its key text.
enum class ExplorerColumn : int32_t { Name = 10, Size = 12, Modified = 14 };

// The key texts of the columns as the settings keep them: "{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10"
// and so on. Any other text is unparsable (false).
bool columnFromKeyText(std::wstring_view text, ExplorerColumn& column);
std::wstring keyTextOfColumn(ExplorerColumn column);

// How a folder's entries are ordered: folders before files, then by the column (names through
// System::compareTextIgnoreCase), ties by name; direction 1 ascending, -1 descending.
struct ExplorerSort {
  bool byColumn = false;
  ExplorerColumn column = ExplorerColumn::Name;
  int32_t direction = 1;
};
void sortFolderEntries(std::vector<Platform::FolderEntry>& entries, const ExplorerSort& sort);

// The texts of the size and date columns.
std::wstring formatEntrySize(const Platform::FolderEntry& entry);
std::wstring formatEntryTime(int64_t microseconds);

// The program's own folder view: a folder's entries in a details list (sortable, resizable
// columns) or an icon grid with thumbnails, with its own back and forward history, selection by
// mouse and keys, and files dragged out of it to the timeline or other programs. The folder, the
// view mode, icon size, sort and columns are kept in the owner's section of the user settings.
// Listings and sorting run on the listing thread, thumbnails on their own; the view takes their
// results on the UI thread. UI thread only.
class ExplorerControl final : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  struct Item {
    Platform::FolderEntry entry;
    bool selected = false;
    // The column texts as painted (name, size, date), laid out at their first paint.
    std::shared_ptr<Platform::Draw::TextLayout> layouts[3];
  };
  struct ViewColumn {
    ExplorerColumn id;
    int32_t width;
  };

  // section: the owner's settings section (kept by pointer; it must outlive the control).
  ExplorerControl(Window::WindowControlList& list, const char* section, int32_t x, int32_t y, int32_t w, int32_t h);
  ~ExplorerControl() override;

  // Shows the saved folder; runs once, on the first layout with a visible rectangle.
  void initialize();
  // Shows a folder; the desktop folder (else home) when path is empty or not a folder. False when
  // neither could be shown.
  bool browseToFolder(const std::wstring& path);
  bool browseBack();
  bool browseForward();
  bool browseParent();
  // The view's state into the settings, and back (unusable columns give the default three).
  void saveSetting();
  void loadSetting();
  // Lists the folder again (after a change on disk, or a new sort).
  void refreshListing();

  bool iconMode() const;
  const std::wstring& currentFolder() const { return current_; }
  std::vector<std::wstring> selectedPaths() const;
  // The item at a point of the control (control coordinates), or -1.
  int32_t itemAt(int32_t x, int32_t y) const;
  // The row or cell rectangle of an item in control coordinates.
  Window::MouseRect itemRect(int32_t index) const;
  int32_t rowHeight() const { return rowHeight_; }
  int32_t headerHeight() const;
  // Makes an item the focused, selected one and scrolls it into view.
  void selectOnly(int32_t index);
  // Folders browse into, files open in the desktop's application.
  void openItem(int32_t index);
  void setSort(ExplorerColumn column);

  void paint() override;
  void resize() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  bool onKeyDown(uint32_t virtualKey) override;
  bool onSysKeyDown(uint32_t virtualKey) override;

  // The settings, as the owner's section keeps them.
  std::wstring folderPath;
  int32_t folderViewMode = 4;
  int32_t folderIconSize = 48;
  std::wstring sortColumn;
  int32_t sortDirection = 1;
  int32_t columnNum = 0;
  std::wstring columnList;
  std::wstring columnWidth;

  // Called after each completed navigation.
  std::function<void(ExplorerControl&)> navigationCallback;
  // Called when a listing was taken in (tests and the owner's repaint).
  std::function<void()> listingTaken;

  bool initialised = false;
  std::vector<Item> items;
  std::vector<ViewColumn> columns;
  ExplorerSort sort;
  int32_t viewMode = 4;
  int32_t iconSize = 48;
  int32_t scrollTop = 0;  // pixels of the content above the visible part

 private:
  enum class Press { None, Item, Header, ColumnEdge, Empty };

  bool navigate(const std::wstring& path, bool remember);
  void takeListing(Platform::FolderListing::Result& result);
  void updateScrollBar();
  void scrollBy(int32_t pixels);
  void ensureVisible(int32_t index);
  int32_t contentHeight() const;
  int32_t gridColumns() const;
  int32_t cellWidth() const;
  int32_t cellHeight() const;
  int32_t viewWidth() const;
  void selectRange(int32_t from, int32_t to);
  void moveFocus(int32_t index, bool extend);
  void paintDetails();
  void paintIcons();
  void paintGlyph(const Item& item, float x, float y, float size);
  Platform::Draw::TextLayout& layoutOf(Item& item, int32_t column, float width);
  int32_t columnAt(int32_t x, bool& onEdge) const;

  System::Config config_;
  System::Config::String folderPathParameter_;
  System::Config::Int folderViewModeParameter_;
  System::Config::Int folderIconSizeParameter_;
  System::Config::String sortColumnParameter_;
  System::Config::Int sortDirectionParameter_;
  System::Config::Int columnNumParameter_;
  System::Config::String columnListParameter_;
  System::Config::String columnWidthParameter_;
  std::unique_ptr<System::Config::Binding> binding_;

  ScrollBarControl bar_;
  std::unique_ptr<Platform::FolderListing> listing_;
  std::unique_ptr<Platform::FolderMonitor> monitor_;
  ExplorerThumbnails thumbnails_;
  std::wstring current_;
  std::vector<std::wstring> back_, forward_;
  uint64_t listingSerial_ = 0;
  int32_t rowHeight_ = 20;
  int32_t lineHeight_ = 16;
  int32_t focus_ = -1;
  int32_t anchor_ = -1;
  Press press_ = Press::None;
  int32_t pressItem_ = -1;
  int32_t pressX_ = 0, pressY_ = 0;
  int32_t resizeColumn_ = -1;
  int32_t resizeStartWidth_ = 0;
  bool pressWasSelected_ = false;
  bool dragging_ = false;
  Platform::Draw::SolidColorBrush folderBrush_{Platform::Draw::Color{0.93f, 0.78f, 0.35f, 1.0f}};
  Platform::Draw::SolidColorBrush fileBrush_{Platform::Draw::Color{0.85f, 0.85f, 0.85f, 1.0f}};
};

}  // namespace Control
