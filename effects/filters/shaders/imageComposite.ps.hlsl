// A source image scaled and moved into the object's picture (the blend state composites it);
// modes 3 and 4 give the source's luminance in every channel.
#include "supersample.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 scale;   // source pixels per object pixel
  float2 offset;  // the source position of the object's origin
  int type;
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float4 c = sampleFootprint(texture0, sampler0, (position.xy * scale + offset) / size, abs(scale), size);
  if (type < 3) return c;
  const float y = dot(c.rgb, float3(0.299, 0.587, 0.114));
  return float4(y, y, y, y);
}
