// The box pass of box.hlsli with several pixels per invocation: each thread walks `run` pixels of
// its line along AXIS with a running sum, so that a texel is read about twice (plus 2 range / run
// for the start of the sum) instead of 2 range + 1 times. Neighbouring threads (x) take
// neighbouring lines, y counts the runs along them.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);

cbuffer constant0 : register(b0) {
  int width;
  int height;
  int range;
  float divide;
  int run;  // pixels per thread
};

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint sourceWidth, sourceHeight;
  texture0.GetDimensions(sourceWidth, sourceHeight);
  const int2 axis = AXIS;
  const int length = dot(int2(width, height), axis);
  const int lines = dot(int2(width, height), 1 - axis);
  const int across = int(id.x);
  const int first = int(id.y) * run;
  if (first >= length || across >= lines) return;
  const int shift = (length - dot(int2(sourceWidth, sourceHeight), axis)) / 2;
  const int2 origin = across * (1 - axis);
  float4 sum = 0;
  for (int j = first - shift - range; j < first + range - shift; ++j) sum += LOAD(texture0, origin + axis * j);
  const int last = min(first + run, length);
  for (int i = first; i < last; ++i) {
    sum += LOAD(texture0, origin + axis * (i - shift + range));
    destination[origin + axis * i] = sum * divide;
    sum -= LOAD(texture0, origin + axis * (i - shift - range));
  }
}
