// Reads the input at p * step + offset for the output pixel p (integer loads): flips and quarter
// turns. TRANSPOSE swaps x and y of p first.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int2 offset;
  int2 step;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 p = int2(position.xy);
  return loadTexel(texture0, (TRANSPOSE ? p.yx : p) * step + offset);
}
