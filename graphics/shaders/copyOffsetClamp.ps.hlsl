// The texel at the pixel moved by the offset; outside the source, the nearest edge texel.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int2 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  return loadTexelClamped(texture0, int2(position.xy) + offset);
}
