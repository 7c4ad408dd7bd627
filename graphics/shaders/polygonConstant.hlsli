// The polygon shaders' "Constant" (drawConstant, 160 bytes). Matrices are kept as rows: output
// component i is the dot product of the input with row i as stored.
cbuffer Constant : register(b0) {
  float4 projection[4];
  float alpha;
  int blend;
  float4 normalWorld[4];
  float shine;
};

float4 project(float4 position) {
  return float4(dot(position, projection[0]), dot(position, projection[1]), dot(position, projection[2]),
                dot(position, projection[3]));
}

// The normal in the frame's space, with the surface's shine in w.
float4 worldNormal(float4 normal) {
  const float3 n = normalize(normal.xyz);
  return float4(dot(n, normalWorld[0].xyz), dot(n, normalWorld[1].xyz), dot(n, normalWorld[2].xyz), shine);
}
