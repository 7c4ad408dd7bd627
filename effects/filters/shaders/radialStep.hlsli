// One pass of the radial blur in steps: the weighted mean of taps samples of the input, the i-th
// at ratio^i of the way from the centre to the pixel and weighted ratio^i (integer loads, zero
// outside). Passes whose ratios are the powers ratio^(taps of the passes before) make the mean of
// the samples at every power of the first ratio, each weighted by its distance from the centre:
// the even mean along the way, as the one-pass blur's samples at even steps make it. An input
// that holds only the part of the grid where a pass before left light sits at origin of it.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;  // output pixel to the pixel of the grid the centre is given in
  float2 center;
  float ratio;
  int taps;
  int2 origin;  // the input's pixel (0, 0) on that grid
};

// The sample at scale s of the way d from the centre to the pixel.
float4 sampleAt(float2 d, float s) { return loadTexel(texture0, int2(center + d * s) - origin); }
