// The mask's brightness at the pixel, the mask turned by the angle and scaled to its extent around
// its centre; transparent outside it. Colour 0: drawn with a multiplying blend.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 offset;
  float2 inverseMaskSize;
  float angleS;
  float angleC;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 p = position.xy + offset;
  const float2 q = float2(angleC * p.x + angleS * p.y, -angleS * p.x + angleC * p.y);
  const float4 s = texture0.SampleLevel(sampler0, q * inverseMaskSize + 0.5, 0);
  return float4(0, 0, 0, dot(s.rgb, float3(0.299, 0.587, 0.114)));
}
