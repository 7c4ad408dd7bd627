// The first pass: at each position the run of span texels from the window's start (the image
// begins at the first pixel's window).
#include "light.hlsli"
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target { return runOf(texture0, int2(position.xy) + axis * start, span); }
