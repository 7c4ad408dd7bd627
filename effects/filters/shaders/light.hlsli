// The box sums of "ライト" along one axis, in two passes: runs of span texels first, then count
// of those runs span apart and the rest texels past them, so that a window of span x count + rest
// texels takes span + count + rest loads a pixel instead of one a texel.
#include "texel.hlsli"

cbuffer constant0 : register(b0) {
  float4 color;
  int2 axis;   // (1, 0) across, (0, 1) down
  int start;   // the window's first texel from the pixel, along the axis
  int span;    // texels in a run
  int count;   // runs in the window
  int rest;    // single texels after the runs
  int mode;    // what a texel adds: 0 its colour, 1 its alpha, 2 its transparency (1 outside)
  float divive;
};

// What the texel adds to the sum (in x for the alpha modes).
float4 termOf(Texture2D source, int2 p) {
  const float4 t = loadTexel(source, p);
  return mode == 0 ? t : float4(mode == 1 ? t.a : 1 - t.a, 0, 0, 0);
}

float4 runOf(Texture2D source, int2 p, int length) {
  float4 sum = 0;
  for (int k = 0; k < length; ++k) sum += termOf(source, p + axis * k);
  return sum;
}
