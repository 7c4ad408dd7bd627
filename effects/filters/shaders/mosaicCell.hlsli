// The cell lookup of the mosaic: q = pixel centre + offset, the cell image's pixel at floor(q / length).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float2 offset;
  float length;
};

float4 cellColor(float2 q) { return loadTexel(texture0, int2(floor(q / length))); }
