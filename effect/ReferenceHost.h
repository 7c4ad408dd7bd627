#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Edit {
class Scene;
}

namespace Effect {

// What the reference items ask of the open project and the media readers: the scenes by id and by
// name, their lengths, the frame count of a video file and the file-dialog filter of media files.
// The edit service and the input service answer it; app/ installs it at start-up. Without it no
// scene exists and no file opens. The scene questions run on the UI thread inside edit scopes and
// on the render workers under the model's shared lock; the host answers both.
class ReferenceHost {
 public:
  // A length in frames at a frame rate of rate / scale.
  struct Duration {
    int64_t frames = 0;
    int32_t rate = 30;
    int32_t scale = 1;
  };

  virtual ~ReferenceHost() = default;

  virtual bool hasScene(int32_t id) = 0;
  // The scene's name; empty when there is none with that id.
  virtual std::wstring getSceneName(int32_t id) = 0;
  // The id of the scene whose name is exactly the text, when there is one.
  virtual std::optional<int32_t> findSceneByName(const std::wstring& name) = 0;
  // The scene's last frame and frame rate.
  virtual std::optional<Duration> getSceneLastFrame(int32_t id) = 0;
  virtual Duration getSceneLastFrame(const Edit::Scene& scene) = 0;
  // The video of the file: its frame count and rate; none when it does not open.
  virtual std::optional<Duration> getVideoLength(const std::wstring& path) = 0;
  // The image-file filter of the input service followed by its video-file filter.
  virtual std::wstring getMediaFileFilter() = 0;

  static void install(ReferenceHost* host);
  static ReferenceHost* current();
};

}  // namespace Effect
