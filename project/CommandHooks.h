#pragma once

#include <functional>
#include <string>

namespace Effect {
class EffectBase;
class EffectItemNumber;
class EffectItemNumberGroup;
}  // namespace Effect

namespace Edit {

// The items of an effect with an on-screen position (the drawing outputs, the particle output,
// group and camera control) that the keyboard moves step.
struct PositionItems {
  Effect::EffectItemNumberGroup* xyz = nullptr;  // X, Y (and Z)
  Effect::EffectItemNumber* zoom = nullptr;      // "拡大率", may be null
  Effect::EffectItemNumber* rotation = nullptr;  // "Z軸回転", may be null
};

// What the editing commands reach beyond the model: the effect classes that place a picture on the
// screen, which live above the model, and the timeline's time gauge. The effect classes and the
// timeline fill their slots in at start-up and clear them when they go; an empty slot answers
// "no such effect" or does nothing.
// Threads: UI thread only.
struct CommandHooks {
  // Whether the effect has an on-screen position (a move effect); then fills in its items.
  std::function<bool(Effect::EffectBase& effect, PositionItems& items)> getPositionItems;
  // Whether the effect is the standard drawing output or an output derived from it.
  std::function<bool(const Effect::EffectBase& effect)> isBasicOutput;
  // The alias name dialog with its title: the name and the menu label (chosen from the effect
  // menus' labels or typed), filled in and changed on OK; true on OK. Empty: Cancel.
  std::function<bool(const std::wstring& title, std::wstring& name, std::wstring& label)> aliasDialog;
  // The timeline's time gauge repaints its frame-range selection.
  std::function<void()> repaintTimeGauge;

  static CommandHooks& instance();
};

}  // namespace Edit
