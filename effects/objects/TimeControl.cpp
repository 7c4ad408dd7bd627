/*
 * Replaces the context's time with another moment of the object's span. Both slots use mapTime,
 * which holds the offset, wraps it by the repeat count and reads the position item at the
 * resulting frame. Video keeps the fractional time beside a truncated frame; audio also gets a new
 * first sample.
 */
#include "effects/objects/TimeControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effect/EffectContext.h"
#include "effect/EffectNames.h"
#include "effect/MovementCatalog.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"

namespace Effect {

namespace {

constexpr const wchar_t* kLabel = L"オブジェクト制御";

// Non-negative remainder, so that a frame before the object's start still lands inside the span.
int32_t remainder(int32_t value, int32_t divisor) {
  // Guards the division; below, -1 with divisor 10 becomes 9.
  if (divisor <= 0) return 0;
  const int32_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

// Limits the value first, because converting an out-of-range double to int is undefined. NaN fails
// the first test and gives INT32_MIN.
int32_t truncated(double t) {
  if (!(t > INT32_MIN)) return INT32_MIN;
  if (t >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(t);
}

}  // namespace

TimeControl::TimeControl()
    : EffectBase(EffectName::TimeControl, EffectKind::Control, EffectMedia::VideoAudio, EffectMenuClass::SceneChange) {
  label = kLabel;
}

std::shared_ptr<EffectBase> TimeControl::create() const { return std::make_shared<TimeControl>(); }

void TimeControl::onRegister(EffectDefine&) {
  position.setMovementDefine(linearSpeedMovement());
  // Makes room for two values before index 1 is written.
  position.resizeValues(2);
  position.setValue(0, 0);
  position.setValue(100, 1);
}

double TimeControl::mapTime(const EffectContext& context, int32_t r, int32_t d) const {
  if (!context.object) return context.time;
  const int32_t s = context.object->start;
  const int32_t length = context.object->end - s;
  // 32-bit steps, as the stored projects were made with: the offset falls back to a multiple of
  // the drop count, then wraps r times over the span.
  const int32_t o = context.frame - s;
  // With a drop count of 5, offset 13 is held at 10.
  const int32_t held = o - remainder(o, std::max(d, 1));
  // Multiplying as unsigned makes overflow wrap instead of being undefined. For a 100-frame span,
  // 3 repeats and held offset 40 give 120, which wraps to 20.
  const int32_t k = remainder(static_cast<int32_t>(static_cast<uint32_t>(r) * static_cast<uint32_t>(held)), length + 1);
  const double p = position.getValueAtFrame(context, s + k);
  // length is one less than the frame count, so 100 percent lands on the last frame: start 100,
  // end 199 and 50 percent give 149.5.
  return s + p * 0.01 * length;
}

void TimeControl::preInputVideo(EffectContext& context) {
  const double t = mapTime(context, repeat.value, frameDrop.value);
  context.frame = truncated(t);
  context.time = t;
}

void TimeControl::preInputAudio(EffectContext& context) {
  Render::RenderObjectAudio& audio = context.audio();
  // A drop count of 1 holds nothing, so the sound runs on smoothly.
  const double t = mapTime(context, repeat.value, 1);
  audio.time = t;
  audio.frame = truncated(t);
  if (audio.scene && audio.scene->videoRate != 0) {
    // Frame 60 at 30 fps and 48000 Hz gives sample 96000. Without a scene or a video rate,
    // firstSample stays as it was.
    const double samples = static_cast<double>(audio.audioRate) * t * audio.scene->videoScale / audio.scene->videoRate;
    audio.firstSample = static_cast<int64_t>(std::round(samples));
  }
}

}  // namespace Effect
