#pragma once

namespace Effect {

// Turns a media object's play position (seconds) into the number the settings panel shows for it
// and back: the media input objects implement it; a play-position item without one shows seconds.
// UI thread.
class EffectItemTimeRangeConverter {
 public:
  virtual ~EffectItemTimeRangeConverter() = default;
  virtual double toDisplayValue(double seconds) = 0;
  virtual double fromDisplayValue(double value) = 0;
};

}  // namespace Effect
