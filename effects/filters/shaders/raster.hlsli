// Shifts every row (or column) sideways along a sine wave, each output pixel the mean of the
// input pixels its row's shift passes over between its two neighbouring rows. The random form
// sums three slower waves of three octaves each, scaled by the smooth noise texture. With
// RASTER_BLOCKS defined (the plain form of long runs) texture1 holds the sums of the rows' runs of
// kBlock pixels (rasterBlocks), and a run reads its whole blocks from there.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
#ifdef RASTER_BLOCKS
Texture2D blocks : register(t1);
#else
Texture2D random : register(t1);
#endif

static const int kBlock = 16;

cbuffer constant0 : register(b0) {
  int type;
  int offset;  // the picture keeps its size: the shift is measured from the picture's edge
  float length;
  float cycle;
  float PI2divideRange;
  float divideRange;
};

float plainShift(float s) { return sin((s + cycle) * PI2divideRange); }

#ifndef RASTER_BLOCKS
float randomShift(float s) {
  float sum = 0;
  [unroll] for (int w = 0; w < 3; ++w) {
    const float phase = cycle * (w == 0 ? 1.0 : (w == 1 ? 0.5 : 0.25));
    [unroll] for (int o = 1; o <= 3; ++o) {
      const float octave = float(1 << (o - 1));
      const float t = octave * (s + phase);
      const int n = int(t * divideRange) + 6 * w + o;
      const int index = n % 256;
      const int2 at = w == 0 ? int2(index, o) : (w == 1 ? int2(6 + o, index) : int2(index, index));
      const float weight = float(16 >> (w + o - 1)) / 49.0;
      sum += weight * sin(t * PI2divideRange) * loadTexel(random, at).r;
    }
  }
  return sum;
}
#endif

float shiftAt(float s, bool randomAmplitude) {
#ifdef RASTER_BLOCKS
  return plainShift(s);
#else
  return randomAmplitude ? randomShift(s) : plainShift(s);
#endif
}

float4 texelAt(int i, int row, bool swapped) { return texture0.Load(int3(swapped ? int2(row, i) : int2(i, row), 0)); }

// The sum of the texels first to last (first >= 0) of the row (the column when swapped).
float4 runSum(int first, int last, int row, bool swapped) {
  float4 sum = 0;
#ifdef RASTER_BLOCKS
  const int b0 = (first + kBlock - 1) / kBlock;
  const int b1 = (last + 1) / kBlock;
  if (b1 > b0) {
    for (int i = first; i < b0 * kBlock; ++i) sum += texelAt(i, row, swapped);
    for (int b = b0; b < b1; ++b) sum += blocks.Load(int3(swapped ? int2(row, b) : int2(b, row), 0));
    first = b1 * kBlock;
  }
#endif
  for (int i = first; i <= last; ++i) sum += texelAt(i, row, swapped);
  return sum;
}

// pixel: the output pixel with the shift along x (the caller swaps the axes for columns).
float4 rasterPixel(int2 pixel, bool randomAmplitude, bool swapped) {
  const int x = pixel.x + offset - int(length);
  const float a = shiftAt(pixel.y - 1, randomAmplitude);
  const float b = shiftAt(pixel.y + 1, randomAmplitude);
  const int i0 = int(min(a, b) * length + 0.5);
  const int i1 = int(max(a, b) * length + 0.5);
  // Only the taps inside the picture are read: the rest are transparent.
  uint width, height;
  texture0.GetDimensions(width, height);
  const int2 size = swapped ? int2(height, width) : int2(width, height);
  if (pixel.y < 0 || pixel.y >= size.y) return 0;
  const int first = max(x + i0, 0);
  const int last = min(x + i1, size.x - 1);
  return runSum(first, last, pixel.y, swapped) / (i1 - i0 + 1);
}
