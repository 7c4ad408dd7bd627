#define RASTER_BLOCKS
#include "raster.hlsli"

float4 main(float4 position : SV_Position) : SV_Target { return rasterPixel(int2(position.xy), false, false); }
