#pragma once

#include <optional>
#include <string>

#include "effect/MediaFileProbe.h"

namespace Plugin {

// What the effect registry asks of the media readers, answered by the SVG figure loader, the OBJ
// model loader and the input service: whether an extension has a video or audio reader, and what a
// file holds when it opens (through the input service's open-file cache). UI thread; the input
// service must outlive it.
class InputMediaProbe final : public Effect::MediaFileProbe {
 public:
  bool opensAsSvg(const std::wstring& path) override;
  bool loadsAsModel(const std::wstring& path) override;
  bool hasVideoReader(const std::wstring& extension) override;
  bool hasAudioReader(const std::wstring& extension) override;
  std::optional<MediaInfo> openVideo(const std::wstring& path) override;
  std::optional<MediaInfo> openAudio(const std::wstring& path) override;
};

}  // namespace Plugin
