// The constants of the noise passes and the lattice of its value noise.
cbuffer constant0 : register(b0) {
  float3 step;
  int type;
  float2 offset;
  float2 cycle;
  float accelerate;
  float level;
  float limit;
  float limitRatio;
};

static const float kPi = 3.14159265;
// The octaves of the value noise; the planes image holds one 256-row band for each.
static const int kOctaves = 6;

// (1 - cos(pi f)) / 2 for f in [0, 1], as 1/2 + sin(pi (f - 1/2)) / 2 by its series to the ninth
// power (within 2e-6).
float weightOf(float f) {
  const float x = kPi * (f - 0.5);
  const float x2 = x * x;
  const float s = x * (1 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880)))));
  return 0.5 + 0.5 * s;
}

// The noise's third coordinate at an octave: it is the same for every pixel of a pass.
float depthOf(int octave) {
  float z = accelerate;
  for (int i = 0; i < octave; ++i) z = z * 0.5 + step.z;
  return z;
}

// The multiplier of the picture for a noise value r.
float4 noiseAlpha(float r) {
  const float a = level > 1 ? (2 - level) * r : (r - 1) * level + 1;
  return float4(0, 0, 0, a);
}
