#pragma once

#include <cstdint>
#include <string>

namespace Edit {

// The translated "Root" for scene 0, else the translated "Scene" followed by the id ("Scene3").
std::wstring defaultSceneName(int32_t id);
// The translated "Layer" followed by index + 1 ("Layer1" for index 0).
std::wstring defaultLayerName(int32_t index);

}  // namespace Edit
