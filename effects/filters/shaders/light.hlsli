// The box sums of "ライト": runs of texels along one axis (zero outside), times divive.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  float4 color;
  int range;
  float divive;
  // The grow passes: texels the output lost before its first one at the size limit.
  int cut;
};

float4 sumAlong(int2 p, int2 axis, int first, int last) {
  float4 sum = 0;
  for (int k = first; k <= last; ++k) sum += loadTexel(texture0, p + axis * k);
  return sum;
}

float alphaAlong(int2 p, int2 axis, int first, int last, bool transparency) {
  float sum = 0;
  for (int k = first; k <= last; ++k) {
    const float a = loadTexel(texture0, p + axis * k).a;
    sum += transparency ? 1 - a : a;
  }
  return sum;
}
