// One pass of the directional blur in steps: the weighted mean of taps texels along step, the j-th
// at (first + j) steps from the pixel and weighted 1 - curve (first + j)^2 (integer loads, zero
// outside). Passes of even weights whose steps multiply make a box along the line, two such boxes a
// tent, and a last pass of parabola weights a tent's width apart spreads the tents into the
// parabola the one-pass blur weights its samples by, taken linearly between the last pass's taps.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 step;
  float first;
  float curve;
  int taps;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  float4 sum = 0;
  float weights = 0;
  for (int j = 0; j < taps; ++j) {
    const float t = first + float(j);
    const float w = 1 - curve * t * t;
    sum += w * loadTexel(texture0, int2(q + step * t));
    weights += w;
  }
  return sum / weights;
}
