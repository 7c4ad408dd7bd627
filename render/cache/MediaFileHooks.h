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

// The two ways a file is opened: for its pictures or for its sound.
enum class MediaFileKind : int32_t { Video = 1, Audio = 2 };
// The file-dialog filters of the input service's readers.
enum class MediaFileFilter : int32_t { Video, Audio, Image };

// What an opened file holds, as the reader reported it when it opened the file.
struct MediaFileInformation {
  static constexpr uint32_t kHasVideo = 0x1;
  static constexpr uint32_t kHasAudio = 0x2;
  static constexpr uint32_t kMultiTrack = 0x4;

  uint32_t flags = 0;
  int32_t frameCount = 0;
  int32_t pixelFormat = 0;  // 87 BGRA, 88 BGRX, 107 YUY2, 11 RGBA64 unorm, 10 half float, 13 YC48
  int32_t width = 0;
  int32_t height = 0;
  uint32_t rate = 0;
  uint32_t scale = 0;
  int32_t videoTrackCount = 0;
  int64_t sampleCount = 0;
  uint32_t audioFormatTag = 0;  // 1 PCM, 3 IEEE float
  uint32_t bitsPerSample = 0;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  int32_t audioTrackCount = 0;
  std::wstring readerName;  // the built-in reader or input plug-in that opened the file
};

// What the caches and the media objects reach above this folder: the input service's files and
// the project's scenes.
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
  // The length of a file's sound in samples; 0 when it opens with no sound.
  std::function<int64_t(const std::wstring& source)> audioSampleCount;
  // One second of a file's sound from sample block x rate (silence past the end); empty when it
  // does not open or decode.
  std::function<std::shared_ptr<Media::AudioBlockBuffer>(const std::wstring& source, int32_t block)> readAudio;
  // Closes the input service's open files.
  std::function<void()> clearOpenFiles;
  // What the file holds when it opens as that kind; none when the path is empty, the file does not
  // open or it lacks that kind.
  std::function<std::optional<MediaFileInformation>(const std::wstring& path, MediaFileKind kind)> openInformation;
  // The readers' file-dialog filter of that kind (pairs of NUL-ended texts, ended by an empty one).
  std::function<std::wstring(MediaFileFilter filter)> fileFilter;
  // The scene of that id; the caller holds a read scope of the model.
  std::function<std::shared_ptr<Edit::Scene>(int32_t sceneId)> findScene;
};

}  // namespace Cache
