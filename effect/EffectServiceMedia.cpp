// Which media object a dropped or opened file becomes.
#include <atomic>

#include "effect/EffectService.h"
#include "effect/MediaFileProbe.h"
#include "foundation/FileName.h"

namespace Effect {

namespace {

std::atomic<MediaFileProbe*> g_probe{nullptr};

// Video with more than one frame is a movie; a single frame is a picture unless sound comes with it.
std::optional<std::wstring> classify(const MediaFileProbe::MediaInfo& info) {
  // A frameCount of 0 takes the same path as 1, so only a count of 2 or more makes a movie.
  if (info.hasVideo) {
    if (info.frameCount > 1) return L"動画ファイル";
    return info.hasAudio ? L"音声ファイル" : L"画像ファイル";
  }
  if (info.hasAudio) return L"音声ファイル";
  return std::nullopt;
}

}  // namespace

void MediaFileProbe::install(MediaFileProbe* probe) { g_probe.store(probe); }

// The acquire load pairs with the store in install, so a thread that sees the pointer also sees
// the probe as it was built before.
MediaFileProbe* MediaFileProbe::current() { return g_probe.load(std::memory_order_acquire); }

// Text is settled before the probe is needed. An svg or obj file that its own loader refuses is
// not given up: it falls through to the video and audio readers.
std::optional<std::wstring> EffectService::getEffectNameForFile(const std::wstring& path) {
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"txt") return L"テキスト";
  MediaFileProbe* probe = MediaFileProbe::current();
  if (!probe) return std::nullopt;
  if (extension == L"svg" && probe->opensAsSvg(path)) return L"図形";
  if (extension == L"obj" && probe->loadsAsModel(path)) return L"モデルファイル";
  if (probe->hasVideoReader(extension)) {
    // When the video reader cannot open the file, the same extension still gets its chance as
    // audio below.
    if (const auto info = probe->openVideo(path)) return classify(*info);
  }
  if (probe->hasAudioReader(extension)) {
    if (const auto info = probe->openAudio(path)) return classify(*info);
  }
  return std::nullopt;
}

// Judges by extension alone and opens nothing, so true is no promise of an effect name: without a
// probe, "svg" gives true here but nullopt from getEffectNameForFile.
bool EffectService::isMediaFile(const std::wstring& path) {
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"txt" || extension == L"svg" || extension == L"obj") return true;
  MediaFileProbe* probe = MediaFileProbe::current();
  return probe && (probe->hasVideoReader(extension) || probe->hasAudioReader(extension));
}

}  // namespace Effect
