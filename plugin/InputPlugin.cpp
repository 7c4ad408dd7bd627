/*
 * Holds the behaviour shared by media readers and the files they open: defaults that raise an
 * exception for operations a subclass does not offer, the mapping from time to frame, and each
 * reader's priority and extension settings. loadConfig must run before the stored settings count;
 * getExtList then feeds the service's extension table.
 */
#include "plugin/InputPlugin.h"

#include <algorithm>
#include <cmath>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"

namespace Plugin {

InputFile::~InputFile() = default;

std::shared_ptr<Media::ImageBuffer> InputFile::readVideo(int32_t) {
  throw System::makeException("Plugin::InputFile::readVideo", "not implement.");
}

std::shared_ptr<Media::AudioBlockBuffer> InputFile::readAudio(int32_t) {
  throw System::makeException("Plugin::InputFile::readAudio", "not implement.");
}

int32_t InputFile::timeToFrame(double time) {
  // The tiny bias keeps a time computed from a frame number from landing just below it.
  const double position = static_cast<double>(rate) * time / static_cast<double>(scale) + 1e-9;
  // A non-finite position, as from a scale of 0, becomes frame 0. The clamp keeps the cast within
  // int64_t, since converting a larger double is undefined. With rate 30000 and scale 1001, time
  // 1.0 gives 29.97 and so frame 29.
  const int64_t frame =
      std::isfinite(position) ? static_cast<int64_t>(std::trunc(std::clamp(position, -1e18, 1e18))) : 0;
  if (frameCount - 1 < frame) return frameCount - 1;
  return frame < 0 ? 0 : static_cast<int32_t>(frame);
}

// section_ is built from this->name because the parameter has already been moved from. config_
// needs section_, so their declaration order matters.
InputPlugin::InputPlugin(std::wstring name, std::wstring fileFilter, uint32_t flags, std::wstring information)
    : name(std::move(name)),
      fileFilter(std::move(fileFilter)),
      information(std::move(information)),
      flags(flags),
      section_("Input." + System::toNarrow(this->name)),
      config_(section_.c_str()) {}

InputPlugin::~InputPlugin() {
  // The binding writes the group back before the parameters it refers to go.
  binding_.reset();
}

void InputPlugin::showSetting(void*) {
  throw System::makeException("Plugin::InputPlugin::showSetting", "not implement.");
}

void InputPlugin::fileDrop(const std::wstring&, int32_t, int32_t) {
  throw System::makeException("Plugin::InputPlugin::fileDrop", "not implement.");
}

void InputPlugin::loadConfig(int32_t defaultPriority) {
  // An existing binding marks the settings as loaded, so a second call changes nothing, not even
  // the default priority.
  if (binding_) return;
  priorityParameter_ = std::make_unique<System::Config::Int>(config_, "priority", &priority, defaultPriority);
  extParameter_ = std::make_unique<System::Config::String>(config_, "ext", &ext, std::wstring());
  binding_ = std::make_unique<System::Config::Binding>(config_, *userSettingFile_);
}

std::vector<std::wstring> InputPlugin::getExtList() const {
  if (!ext.empty()) return System::splitString(std::wstring_view(ext), L',');
  return System::FileName::getFilterExtensions(fileFilter.c_str());
}

// The comparison is textual: the same extensions in another order are stored as the user's own
// list. An empty ext keeps the reader following its filter. The service's table changes at its
// next rebuild.
void InputPlugin::setExtList(const std::wstring& text) {
  const std::wstring own = System::joinStrings(System::FileName::getFilterExtensions(fileFilter.c_str()), L',');
  ext = (text.empty() || text == own) ? std::wstring() : text;
}

}  // namespace Plugin

namespace Plugin {

std::wstring makeFileFilter(std::initializer_list<const wchar_t*> parts) {
  std::wstring filter;
  for (const wchar_t* part : parts) {
    filter += part;
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  return filter;
}

}  // namespace Plugin
