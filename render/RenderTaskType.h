#pragma once

#include <cstdint>

namespace Render {

// What a frame request is for; the value is also the key of the request's task on the render
// thread, so that waiting requests of the interactive kinds can be dropped for the newest.
enum class RenderTaskType : int32_t {
  EditPreview = 1,    // frame of the edited scene for the edit preview (with handles)
  ScenePreview = 2,   // frame of the scene preview
  EditPlayback = 3,   // playback frame of the edited scene
  ScenePlayback = 4,  // playback frame of the scene preview
  OneOff = 5,         // file output, copy of the preview frame
};

}  // namespace Render
