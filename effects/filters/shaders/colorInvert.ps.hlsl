// Inverts luminance (step -1, offset 1) and hue (invert -1) of the straight colour through the
// fixed YUV pair; empty pixels stay as they are.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float offset;
  float step;
  float invert;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = loadTexel(texture0, int2(position.xy));
  if (c.a < 0.001) return c;
  const float3 rgb = c.rgb / c.a;
  const float y = step * dot(rgb, float3(0.299, 0.587, 0.114)) + offset;
  const float cb = invert * dot(rgb, float3(-0.169, -0.331, 0.5));
  const float cr = invert * dot(rgb, float3(0.5, -0.419, -0.081));
  const float3 back = float3(y + 1.402 * cr, y - 0.344 * cb - 0.714 * cr, y + 1.772 * cb);
  return float4(back * c.a, c.a);
}
