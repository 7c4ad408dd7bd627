// Fades the picture by its luma against a reference luma and range, by mode.
#include "texel.hlsli"
#include "yuv.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int type;
  float offset;
  float range;
};

// d / range, written out for a zero range as a huge value of d's sign: the hard step, where a
// division would give infinities and NaN.
float ratio(float d) {
  if (range > 0) return d / range;
  return d > 0 ? 1e30 : -1e30;
}

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 t = loadTexel(texture0, int2(position.xy));
  if (t.a < 0.001) return t;
  const float y = lumaOf(t.rgb / t.a);
  const float d = y - offset;
  // With a zero range the luma at the reference itself is 0 / 0: every mode gives it 0.
  if (range <= 0 && d == 0) return 0;
  float k = 0;
  switch (type) {
    case 0: k = ratio(d) + 1; break;
    case 1: k = ratio(-d) + 1; break;
    case 2: k = 1 - abs(ratio(d)); break;
    case 3: k = 1 - abs(ratio(d)) >= 0 ? 1.0 : 0.0; break;
    case 4: k = abs(ratio(d)); break;
    case 5: k = abs(ratio(d)) >= 1 ? 1.0 : 0.0; break;
    default: k = 0; break;
  }
  return t * saturate(k);
}
