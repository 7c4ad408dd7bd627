// The two box passes of the blur along AXIS in one dispatch: the first of radius first.x, whose
// output (`firstLength` long) holds its input shifted by first.z, then the second of radius first.y
// over that output, shifted by first.w. Each thread walks `run` pixels of its line. Two running sums
// of the first pass follow the second pass's window, one at the value entering it and one at the
// value leaving it; the leaving one repeats the entering one's steps, so that it takes away exactly
// the values that were added. A texel is read about four times and each output pixel is written
// once (two passes read it about four times and write it twice). Outside the source, and outside
// the first pass's output, lies transparent black or, with CLAMP, the nearest edge value, as with
// two passes.
// With RING (an odd number of at least 2 second + 1) the values of the first pass that entered the
// second pass's window are kept, the last 2 second + 1 of them, and the value leaving the window is
// the one that entered it that many positions before: only the entering sum moves over the source,
// so a texel is read about twice, and the results are the same as those of the leaving sum.
// With STRAIGHT texture0 holds the straight 8-bit texels of a picture that was premultiplied into
// half floats on upload: each is premultiplied and rounded to half floats here as the upload did,
// which gives the picture's own texel for less than the fetch of a half-float one.
// With UNSHARP the pass writes the unsharp mask of `picture` (texture 1, of the output's size) over
// the blurred value instead: the picture plus `level` times its difference from the blur, kept within
// the premultiplied range.
#ifndef RING
#define RING 0
#endif
#ifndef UNSHARP
#define UNSHARP 0
#endif
#ifndef STRAIGHT
#define STRAIGHT 0
#endif
Texture2D texture0 : register(t0);
[[spv::format_rgba16f]] RWTexture2D<float4> destination : register(u0);

cbuffer constant0 : register(b0) {
  int4 first;       // first radius, second radius, first shift, second shift
  int firstLength;  // the first pass's output length
  float firstDivide;
  float secondDivide;
  int run;  // pixels per thread
};

// The second pass's sum, with the rounding errors of its additions kept apart (Neumaier): it adds
// and takes away the same values along the whole run, and must not drift (an even picture after
// an uneven stretch keeps its value).
struct Sum {
  float4 value;
  float4 error;
};

Sum addTo(Sum s, float4 x) {
  const float4 t = s.value + x;
  s.error += abs(s.value) >= abs(x) ? (s.value - t) + x : (x - t) + s.value;
  s.value = t;
  return s;
}

float4 total(Sum s) { return s.value + s.error; }

#if UNSHARP
Texture2D picture : register(t1);
cbuffer constant1 : register(b1) {
  float level;
};

float4 result(float4 blurred, int2 at) {
  const float4 t = picture.Load(int3(at, 0));
  return float4(clamp(t.rgb + (t.rgb - blurred.rgb) * level, 0, t.a), t.a);
}
#else
float4 result(float4 blurred, int2 at) { return blurred; }
#endif

// The first pass's sum (before its divisor) at position `at` of its output.
struct FirstSum {
  float4 sum;
  int at;
};

#if STRAIGHT
#include "straightTexel.hlsli"

float4 loadSource(int2 at) { return premultipliedTexel(texture0.Load(int3(at, 0))); }
#else
float4 loadSource(int2 at) { return texture0.Load(int3(at, 0)); }
#endif

float4 sourceTexel(int2 origin, int j, int sourceLength) {
#if CLAMP
  return loadSource(origin + AXIS * clamp(j, 0, sourceLength - 1));
#else
  if (j < 0 || j >= sourceLength) return 0;
  return loadSource(origin + AXIS * j);
#endif
}

// Where the second pass reads position j of the first pass's output.
int firstPosition(int j) {
#if CLAMP
  return clamp(j, 0, firstLength - 1);
#else
  return j;
#endif
}

// The first pass's value at position j as the second pass reads it, the sum being at j's place.
float4 firstValue(FirstSum s, int j) {
#if CLAMP
  return s.sum;
#else
  return j >= 0 && j < firstLength ? s.sum : 0;
#endif
}

FirstSum startSum(int2 origin, int at, int sourceLength) {
  FirstSum s;
  s.sum = 0;
  s.at = at;
  for (int m = -first.x; m <= first.x; ++m) s.sum += sourceTexel(origin, at - first.z + m, sourceLength);
  return s;
}

// Moves the sum to where the second pass reads position j (at most one position on).
FirstSum advance(FirstSum s, int j, int2 origin, int sourceLength) {
  const int at = firstPosition(j);
  if (at != s.at) {
    s.sum += sourceTexel(origin, at - first.z + first.x, sourceLength);
    s.sum -= sourceTexel(origin, s.at - first.z - first.x, sourceLength);
    s.at = at;
  }
  return s;
}

#if RING
// Moves the window of `span` values on by one: gives back the oldest, in slot 0, and puts the value
// into slot span - 1.
float4 shift(inout float4 window[RING], int span, float4 value) {
  const float4 oldest = window[0];
  [unroll] for (int k = 0; k < RING - 1; ++k) window[k] = k + 1 == span ? value : window[k + 1];
  window[RING - 1] = value;
  return oldest;
}

void put(inout float4 window[RING], int slot, float4 value) {
  [unroll] for (int k = 0; k < RING; ++k) window[k] = k == slot ? value : window[k];
}
#endif

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint width, height, sourceWidth, sourceHeight;
  destination.GetDimensions(width, height);
  texture0.GetDimensions(sourceWidth, sourceHeight);
  const int2 axis = AXIS;
  const int length = dot(int2(width, height), axis);
  const int lines = dot(int2(width, height), 1 - axis);
  const int sourceLength = dot(int2(sourceWidth, sourceHeight), axis);
  const int across = int(id.x);
  const int start = int(id.y) * run;
  if (start >= length || across >= lines) return;
  const int2 origin = across * (1 - axis);
  // The second pass's window at `start` covers first-pass positions low .. low + 2 r.
  const int low = start - first.w - first.y;
  FirstSum leaving = startSum(origin, firstPosition(low), sourceLength);
  FirstSum entering = leaving;
  Sum sum;
  sum.value = firstValue(leaving, low);
  sum.error = 0;
#if RING
  // The window in slots 0 .. 2 second, the oldest first.
  const int span = 2 * first.y + 1;
  float4 window[RING];
  [unroll] for (int k = 0; k < RING; ++k) window[k] = 0;
  window[0] = sum.value;
#endif
  for (int j = low + 1; j <= low + 2 * first.y; ++j) {
    entering = advance(entering, j, origin, sourceLength);
    const float4 value = firstValue(entering, j);
    sum = addTo(sum, value);
#if RING
    put(window, j - low, value);
#endif
  }
  const int last = min(start + run, length);
  for (int i = start; i < last; ++i) {
    // Divided in the order of the two passes: an even picture keeps its value.
    destination[origin + axis * i] = result(total(sum) * firstDivide * secondDivide, origin + axis * i);
    const int enter = i + 1 - first.w + first.y;
    entering = advance(entering, enter, origin, sourceLength);
    const float4 value = firstValue(entering, enter);
    sum = addTo(sum, value);
#if RING
    sum = addTo(sum, -shift(window, span, value));
#else
    const int leave = i - first.w - first.y;
    sum = addTo(sum, -firstValue(leaving, leave));
    leaving = advance(leaving, leave + 1, origin, sourceLength);
#endif
  }
}
