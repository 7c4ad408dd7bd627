#include "border.hlsli"

float4 main(float4 position : SV_Position) : SV_Target { return coverage(sampledSum(position.xy)) * color; }
