// The sums of the picture's runs of 16 pixels along its rows (texel (b, y): the pixels 16 b to
// 16 b + 15 of row y) or, swapped, down its columns (texel (x, b)), transparent past its edge: the
// long runs of the raster read their whole blocks from them.
#include "texel.hlsli"
Texture2D texture0 : register(t0);

float4 blockSum(int2 block, bool swapped) {
  float4 sum = 0;
  [unroll] for (int k = 0; k < 16; ++k) {
    sum += loadTexel(texture0, swapped ? int2(block.x, block.y * 16 + k) : int2(block.x * 16 + k, block.y));
  }
  return sum;
}
