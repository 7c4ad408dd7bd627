#pragma once

#include <cstdint>

namespace Edit {

class Object;
class Scene;

// The operations that place objects on a scene's layers and move them there.
// Threads: UI thread, inside an update scope; none of them records undo.
class LayerObjectManager {
 public:
  // Gives the object the frames a..b, its section points rescaled to the new length. Throws
  // "invalid object range" when the points cannot fit (n points need n + 2 frames) or b < a; the
  // object is then left exactly as it was. Tests no neighbour: the caller makes sure the range is
  // free.
  static void updateObjectFrameSection(Scene& scene, Object& object, int32_t start, int32_t end);
};

}  // namespace Edit
