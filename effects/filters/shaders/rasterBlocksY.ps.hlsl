#include "rasterBlocks.hlsli"

float4 main(float4 position : SV_Position) : SV_Target { return blockSum(int2(position.xy), true); }
