// The lens blur's convolution in runs: each thread makes RUN neighbouring pixels of an output row.
// For each row of the mask it reads the picture's texels under the run's windows once and adds each
// to every pixel of the run that it lies under, times that pixel's weight for it: a texel is read
// about (RUN + width - 1) / RUN times for a mask row of that width instead of width times. The
// positions are those of lensDirect.hlsli: for the mask texel (i, j) the picture's texel at
// (trunc(q.x + i), trunc(q.y - 1 - j)). LOAD chooses what lies outside the picture.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);

// Keep in step with BokehResource (BlurFilter.h).
#define RUN 16
#define ROWS 80
#define WEIGHTS 15872

cbuffer constant0 : register(b0) {
  float2 offset;        // output pixel centre to q
  int rowCount;
  float inverseWeight;  // 1 / the sum of the mask's weights; 0 for an empty mask
  // For each mask row with weights: its row j; where the weight of column i lies, less i; its
  // first column and one past its last with a weight. A row's weights run from its first column
  // to RUN - 1 columns after its last, those after the last being 0.
  int4 rows[ROWS];
  float4 weights[WEIGHTS / 4];
};

float weightAt(int k) {
  const float4 four = weights[k >> 2];
  const int c = k & 3;
  return c == 0 ? four.x : c == 1 ? four.y : c == 2 ? four.z : four.w;
}

#define STORE(acc, pixel) \
  if (first.x + pixel < int(width)) destination[first + int2(pixel, 0)] = acc * inverseWeight;

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint width, height;
  destination.GetDimensions(width, height);
  const int2 first = int2(id.x * RUN, id.y);
  if (first.x >= int(width) || first.y >= int(height)) return;
  const float2 q = float2(first) + 0.5 + offset;
  float4 acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0, acc4 = 0, acc5 = 0, acc6 = 0, acc7 = 0, acc8 = 0, acc9 = 0, acc10 = 0, acc11 = 0, acc12 = 0, acc13 = 0, acc14 = 0, acc15 = 0;
  [loop] for (int r = 0; r < rowCount; ++r) {
    const int4 row = rows[r];
    const int y = int(q.y - 1 - float(row.x));
    // Texel p of the run lies under pixel k at the mask's column p - k, whose weight wk is.
    float w0 = 0, w1 = 0, w2 = 0, w3 = 0, w4 = 0, w5 = 0, w6 = 0, w7 = 0, w8 = 0, w9 = 0, w10 = 0, w11 = 0, w12 = 0, w13 = 0, w14 = 0, w15 = 0;
    [loop] for (int p = row.z; p < row.w + RUN - 1; ++p) {
      w15 = w14;
      w14 = w13;
      w13 = w12;
      w12 = w11;
      w11 = w10;
      w10 = w9;
      w9 = w8;
      w8 = w7;
      w7 = w6;
      w6 = w5;
      w5 = w4;
      w4 = w3;
      w3 = w2;
      w2 = w1;
      w1 = w0;
      w0 = weightAt(row.y + p);
      const float4 s = LOAD(texture0, int2(int(q.x + float(p)), y));
      acc0 += w0 * s;
      acc1 += w1 * s;
      acc2 += w2 * s;
      acc3 += w3 * s;
      acc4 += w4 * s;
      acc5 += w5 * s;
      acc6 += w6 * s;
      acc7 += w7 * s;
      acc8 += w8 * s;
      acc9 += w9 * s;
      acc10 += w10 * s;
      acc11 += w11 * s;
      acc12 += w12 * s;
      acc13 += w13 * s;
      acc14 += w14 * s;
      acc15 += w15 * s;
    }
  }
  STORE(acc0, 0);
  STORE(acc1, 1);
  STORE(acc2, 2);
  STORE(acc3, 3);
  STORE(acc4, 4);
  STORE(acc5, 5);
  STORE(acc6, 6);
  STORE(acc7, 7);
  STORE(acc8, 8);
  STORE(acc9, 9);
  STORE(acc10, 10);
  STORE(acc11, 11);
  STORE(acc12, 12);
  STORE(acc13, 13);
  STORE(acc14, 14);
  STORE(acc15, 15);
}
