// The bright part of a picture: the luma above the threshold as a weight on the colour.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float threshold;
  float ratio;
  float limit;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  const float w = max(dot(c.rgb, float3(0.299, 0.587, 0.114)) - threshold, 0) * ratio;
  return float4(min(c.rgb * w, limit), min(w, 1));
}
