// Fades the picture towards its four borders over range pixels (a zero range keeps that axis).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int2 range;
  float2 divive;
};

float smoothRamp(float t) { return t * t * (3 - 2 * t); }

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 distance = min(position.xy, float2(width, height) - position.xy);
  // Written out rather than saturate(distance / range): a zero range must give 1, not NaN's 0.
  const float2 t = float2(range.x > 0 ? clamp(distance.x / range.x, 0.0, 1.0) : 1.0,
                          range.y > 0 ? clamp(distance.y / range.y, 0.0, 1.0) : 1.0);
  const float2 u = 1 - float2(smoothRamp(t.x), smoothRamp(t.y));
  return loadTexel(texture0, int2(position.xy)) * max(1 - sqrt(dot(u, u)), 0.0);
}
