// Copies one pixel of another texture into this one, combined with what is there.
#include "pixelBlend.hlsli"
[[spv::format_rgba16f]] RWTexture2D<float4> dst : register(u0);
[[spv::format_rgba16f]] RWTexture2D<float4> src : register(u1);

cbuffer constant0 : register(b0) {
  int2 dstPos;
  int2 srcPos;
  int blend;
};

[numthreads(1, 1, 1)]
void main() {
  uint2 size, sourceSize;
  dst.GetDimensions(size.x, size.y);
  src.GetDimensions(sourceSize.x, sourceSize.y);
  if (!inside(size, dstPos)) return;
  float4 p = 0;
  if (inside(sourceSize, srcPos)) p = src[srcPos];
  dst[dstPos] = combinePixel(blend, p, dst[dstPos]);
}
