/*
 * Passes a file drag from the platform on to the window as messages; DragOver and Drop carry a
 * pointer to the one request_ that the target keeps. Register() files the target under its window
 * handle and Revoke() takes it out. During a drag, dragEnter() stores the files, each move sets
 * the point and asks again for acceptance, and drop() or dragLeave() clears the files.
 */
#include "ui/window/DropTarget.h"

#include <cerrno>
#include <unordered_map>

#include "foundation/Exception.h"
#include "platform/window/Window.h"

namespace Window {

namespace {

// The targets of the windows that exist; UI thread only.
std::unordered_map<Platform::WindowHandle, std::unique_ptr<DropTarget>>& targets() {
  static auto* map = new std::unordered_map<Platform::WindowHandle, std::unique_ptr<DropTarget>>();
  return *map;
}

}  // namespace

void DropTarget::Register(Platform::WindowHandle window) {
  auto target = std::make_unique<DropTarget>(window);
  if (!Platform::registerDragDrop(window, target.get())) {
    throw System::makeLastErrorException("RegisterDragDrop", "Window::DropTarget::Register");
  }
  // Stored only once the registration has worked; on failure the local pointer destroys the target
  // and the map stays as it was.
  targets()[window] = std::move(target);
}

void DropTarget::Revoke(Platform::WindowHandle window) {
  const bool revoked = Platform::revokeDragDrop(window);
  // Kept because erase() may change errno before the exception is made; the target goes even when
  // revoking failed.
  const int error = errno;
  targets().erase(window);
  if (!revoked) {
    errno = error;
    throw System::makeLastErrorException("RevokeDragDrop", "Window::DropTarget::Revoke");
  }
}

const DropTarget* DropTarget::find(Platform::WindowHandle window) {
  const auto it = targets().find(window);
  return it == targets().end() ? nullptr : it->second.get();
}

bool DropTarget::sendOver(Platform::Point screen) {
  request_.point = screen;
  // Reset before sending, so a window that does not answer the message refuses the files.
  request_.accepted = false;
  Platform::sendMessage(window_, DragOver, 0, reinterpret_cast<intptr_t>(&request_));
  return request_.accepted;
}

bool DropTarget::dragEnter(const std::vector<std::wstring>* files, Platform::Point screen) {
  // Data without a file list: nothing is sent, and the drag shows that it cannot drop.
  if (!files) return false;
  request_.files = *files;
  return sendOver(screen);
}

bool DropTarget::dragOver(Platform::Point screen) { return sendOver(screen); }

void DropTarget::dragLeave() {
  request_.files.clear();
  Platform::sendMessage(window_, DragLeave, 0, 0);
}

void DropTarget::drop(Platform::Point screen) {
  request_.point = screen;
  request_.accepted = false;
  Platform::sendMessage(window_, Drop, 0, reinterpret_cast<intptr_t>(&request_));
  request_.files.clear();
  Platform::sendMessage(window_, DragLeave, 0, 0);
}

}  // namespace Window
