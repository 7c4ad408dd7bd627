// One box pass of the blur along AXIS: the mean of 2 range + 1 source texels around the pixel's
// place in the source. An output larger than the source (the growing blur) holds the picture in its
// middle, shifted by half the growth; the shift comes from the two sizes, so that an output cut at
// the size limit still keeps the picture centred. LOAD chooses what lies outside the source.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int width;
  int height;
  int range;
  float divive;
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint sourceWidth, sourceHeight;
  texture0.GetDimensions(sourceWidth, sourceHeight);
  const int2 shift = (int2(width, height) - int2(sourceWidth, sourceHeight)) / 2 * AXIS;
  const int2 start = int2(position.xy) - shift - AXIS * range;
  float4 sum = 0;
  for (int k = 0; k <= 2 * range; ++k) sum += LOAD(texture0, start + AXIS * k);
  return sum * divive;
}
