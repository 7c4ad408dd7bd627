// A straight 8-bit texel of a picture that was premultiplied into half floats on upload,
// premultiplied and rounded here as the upload did: the picture's own texel.

// Values of 0..1 rounded toward zero to half floats, as the device stores them into a half-float
// target (the upload's premultiplied picture): 10 bits of mantissa, steps of 2^-24 below 2^-14.
float4 halfTowardZero(float4 x) {
  const float4 normal = asfloat(asuint(x) & 0xFFFFE000u);
  const float4 subnormal = floor(x * 16777216.0) * (1.0 / 16777216.0);
  return x < 6.103515625e-05 ? subnormal : normal;
}

float4 premultipliedTexel(float4 straight) { return halfTowardZero(float4(straight.rgb * straight.a, straight.a)); }
