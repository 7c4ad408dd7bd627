// The noise pattern as an alpha to multiply the picture (or its colour) by: six octaves of value
// noise over a wrapped 256 x 256 lattice table, shaped by type, or for type 3 the uniform table
// sampled and cross-faded through time.
Texture2D<float> table : register(t0);
SamplerState sampler0 : register(s0);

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

// Lattice cells by floor, wrapped with a mask so that negative positions wrap too.
float lattice(int i, int j, int k) { return table.Load(int3((i + 79 * k) & 255, (j + 79 * k) & 255, 0)); }

float weightOf(float f) { return (1 - cos(kPi * f)) * 0.5; }

float valueNoise(float3 p) {
  const float3 cell = floor(p);
  const int3 c = int3(cell);
  const float3 f = p - cell;
  const float3 w = float3(weightOf(f.x), weightOf(f.y), weightOf(f.z));
  float plane[2];
  for (int k = 0; k < 2; ++k) {
    const float a = lerp(lattice(c.x, c.y, c.z + k), lattice(c.x + 1, c.y, c.z + k), w.x);
    const float b = lerp(lattice(c.x, c.y + 1, c.z + k), lattice(c.x + 1, c.y + 1, c.z + k), w.x);
    plane[k] = lerp(a, b, w.y);
  }
  return lerp(plane[0], plane[1], w.z);
}

float octaves(float3 p, bool absolute) {
  float s = 0;
  for (int i = 0; i < 6; ++i) {
    const float n = valueNoise(p);
    s = s * 0.5 + (absolute ? abs(n) : n);
    p = p * 0.5 + step;
  }
  return s;
}

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 p = trunc(position.xy) * cycle + offset;
  const float3 start = float3(p, accelerate);
  float r = 0;
  if (type == 0) {
    r = saturate((octaves(start, false) + 0.5 - limit) * limitRatio);
  } else if (type == 1) {
    r = saturate((1 - 2 * octaves(start, true) - limit) * limitRatio);
  } else if (type == 2) {
    r = saturate((2 * octaves(start, true) - limit) * limitRatio);
  } else if (type == 3) {
    const float z10 = accelerate * 10;
    const float k = floor(z10);
    const float f = z10 - k;
    const float a = table.SampleLevel(sampler0, (p + 79 * k + 0.5) / 256, 0);
    const float b = table.SampleLevel(sampler0, (p + 79 * (k + 1) + 0.5) / 256, 0);
    r = saturate(a + (b - a) * f - limit);
  } else if (type == 4) {
    const float s = octaves(start, true);
    r = saturate((sin(4 * kPi * (0.5 - s + p.x / 256)) * 0.5 + 0.5 - limit) * limitRatio);
  } else if (type == 5) {
    const float s = octaves(start, false);
    r = saturate((sin(2 * kPi * sin(8 * kPi * s)) * 0.5 + 0.5 - limit) * limitRatio);
  }
  const float a = level > 1 ? (2 - level) * r : (r - 1) * level + 1;
  return float4(0, 0, 0, a);
}
