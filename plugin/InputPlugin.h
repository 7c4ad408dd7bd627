#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"

namespace Media {
class ImageBuffer;
class AudioBlockBuffer;
}  // namespace Media

namespace Plugin {

class InputPlugin;

// One opened media file (or one track of it) and what it holds. Shared between threads once the
// input service hands it out: readVideo and readAudio serialise themselves through the shared
// decode buffers; the media fields do not change after opening.
class InputFile {
 public:
  enum Flags : uint32_t { HasVideo = 0x1, HasAudio = 0x2, MultiTrack = 0x4, ConvertsTime = 0x8 };

  InputFile() = default;
  virtual ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Frame n as an image of width × height in the file's pixel format.
  virtual std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame);
  // Block k: one second of sound from sample k × sampleRate, zero past the end of the stream.
  virtual std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block);
  virtual int32_t timeToFrame(double time);

  InputPlugin* reader = nullptr;
  uint32_t flags = 0;
  int32_t frameCount = 0;
  int32_t format = 0;  // the image format number of the frames (87, 88, 28, 107, 11, 10, 13)
  int32_t width = 0;
  int32_t height = 0;
  uint32_t rate = 0;
  uint32_t scale = 0;
  int32_t videoTrackCount = 0;
  int64_t sampleCount = 0;
  uint32_t formatTag = 0;  // 1 integer PCM, 3 IEEE float
  uint32_t bitsPerSample = 0;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  int32_t audioTrackCount = 0;
};

// One reader of media files: its name, its file-dialog filter (label and pattern pairs separated by
// NULs, ended by an empty text), what it reads, and its settings group "Input." + name with the
// priority and the user's extension list. Built, configured and destroyed on the UI thread; open
// runs on any thread that asks the input service for a file.
class InputPlugin {
 public:
  enum Flags : uint32_t { Video = 0x1, Audio = 0x2, HasSetting = 0x4, StillImage = 0x8, FileDrop = 0x10 };

  InputPlugin(std::wstring name, std::wstring fileFilter, uint32_t flags, std::wstring information = {});
  virtual ~InputPlugin();
  InputPlugin(const InputPlugin&) = delete;
  InputPlugin& operator=(const InputPlugin&) = delete;

  // The file, or none when this reader does not take it. Errors that end the whole open are raised.
  virtual std::shared_ptr<InputFile> open(const std::wstring& path, uint32_t track) = 0;
  virtual void showSetting(void* parentWindow);
  virtual void fileDrop(const std::wstring& path, int32_t layer, int32_t frame);

  // Reads the settings group with defaultPriority as the priority's default; done once, at
  // registration.
  void loadConfig(int32_t defaultPriority);
  // The "ext" setting split at commas when it is set, else the extensions of the file filter.
  std::vector<std::wstring> getExtList() const;
  // Stores text, or nothing when it is empty or the filter's own extensions joined with commas.
  void setExtList(const std::wstring& text);

  const std::wstring name;
  const std::wstring fileFilter;
  const std::wstring information;
  const uint32_t flags;
  int32_t priority = 0;
  std::wstring ext;

 private:
  std::string section_;
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_;
  std::unique_ptr<System::Config::Int> priorityParameter_;
  std::unique_ptr<System::Config::String> extParameter_;
  std::unique_ptr<System::Config::Binding> binding_;
};

// A file-dialog filter from label and pattern texts: each ended by a NUL, the whole by another.
std::wstring makeFileFilter(std::initializer_list<const wchar_t*> parts);

}  // namespace Plugin
