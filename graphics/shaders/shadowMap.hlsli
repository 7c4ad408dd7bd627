// The shadow map keeps the nearest depth seen from the light (nearer is smaller) and its square,
// the two moments the lighting pass filters. Fragments of less than half opacity cast nothing.
[[spv::format_rg32f]] RWTexture2D<float2> depthBuffer : register(u0);

void writeShadow(float4 position, float opacity) {
  if (opacity < 0.5) discard;
  const int2 at = int2(position.xy);
  const float z = position.z;
  if (!(z < depthBuffer[at].x)) discard;
  depthBuffer[at] = float2(z, z * z);
}
