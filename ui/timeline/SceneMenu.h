#pragma once

#include <cstdint>

namespace Edit {
class Scene;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// The scene commands for a scene: new, delete (not the root scene), duplicate, with a list position
// (not negative: the scene list's) also copy and paste, then rename, settings, and loading a scene
// from a file and saving it to one.
void buildSceneMenu(Edit::Scene& scene, Window::BaseMenu& menu, int32_t position);
// The scene's summary at the pointer, below the cursor, until the pointer moves.
void showSceneInformationToolTip(const Edit::Scene& scene);

}  // namespace Component
