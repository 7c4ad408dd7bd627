// Deferred lighting of the frame from its normal and depth images: up to eight lights with a
// microfacet specular term, type 2 lights shadowed through variance shadow maps.
SamplerState sampler0 : register(s0);
Texture2D normalBuffer : register(t0);
Texture2D<float> depthBuffer : register(t1);
Texture2D shadow0 : register(t2);
Texture2D shadow1 : register(t3);
Texture2D shadow2 : register(t4);
Texture2D shadow3 : register(t5);
Texture2D shadow4 : register(t6);
Texture2D shadow5 : register(t7);
Texture2D shadow6 : register(t8);
Texture2D shadow7 : register(t9);

// 912 bytes. A light record is 48 bytes, three float4 of source: {int type, float3 pos},
// {float4 col}, {float range, float depth, float2 dummy}. (An array of a 48-byte struct would get
// a 64-byte stride.)
cbuffer Constant : register(b0) {
  float4 projection[32];  // one light-space projection (four rows) per light
  float4 source[24];
  int lightNum;
  float3 ambient;
};

// The light's moments around uv: a 5 by 5 grid of filtered samples one texel apart, weighted
// (1, 4, 6, 4, 1) x (1, 4, 6, 4, 1) / 256. Together they read 6 by 6 texels; each pair of texels
// is read by one filtered sample placed between them by their weights, 3 by 3 samples in all.
float2 filteredMoments(Texture2D map, float2 uv) {
  uint width, height;
  map.GetDimensions(width, height);
  const float2 size = float2(width, height);
  const float2 t = uv * size - 0.5;
  const float2 base = floor(t);
  const float2 f = t - base;
  // The weights of the texels base - 2 .. base + 3 on each axis.
  const float2 w0 = (1 - f) / 16, w1 = (4 - 3 * f) / 16, w2 = (6 - 2 * f) / 16;
  const float2 w3 = (4 + 2 * f) / 16, w4 = (1 + 3 * f) / 16, w5 = f / 16;
  const float2 pairWeight[3] = {w0 + w1, w2 + w3, w4 + w5};
  const float2 pairAt[3] = {(base - 2 + w1 / (w0 + w1) + 0.5) / size, (base + w3 / (w2 + w3) + 0.5) / size,
                            (base + 2 + w5 / (w4 + w5) + 0.5) / size};
  float2 moments = 0;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      moments += map.Sample(sampler0, float2(pairAt[x].x, pairAt[y].y)).xy * (pairWeight[x].x * pairWeight[y].y);
    }
  }
  return moments;
}

// How much of the light reaches a point of light-space depth d (variance shadow map).
float shadowFactor(Texture2D map, float2 uv, float d) {
  const float2 moments = filteredMoments(map, uv);
  if (d < moments.x) return 1;
  const float variance = saturate(moments.y - moments.x * moments.x + 0.0001);
  const float gap = d - moments.x;
  return variance / (variance + gap * gap);
}

float shadowOf(int light, float4 pixel) {
  const int row = light * 4;
  float4 p = float4(dot(pixel, projection[row]), dot(pixel, projection[row + 1]), dot(pixel, projection[row + 2]),
                    dot(pixel, projection[row + 3]));
  p /= p.w;
  const float2 uv = p.xy * 0.5 + 0.5;
  switch (light) {
    case 0: return shadowFactor(shadow0, uv, p.z);
    case 1: return shadowFactor(shadow1, uv, p.z);
    case 2: return shadowFactor(shadow2, uv, p.z);
    case 3: return shadowFactor(shadow3, uv, p.z);
    case 4: return shadowFactor(shadow4, uv, p.z);
    case 5: return shadowFactor(shadow5, uv, p.z);
    case 6: return shadowFactor(shadow6, uv, p.z);
    default: return shadowFactor(shadow7, uv, p.z);
  }
}

float4 main(float4 position : SV_Position, float4 toViewer : NORMAL) : SV_Target {
  const int2 at = int2(position.xy);
  const float4 stored = normalBuffer.Load(int3(at, 0));
  if (stored.a < 0) discard;
  const float3 V = normalize(toViewer.xyz);
  // A degenerate face leaves a zero (or not finite) normal: it is lit as if it faced the viewer.
  const float lengthSquared = dot(stored.xyz, stored.xyz);
  const bool usable = lengthSquared > 0 && !isinf(lengthSquared) && !isnan(lengthSquared);
  const float3 N = usable ? stored.xyz * rsqrt(lengthSquared) : V;
  const float a = (1 - stored.a) * (1 - stored.a);
  const float a2 = a * a;

  uint width, height;
  normalBuffer.GetDimensions(width, height);
  // The pixel in the frame's clip space at its stored depth.
  const float4 pixel = float4(position.x / width * 2 - 1, 1 - position.y / height * 2,
                              depthBuffer.Load(int3(at, 0)), 1);

  float4 sum = float4(ambient, 0);
  const int count = min(lightNum, 8);
  for (int i = 0; i < count; ++i) {
    const int type = asint(source[i * 3].x);
    if (type != 1 && type != 2) continue;
    const float3 L = source[i * 3].yzw;
    const float3 H = normalize(V + L);
    const float F = 0.04 + 0.96 * pow(1 - saturate(dot(H, L)), 5);
    const float nh = saturate(dot(N, H));
    const float spread = nh * nh * (a2 - 1) + 1;
    const float D = a2 / (spread * spread);
    const float nl = saturate(dot(N, L));
    const float nv = saturate(dot(N, V));
    const float G = 0.5 / (nl * sqrt(nv * nv * (1 - a2) + a2) + nv * sqrt(nl * nl * (1 - a2) + a2) + 0.00001);
    const float shadow = type == 2 ? shadowOf(i, pixel) : 1;
    sum += (D * G * F + (1 - F)) * source[i * 3 + 1] * nl * shadow;
  }
  return sum;
}
