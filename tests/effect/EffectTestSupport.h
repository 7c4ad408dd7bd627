/*
 * Shared helpers for the effect tests: they turn an expected error into text, build timeline
 * objects with cuts, derive the evaluation context for a moment on such an object, and record
 * which editor control an item requests. makeObject feeds contextAt, whose context holds shared
 * ownership of the object and a position computed from it.
 */
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/EffectContext.h"
#include "effect/EffectItemControlFactory.h"
#include "effect/TimelineObject.h"
#include "foundation/Log.h"
#include "tests/support/LogCapture.h"

namespace EffectTest {

// The text of the error the call throws, or "(no error)".
inline std::string errorOf(const std::function<void()>& call) {
  // Only std::runtime_error and types derived from it are caught; anything else leaves the helper
  // and fails the calling test. The fallback text contains no expected message, so a search in it
  // fails visibly when nothing was thrown.
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

inline std::shared_ptr<Effect::TimelineObject> makeObject(int32_t start, int32_t end, std::vector<int32_t> offsets = {},
                                                          int32_t layer = 0) {
  auto object = std::make_shared<Effect::TimelineObject>();
  object->start = start;
  object->end = end;
  // Offsets count from the object's start, not from frame 0: an object from 100 to 200 with
  // offsets 20 and 60 is cut at frames 120 and 160.
  object->sectionOffsets = std::move(offsets);
  object->layer = layer;
  return object;
}

// The context the scene walk would build for the object at a frame (or a fractional time).
inline Effect::EffectContext contextAt(const std::shared_ptr<Effect::TimelineObject>& object, double time) {
  Effect::EffectContext c;
  c.object = object;
  c.layer = object->layer;
  c.time = time;
  // The cast drops the fraction, so 110.5 belongs to frame 110 while time keeps the half. It has
  // to come before the position, which is computed from both values.
  c.frame = static_cast<int32_t>(time);
  c.position = Effect::EffectTimePosition::atTime(*object, c.frame, time);
  return c;
}

// Records the control each item asks for.
class RecordingControlFactory : public Effect::EffectItemControlFactory {
 public:
  std::vector<std::string> calls;

  // Notes the call and hands back no control, so no user interface is needed. Callers must not use
  // the result.
  Control record(const char* name) {
    calls.emplace_back(name);
    return nullptr;
  }
  Control createIntegerControl(Effect::EffectItemInteger&) override { return record("Integer"); }
  // Layer range, scene and plain integer controls all take an integer item, so only the recorded
  // name shows which one the item asked for.
  Control createLayerRangeControl(Effect::EffectItemInteger&) override { return record("LayerRange"); }
  Control createCheckControl(Effect::EffectItemCheck&) override { return record("Check"); }
  Control createCheckButtonControl(Effect::EffectItemCheckButton&) override { return record("CheckButton"); }
  Control createCheckSectionControl(Effect::EffectItemCheckSection&) override { return record("CheckSection"); }
  Control createTextControl(Effect::EffectItemText&) override { return record("Text"); }
  Control createStringControl(Effect::EffectItemString&) override { return record("String"); }
  Control createFileControl(Effect::EffectItemFile&) override { return record("File"); }
  Control createFolderControl(Effect::EffectItemFolder&) override { return record("Folder"); }
  Control createColorControl(Effect::EffectItemColor&) override { return record("Color"); }
  Control createSelectControl(Effect::EffectItemSelect&) override { return record("Select"); }
  Control createSelectButtonControl(Effect::EffectItemSelectButton&) override { return record("SelectButton"); }
  Control createButtonControl(Effect::EffectItemButton&) override { return record("Button"); }
  Control createNumberControl(Effect::EffectItemNumber&) override { return record("Number"); }
  Control createSceneControl(Effect::EffectItemInteger&) override { return record("Scene"); }
  Control createComboFileControl(Effect::EffectItemComboFile&) override { return record("ComboFile"); }
  Control createMaskSelectControl(Effect::EffectItemMaskSelect&) override { return record("MaskSelect"); }
  Control createMediaFileControl(Effect::EffectItemMediaFile&) override { return record("MediaFile"); }
  Control createFontSelectControl(Effect::EffectItemFontSelect&) override { return record("FontSelect"); }
};

}  // namespace EffectTest
