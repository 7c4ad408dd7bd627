#include "frameLine.hlsli"

float4 main(float4 position : SV_Position) : SV_Target { return framePixel(position.xy, color); }
