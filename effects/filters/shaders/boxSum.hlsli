// The box pass of box.hlsli as one running sum per row (AXIS x) or column (AXIS y): one
// single-thread group per line, so its cost per texel does not depend on the radius. Row groups
// are dispatched 1 x height, column groups width x 1.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);

cbuffer constant0 : register(b0) {
  int width;
  int height;
  int range;
  float divide;
};

[numthreads(1, 1, 1)]
void main(uint3 group : SV_GroupID) {
  uint sourceWidth, sourceHeight;
  texture0.GetDimensions(sourceWidth, sourceHeight);
  const int2 axis = AXIS;
  const int length = dot(int2(width, height), axis);
  const int shift = (length - dot(int2(sourceWidth, sourceHeight), axis)) / 2;
  const int2 origin = int2(group.xy) * (1 - axis);
  float4 sum = 0;
  for (int j = -shift - range; j < range - shift; ++j) sum += LOAD(texture0, origin + axis * j);
  for (int i = 0; i < length; ++i) {
    sum += LOAD(texture0, origin + axis * (i - shift + range));
    destination[origin + axis * i] = sum * divide;
    sum -= LOAD(texture0, origin + axis * (i - shift - range));
  }
}
