// A transition mask from a picture's darkness: alpha rises smoothly from where 1 - luma passes
// limitMin to where it reaches limitMax. An empty or inverted range gives no mask.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float limitMin;
  float limitMax;
  float2 scale;
};

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target {
  const float4 c = texture0.Sample(sampler0, (uv - 0.5) * scale + 0.5);
  const float range = limitMax - limitMin;
  const float dark = 1 - dot(c.rgb, float3(0.299, 0.587, 0.114));
  const float t = range > 0 ? saturate((dark - limitMin) / range) : 0;
  return float4(0, 0, 0, t * t * (3 - 2 * t));
}
