// The pixel copies: the pixel at srcPos of a source combined into dstPos of dst.
#include "pixelBlend.hlsli"
[[spv::format_rgba16f]] RWTexture2D<float4> dst : register(u0);

cbuffer constant0 : register(b0) {
  int2 dstPos;
  int2 srcPos;
  int blend;
};

// The entry point for a source storage image (storage images cannot be passed to functions).
#define PIXEL_COPY_MAIN(source)                                                 \
  [numthreads(1, 1, 1)] void main() {                                           \
    uint2 size, sourceSize;                                                     \
    dst.GetDimensions(size.x, size.y);                                          \
    source.GetDimensions(sourceSize.x, sourceSize.y);                           \
    if (!inside(size, dstPos)) return;                                          \
    float4 p = 0;                                                               \
    if (inside(sourceSize, srcPos)) p = source[srcPos];                         \
    dst[dstPos] = combinePixel(blend, p, dst[dstPos]);                          \
  }
