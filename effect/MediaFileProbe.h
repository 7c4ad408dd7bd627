#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Effect {

// What the registry asks of the media readers to decide which input effect a dropped or opened
// file becomes. The figure loader, the model loader and the input service install it at start-up;
// without it only text files are recognised. UI thread only.
class MediaFileProbe {
 public:
  struct MediaInfo {
    bool hasVideo = false;
    int64_t frameCount = 0;
    bool hasAudio = false;
  };

  virtual ~MediaFileProbe() = default;

  virtual bool opensAsSvg(const std::wstring& path) = 0;
  virtual bool loadsAsModel(const std::wstring& path) = 0;
  // Whether the input service has a reader for the lower-case extension.
  virtual bool hasVideoReader(const std::wstring& extension) = 0;
  virtual bool hasAudioReader(const std::wstring& extension) = 0;
  // What the file holds when it opens; none when it does not.
  virtual std::optional<MediaInfo> openVideo(const std::wstring& path) = 0;
  virtual std::optional<MediaInfo> openAudio(const std::wstring& path) = 0;

  static void install(MediaFileProbe* probe);
  static MediaFileProbe* current();
};

}  // namespace Effect
