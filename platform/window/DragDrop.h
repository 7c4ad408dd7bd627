#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/WindowTypes.h"

// Files dragged from other programs (a "text/uri-list" of local files) onto a window.
// Threads: UI thread only; the handler is called from the loop while the drag passes the window.
namespace Platform {

class DropHandler {
 public:
  virtual ~DropHandler() = default;
  // The drag entered the window. files is null when the data holds no file list; otherwise the
  // local paths in the order given. Returns whether a copy would be accepted.
  virtual bool dragEnter(const std::vector<std::wstring>* files, Point screen) = 0;
  // The drag moved over the window (only after an enter with files).
  virtual bool dragOver(Point screen) = 0;
  // The drag left the window or was cancelled.
  virtual void dragLeave() = 0;
  // The files were dropped.
  virtual void drop(Point screen) = 0;
};

// One handler per window; the layer does not own it. False with errno EEXIST when the window has
// one, ENOENT on revoking a window that has none.
[[nodiscard]] bool registerDragDrop(WindowHandle window, DropHandler* handler);
[[nodiscard]] bool revokeDragDrop(WindowHandle window);

// The local paths of a "text/uri-list": "file:" addresses on this machine, decoded; comment lines,
// other schemes and other hosts are left out.
std::vector<std::string> filePathsFromUriList(const std::string& uriList);

// Starts dragging local files out of window, whose left button is held: an XDND drag offering
// "text/uri-list" for a copy, to this program's windows or any other. ended runs on the UI thread
// when the drag is over (dropped or cancelled); the press ends with the drag start. False with
// errno when the window is not one of the layer's or paths is empty.
[[nodiscard]] bool beginFileDrag(WindowHandle window, const std::vector<std::string>& paths,
                                 std::function<void()> ended);

// The "text/uri-list" of local paths: "file://" addresses, CR LF after each.
std::string uriListFromFilePaths(const std::vector<std::string>& paths);

}  // namespace Platform
