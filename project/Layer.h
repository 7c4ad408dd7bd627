#pragma once

#include <cstdint>
#include <string>

#include "foundation/IniFile.h"

namespace System {
class File;
}

namespace Edit {

// The settings of one layer of a scene. The audio mix applies volume / 100 and balance / 100 to the
// layer's objects; rendering skips a hidden layer; objects on a locked layer cannot be selected.
struct Layer {
  int32_t x = 0;          // "X"
  int32_t y = 0;          // "Y"
  float volume = 100.0f;  // percent
  float balance = 0.0f;
  bool hide = false;
  std::wstring name;  // empty: the default name
  bool lock = false;
  int32_t number = 0;  // the layer's index in its scene, equal to its entry's position

  // Whether every setting but the number has its default (such layers are not written to files).
  bool isDefault() const {
    return x == 0 && y == 0 && volume == 100.0f && balance == 0.0f && !hide && name.empty() && !lock;
  }

  // The keys of a layer section ("layer", "scene" when the id is not 0, then each setting that is
  // not at its default); the caller has written the section line.
  static void writeLayerSection(const Layer& layer, System::File& writer, int32_t sceneId, int32_t index);
  // The settings of a layer section ("layer" and "scene" are the caller's).
  static void readLayerSection(Layer& layer, const System::IniFile::SectionRef& section);
};

}  // namespace Edit
