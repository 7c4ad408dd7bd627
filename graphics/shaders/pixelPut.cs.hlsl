// Writes one colour into one pixel, combined with what is there.
#include "pixelBlend.hlsli"
[[spv::format_rgba16f]] RWTexture2D<float4> dst : register(u0);

cbuffer constant0 : register(b0) {
  float4 color;
  int2 pos;
  int blend;
};

[numthreads(1, 1, 1)]
void main() {
  uint2 size;
  dst.GetDimensions(size.x, size.y);
  if (!inside(size, pos)) return;
  dst[pos] = combinePixel(blend, color, dst[pos]);
}
