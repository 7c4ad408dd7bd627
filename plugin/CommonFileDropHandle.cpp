/*
 * Passes a dropped file on to one process-wide handler, which setDropHandler replaces and fileDrop
 * reads under the same mutex.
 */
#include "plugin/CommonFileDropHandle.h"

#include <mutex>

namespace Plugin {

namespace {

std::mutex g_handlerMutex;
CommonFileDropHandle::DropHandler g_handler;

}  // namespace

CommonFileDropHandle::CommonFileDropHandle(std::wstring name, std::wstring fileFilter)
    : InputPlugin(std::move(name), std::move(fileFilter), FileDrop) {}

std::shared_ptr<InputFile> CommonFileDropHandle::open(const std::wstring&, uint32_t) { return nullptr; }

void CommonFileDropHandle::fileDrop(const std::wstring& path, int32_t layer, int32_t frame) {
  DropHandler handler;
  {
    // Only the copy is made under the lock, so a handler that itself calls setDropHandler does not
    // block on the mutex.
    std::lock_guard lock(g_handlerMutex);
    handler = g_handler;
  }
  if (handler) handler(*this, path, layer, frame);
}

void CommonFileDropHandle::setDropHandler(DropHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  g_handler = std::move(handler);
}

}  // namespace Plugin
