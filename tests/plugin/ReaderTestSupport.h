#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "plugin/InputPlugin.h"

namespace PluginTest {

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A reader of made-up files: every path with one of its extensions opens as a file of the given
// flags and frame count; it counts its opens and remembers the last track asked for.
class FakeReader final : public Plugin::InputPlugin {
 public:
  FakeReader(const wchar_t* name, const wchar_t* pattern, uint32_t readerFlags, uint32_t fileFlags, int32_t frames,
             std::wstring information = {})
      : InputPlugin(name, Plugin::makeFileFilter({name, pattern}), readerFlags, std::move(information)),
        fileFlags_(fileFlags),
        frames_(frames) {}

  std::shared_ptr<Plugin::InputFile> open(const std::wstring&, uint32_t track) override {
    ++opens;
    lastTrack = track;
    auto file = std::make_shared<Plugin::InputFile>();
    file->flags = fileFlags_;
    file->frameCount = frames_;
    file->rate = 30;
    file->scale = 1;
    return file;
  }

  std::atomic<int> opens{0};
  std::atomic<uint32_t> lastTrack{0};

 private:
  uint32_t fileFlags_;
  int32_t frames_;
};

}  // namespace PluginTest
