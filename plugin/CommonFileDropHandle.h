#pragma once

#include <functional>

#include "plugin/InputPlugin.h"

namespace Plugin {

// A file-drop handler that a general plug-in registers: no file ever opens through it; a dropped
// file whose extension it covers goes to its callback. The callback forms are the plug-in's own
// records; the general plug-in service stores them here and runs them inside an edit section.
class CommonFileDropHandle final : public InputPlugin {
 public:
  // Runs the handle's callback for a dropped file; the general plug-in service sets it while it lives.
  using DropHandler =
      std::function<void(CommonFileDropHandle& handle, const std::wstring& path, int32_t layer, int32_t frame)>;

  CommonFileDropHandle(std::wstring name, std::wstring fileFilter);

  std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) override;
  // Hands the file to the general plug-in service; nothing happens while it has no handler.
  void fileDrop(const std::wstring& path, int32_t layer, int32_t frame) override;

  static void setDropHandler(DropHandler handler);

  // The plug-in's callback, plain form (edit section, path) or with its parameter (param, path).
  void* callback = nullptr;
  void* callbackParam = nullptr;
  void* param = nullptr;
};

}  // namespace Plugin
