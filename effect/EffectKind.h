#pragma once

#include <cstdint>

namespace Effect {

// What an effect does in its object's chain. The numbers are the ones plug-ins and scripts hand
// over and the registry's kind groups are built on; aliases report their own two kinds.
enum class EffectKind : uint8_t {
  Input = 1,
  Output = 2,
  Filter = 3,
  Control = 4,
  ObjectAlias = 100,
  EffectAlias = 101,
};

// What an effect works on. None is what an alias reports until its file has been read.
enum class EffectMedia : uint8_t {
  None = 0,
  Video = 1,
  Audio = 2,
  VideoAudio = 3,
  CameraLight = 4,
};

// The class of an effect for menus and lists: its media for every built-in effect, SceneChange
// for scene-change scripts.
enum class EffectMenuClass : uint8_t {
  None = 0,
  Video = 1,
  Audio = 2,
  VideoAudio = 3,
  CameraLight = 4,
  SceneChange = 5,
};

constexpr bool hasVideo(EffectMedia media) { return media == EffectMedia::Video || media == EffectMedia::VideoAudio; }
constexpr bool hasAudio(EffectMedia media) { return media == EffectMedia::Audio || media == EffectMedia::VideoAudio; }

}  // namespace Effect
