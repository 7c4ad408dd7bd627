// Copies one pixel of a texture to another place of it, combined with what is there.
#include "pixelBlend.hlsli"
[[spv::format_rgba16f]] RWTexture2D<float4> dst : register(u0);

cbuffer constant0 : register(b0) {
  int2 dstPos;
  int2 srcPos;
  int blend;
};

[numthreads(1, 1, 1)]
void main() {
  uint2 size;
  dst.GetDimensions(size.x, size.y);
  if (!inside(size, dstPos)) return;
  float4 p = 0;
  if (inside(size, srcPos)) p = dst[srcPos];
  dst[dstPos] = combinePixel(blend, p, dst[dstPos]);
}
