// The border passes: the alpha around the pixel summed with weights falling over range, as a
// smooth coverage of the border colour or of the tiled pattern, with the picture laid over it in
// the same pass. Under an opaque texel of the picture the border does not show: its sum is not
// taken.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D pattern : register(t1);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float4 color;
  float2 offset;
  float2 step;
  float2 ratio;
  int range;
  float inverseRange;
  float limit;
  // Where the picture's texel (0, 0) lies in the output.
  int pictureLeft;
  int pictureTop;
};

float coverage(float sum) {
  const float t = saturate(sum / limit);
  return t * t * (3 - 2 * t);
}

// The sums take their rows from the middle outwards (0, 1, -1, 2, -2, ...) and stop once the sum
// reaches the limit: no weight is negative, so the rows left could not make the coverage less
// than whole.
int rowFromMiddle(int k) { return k % 2 == 1 ? (k + 1) / 2 : -(k / 2); }

// The alpha sum read texel by texel around the input position of the output pixel. Reads outside
// the input give 0: only the rows and columns inside it are read.
float loadedSum(int2 q) {
  const int2 n = q + int2(offset);
  uint width, height;
  texture0.GetDimensions(width, height);
  const int first = max(-range, -n.x);
  const int last = min(range, int(width) - 1 - n.x);
  float sum = 0;
  for (int k = 0; k <= 2 * range && sum < limit; ++k) {
    const int j = rowFromMiddle(k);
    if (n.y + j < 0 || n.y + j >= int(height)) continue;
    for (int i = first; i <= last; ++i) {
      const float w = 1 - min((sqrt(float(i * i + j * j)) - 1) * inverseRange, 1);
      sum += texture0.Load(int3(n + int2(i, j), 0)).a * w;
    }
  }
  return sum;
}

// The same sampled through the sampler over a reduced or full picture in normalised coordinates.
// Samples more than a texel outside the picture give 0 (the border is transparent): the rows and
// columns of those are left out.
float sampledSum(float2 position) {
  const float2 start = position * ratio + offset;
  uint width, height;
  texture0.GetDimensions(width, height);
  const float2 texel = 1 / float2(width, height);
  const int2 first = max(int2(ceil((-texel - start) / step)) - 1, 0);
  const int2 last = min(int2(floor((1 + texel - start) / step)) + 1, 2 * range);
  float sum = 0;
  for (int k = 0; k <= 2 * range && sum < limit; ++k) {
    const int j = range + rowFromMiddle(k);
    if (j < first.y || j > last.y) continue;
    for (int i = first.x; i <= last.x; ++i) {
      const float2 d = float2(i - range, j - range);
      const float w = 1 - min((length(d) - 0.5) * inverseRange, 1);
      sum += texture0.SampleLevel(sampler0, start + float2(i, j) * step, 0).a * w;
    }
  }
  return sum;
}

float4 patternTexel(int2 q) {
  uint width, height;
  pattern.GetDimensions(width, height);
  return pattern.Load(int3(uint2(q) % uint2(width, height), 0));
}

// The picture's texel under the output pixel q; transparent outside the picture.
float4 pictureTexel(Texture2D picture, int2 q) { return loadTexel(picture, q - int2(pictureLeft, pictureTop)); }

// The picture over the border of the given coverage and colour (premultiplied "over").
float4 overBorder(float4 picture, float cover, float4 border) { return picture + cover * border * (1 - picture.a); }
