// Linear enlargement along the columns: the source position of the pixel centre, between its two
// neighbouring texels (indices kept within 0..limit).
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float ratio;  // source texels per target pixel
  int limit;    // last source row
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  const float s = (pixel.y + 0.5) * ratio - 0.5;
  const int i = int(s);  // towards zero
  const float f = s - i;
  const float4 a = loadTexel(texture0, int2(pixel.x, clamp(i, 0, limit)));
  const float4 b = loadTexel(texture0, int2(pixel.x, clamp(i + 1, 0, limit)));
  return a + (b - a) * f;
}
