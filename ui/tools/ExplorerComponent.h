#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BookmarkFile.h"
#include "foundation/EventService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/EditControl.h"
#include "ui/control/ExplorerControl.h"
#include "ui/control/TextControl.h"
#include "ui/tools/MultiInstanceComponent.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Component {

// A media explorer "メディアエクスプローラー:N": back, forward and up buttons, the path field and the
// bookmark button above a folder view, from which files are dragged onto the timeline. All
// explorers share one list of bookmarks, read from explorer.ini by the first one when it is built
// and written by it when it goes; they fire and follow the event service's bookmark list.
// UI thread only (the bookmarks too, without a lock).
class ExplorerComponent final : public MultiInstanceComponent<ExplorerComponent>,
                                public Window::WindowClientRenderTarget,
                                public Event::EventInstance {
 public:
  using Bookmark = System::BookmarkFile::Bookmark;

  explicit ExplorerComponent(int32_t index);
  ~ExplorerComponent() override;
  ExplorerComponent(const ExplorerComponent&) = delete;
  ExplorerComponent& operator=(const ExplorerComponent&) = delete;

  static std::vector<Bookmark>& bookmarks();
  // "%AppData%/explorer.ini", expanded.
  static std::wstring bookmarkFile();
  // Replaces the list with the file's sections bookmark.0, bookmark.1, ... up to the first one
  // missing or lacking a key; a file that cannot be read keeps what was read before it failed.
  static void loadBookmarks();
  // Writes the list anew (the previous file stays when the writing fails, with a warning).
  static bool saveBookmarks();
  // The name of the first bookmark whose path is exactly the folder text.
  static std::optional<std::wstring> findBookmarkName(const std::wstring& folder);
  // Removes every bookmark whose path is exactly the folder text.
  static void removeBookmarks(const std::wstring& folder);
  // The default name of a bookmark: the last part of the expanded path without its extension.
  static std::wstring defaultBookmarkName(const std::wstring& expanded);
  // Drops every bookmark named name and appends the new one at the end.
  static void putBookmark(const std::wstring& name, const std::wstring& folder);

  std::wstring getTitle() const override;
  std::wstring getTabTitle() const override;
  void onContextMenu(int32_t x, int32_t y) override;
  void paint() override;
  void resize() override;
  void recreateClient() override;

  // The path field shows the folder's bookmark name or the folder; the tabs repaint.
  void updatePathText();
  // Asks for the bookmark's name and adds it (an error box for a folder that does not exist).
  void addBookmark(const std::wstring& folder);
  void showBookmarkList();
  // The program's folders (the context menu's and the Etc menu's): text and path-variable folder.
  static const std::vector<std::pair<const wchar_t*, const wchar_t*>>& applicationFolders();

  Window::WindowControlList controls;
  Control::IconButtonControl backButton;
  Control::IconButtonControl forwardButton;
  Control::IconButtonControl upButton;
  Control::LayoutControl pathBar;
  Control::EditControl pathField;
  Control::IconButtonControl bookmarkButton;
  Control::ExplorerControl view;
};

}  // namespace Component
