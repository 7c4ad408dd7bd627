// Copies one pixel of another texture into this one, combined with what is there.
#include "pixelCopy.hlsli"
[[spv::format_rgba16f]] RWTexture2D<float4> src : register(u1);

PIXEL_COPY_MAIN(src)
