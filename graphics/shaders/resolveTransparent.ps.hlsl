// The transparent layer, where it lies in front of the opaque surface.
[[spv::format_r32f]] RWTexture2D<float> depthBuffer : register(u1);
[[spv::format_rgba16f]] RWTexture2D<float4> transparentBuffer : register(u2);
[[spv::format_r32f]] RWTexture2D<float> transparentDepthBuffer : register(u3);

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 at = int2(position.xy);
  if (!(depthBuffer[at] < transparentDepthBuffer[at])) discard;
  return transparentBuffer[at];
}
