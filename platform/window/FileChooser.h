#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The desktop's file chooser, modal and above its owner. Paths are full paths in the program's
// wide text; patterns ("*.ext", "*.*") match without regard to letter case.
// Threads: UI thread only.
namespace Platform::FileChooser {

enum class Mode { Open, Save, Folder };

struct Filter {
  std::wstring label;
  std::vector<std::wstring> patterns;
};

// A panel below the file list (the chooser's extra widget): rows of a right-aligned text, cut with
// an ellipsis when it is too long, and a button beside it. The ids are the caller's.
struct PanelRow {
  int32_t textId;
  int32_t buttonId;
  std::wstring buttonText;
};

// The panel while the chooser shows it.
class Panel {
 public:
  // The text of a row's text or button; an unknown id is ignored.
  virtual void setText(int32_t id, const std::wstring& text) = 0;
  virtual std::wstring getText(int32_t id) const = 0;
  virtual void setRowVisible(size_t row, bool visible) = 0;
  virtual bool isRowVisible(size_t row) const = 0;
  // The chooser's toolkit window: the owner of what the panel's buttons open.
  virtual void* toolkitWindow() const = 0;

 protected:
  ~Panel() = default;
};

// What the caller does with the panel: fill it when it is made, answer its buttons, and let it go
// before the chooser closes.
struct PanelHandlers {
  std::function<void(Panel&)> created;
  std::function<void(Panel&, int32_t buttonId)> command;
  std::function<void()> destroyed;
};

struct Request {
  Mode mode = Mode::Open;
  std::wstring title;           // empty: the toolkit's own
  std::vector<Filter> filters;  // none for a folder
  int32_t selectedFilter = 0;   // index into filters
  std::wstring folder;          // where it starts; empty: the toolkit's default place
  std::wstring name;            // the initial file name in that folder (Save), or the file to select (Open)
  void* owner = nullptr;        // the toolkit window it stays above
  // Called with the path the user accepted and the filter shown then: the final path, or nothing
  // to keep the chooser open. Without it the accepted path is taken as it is.
  std::function<std::optional<std::wstring>(const std::wstring& path, int32_t filter)> accept;
  std::vector<PanelRow> panel;  // none: the chooser has no panel
  PanelHandlers panelHandlers;
};

// Runs the chooser in a nested loop (hand-offs and timers go on); the final path, or nothing when
// it was cancelled or closed. Nothing at once without a display.
std::optional<std::wstring> show(const Request& request);

// What the open choosers show, oldest first, and a way to answer the newest as the user would by
// typing a path and Enter (for tests driving the program from inside).
struct OpenChooser {
  Mode mode;
  std::wstring title;
  std::wstring folder;  // the folder it shows
  std::wstring name;    // the text in its name field (Save)
  int32_t filter;       // the index of the filter shown, -1 when none
  // The panel's texts by id (buttons included) and which of its rows show.
  std::vector<std::pair<int32_t, std::wstring>> panelTexts;
  std::vector<bool> panelRows;
};
std::vector<OpenChooser> openChoosers();
bool acceptPath(const std::wstring& path);
bool cancel();
// Presses a button of the newest chooser's panel, as a click does.
bool pressPanelButton(int32_t buttonId);
// The program is ending: every open chooser is cancelled.
void closeAll();

}  // namespace Platform::FileChooser
