// Pushes the picture along rings spreading from a centre: each ring is one wavelength of a
// cosine wave, counted outwards from the wave front.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 center;
  float2 multiply;  // 1 / wavelength, half the height
  float offset;     // how far the front has travelled
  int rippleNum;    // rings drawn (0: all)
  int interval;     // every interval-th ring moves
  int amplifier;    // rings over which the height grows (negative: fades)
};

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 v = position.xy;
  const float2 d = v - center;
  const float r = length(d);
  if (r <= 0) return loadTexel(texture0, int2(v));
  const float u = (offset - r) * multiply.x;
  int k = int(u);
  if (u < 0) k -= 1;
  if (rippleNum > 0 && (k < 0 || k >= rippleNum)) return loadTexel(texture0, int2(v));
  if (interval > 0 && k % interval != 0) return loadTexel(texture0, int2(v));
  const float phase = (u - k) * 6.28318530718;
  const float s = (cos(phase) - 1) * multiply.y / r;
  float shaped = s;
  if (amplifier > 0) {
    shaped = k < amplifier ? k * s / amplifier : s;
  } else if (amplifier < 0) {
    shaped = k < -amplifier ? -s - k * s / amplifier : 0;
  }
  uint width, height;
  texture0.GetDimensions(width, height);
  return texture0.SampleLevel(sampler0, (d * shaped + v) / float2(width, height), 0);
}
