#pragma once

#include <vector>

#include "platform/draw/DrawTypes.h"

struct _cairo;

namespace Platform::Draw {

struct StrokeStyleProperties {
  CapStyle startCap = CapStyle::Flat;
  CapStyle endCap = CapStyle::Flat;
  CapStyle dashCap = CapStyle::Flat;
  LineJoin lineJoin = LineJoin::Miter;
  float miterLimit = 10.0f;
  DashStyle dashStyle = DashStyle::Solid;
  float dashOffset = 0.0f;
};

// How an outline is drawn: caps, joins and dashes. Dash lengths and the dash offset are given in
// multiples of the stroke width, so a pattern keeps its proportions at any width; they are turned
// into pixels when the stroke is drawn. Immutable after construction; may be shared between threads.
class StrokeStyle {
 public:
  explicit StrokeStyle(const StrokeStyleProperties& properties, std::vector<float> dashes = {});

  const StrokeStyleProperties& properties() const { return properties_; }
  const std::vector<float>& dashes() const { return dashes_; }

  // Sets width, caps, join and dashes on a cairo context (layer internal). A null style is the
  // default: flat caps, miter joins with limit 10, solid.
  static void applyTo(_cairo* context, const StrokeStyle* style, float strokeWidth);

 private:
  StrokeStyleProperties properties_;
  std::vector<float> dashes_;  // the pattern in stroke widths (custom dashes or the named style's)
};

}  // namespace Platform::Draw
