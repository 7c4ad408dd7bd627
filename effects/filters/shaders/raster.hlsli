// Shifts every row (or column) sideways along a sine wave, each output pixel the mean of the
// input pixels its row's shift passes over between its two neighbouring rows. The random form
// sums three slower waves of three octaves each, scaled by the smooth noise texture.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D random : register(t1);

cbuffer constant0 : register(b0) {
  int type;
  int offset;  // the picture keeps its size: the shift is measured from the picture's edge
  float length;
  float cycle;
  float PI2divideRange;
  float divideRange;
};

float plainShift(float s) { return sin((s + cycle) * PI2divideRange); }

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

// pixel: the output pixel with the shift along x (the caller swaps the axes for columns).
float4 rasterPixel(int2 pixel, bool randomAmplitude, bool swapped) {
  const int x = pixel.x + offset - int(length);
  const float a = randomAmplitude ? randomShift(pixel.y - 1) : plainShift(pixel.y - 1);
  const float b = randomAmplitude ? randomShift(pixel.y + 1) : plainShift(pixel.y + 1);
  const int i0 = int(min(a, b) * length + 0.5);
  const int i1 = int(max(a, b) * length + 0.5);
  // Only the taps inside the picture are read: the rest are transparent.
  uint width, height;
  texture0.GetDimensions(width, height);
  const int2 size = swapped ? int2(height, width) : int2(width, height);
  if (pixel.y < 0 || pixel.y >= size.y) return 0;
  const int first = max(x + i0, 0);
  const int last = min(x + i1, size.x - 1);
  float4 sum = 0;
  for (int i = first; i <= last; ++i) sum += texture0.Load(int3(swapped ? int2(pixel.y, i) : int2(i, pixel.y), 0));
  return sum / (i1 - i0 + 1);
}
