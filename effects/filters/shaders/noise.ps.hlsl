// The noise pattern as an alpha to multiply the picture (or its colour) by: six octaves of value
// noise over a wrapped 256 x 256 lattice, shaped by type. The lattice comes as the octaves' planes
// (noisePlanes), already interpolated along the third coordinate.
#include "noise.hlsli"
Texture2D<float4> planes : register(t0);

float valueNoise(float2 p, int octave) {
  const float2 cell = floor(p);
  const int2 c = int2(cell);
  const float2 f = p - cell;
  const float4 corners = planes.Load(int3(c.x & 255, (c.y & 255) + 256 * octave, 0));
  const float wx = weightOf(f.x);
  return lerp(lerp(corners.x, corners.y, wx), lerp(corners.z, corners.w, wx), weightOf(f.y));
}

float octaves(float2 p, bool absolute) {
  float s = 0;
  for (int i = 0; i < kOctaves; ++i) {
    const float n = valueNoise(p, i);
    s = s * 0.5 + (absolute ? abs(n) : n);
    p = p * 0.5 + step.xy;
  }
  return s;
}

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 p = trunc(position.xy) * cycle + offset;
  float r = 0;
  if (type == 0) {
    r = saturate((octaves(p, false) + 0.5 - limit) * limitRatio);
  } else if (type == 1) {
    r = saturate((1 - 2 * octaves(p, true) - limit) * limitRatio);
  } else if (type == 2) {
    r = saturate((2 * octaves(p, true) - limit) * limitRatio);
  } else if (type == 4) {
    const float s = octaves(p, true);
    r = saturate((sin(4 * kPi * (0.5 - s + p.x / 256)) * 0.5 + 0.5 - limit) * limitRatio);
  } else if (type == 5) {
    const float s = octaves(p, false);
    r = saturate((sin(2 * kPi * sin(8 * kPi * s)) * 0.5 + 0.5 - limit) * limitRatio);
  }
  return noiseAlpha(r);
}
