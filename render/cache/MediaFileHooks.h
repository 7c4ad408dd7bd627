#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Edit {
class Scene;
}
namespace Media {
class AudioBlockBuffer;
class ImageBuffer;
}  // namespace Media

namespace Cache {

// What the caches reach above this folder: the input service's files and the project's scenes.
// Filled on the UI thread at start-up (app/) before any render runs and emptied at shutdown; an
// empty slot means there is no such source, and the caches return empty results.
// Threads: the slots are called from any thread; their targets are thread-safe.
struct MediaFileHooks {
  static MediaFileHooks& instance();

  // The source name of a track of a file (track 0: the path itself).
  std::function<std::wstring(const std::wstring& path, uint32_t track)> trackName;
  // The frame of a file's video at a time in seconds; none when it opens with no video.
  std::function<std::optional<int32_t>(const std::wstring& source, double time)> videoFrameAt;
  // A frame of a file's video; empty when it does not open or decode.
  std::function<std::shared_ptr<Media::ImageBuffer>(const std::wstring& source, int32_t frame)> readVideo;
  // The sample rate of a file's sound; 0 when it opens with no sound.
  std::function<int32_t(const std::wstring& source)> audioSampleRate;
  // One second of a file's sound from sample block x rate (silence past the end); empty when it
  // does not open or decode.
  std::function<std::shared_ptr<Media::AudioBlockBuffer>(const std::wstring& source, int32_t block)> readAudio;
  // Closes the input service's open files.
  std::function<void()> clearOpenFiles;
  // The scene of that id; the caller holds a read scope of the model.
  std::function<std::shared_ptr<Edit::Scene>(int32_t sceneId)> findScene;
};

}  // namespace Cache
