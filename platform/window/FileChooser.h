#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
};
std::vector<OpenChooser> openChoosers();
bool acceptPath(const std::wstring& path);
bool cancel();
// The program is ending: every open chooser is cancelled.
void closeAll();

}  // namespace Platform::FileChooser
