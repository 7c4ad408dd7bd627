// The edge passes: Prewitt differences over the 3 x 3 neighbourhood (positions clamped into the
// picture), as a strength of the colour at the pixel's own alpha.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float4 color;
  float limit;
  float ratio;
};

// The differences of the premultiplied texels across (gx) and down (gy).
void prewitt(int2 p, out float4 gx, out float4 gy) {
  float4 v[3][3];
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) v[j][i] = loadTexelClamped(texture0, p + int2(i - 1, j - 1));
  }
  gx = v[0][2] + v[1][2] + v[2][2] - v[0][0] - v[1][0] - v[2][0];
  gy = v[2][0] + v[2][1] + v[2][2] - v[0][0] - v[0][1] - v[0][2];
}

float4 edgeOutput(float magnitude, int2 p) {
  return color * (saturate((magnitude - limit) * ratio) * loadTexel(texture0, p).a);
}
