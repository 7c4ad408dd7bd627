// The light's projection of the shadow-map writers (lightConstant), rows as in the polygon shaders.
cbuffer Constant : register(b1) {
  float4 lightProjection[4];
};

cbuffer DrawConstant : register(b0) {
  float4 projection[4];
  float alpha;
};

float4 projectToLight(float4 position) {
  return float4(dot(position, lightProjection[0]), dot(position, lightProjection[1]),
                dot(position, lightProjection[2]), dot(position, lightProjection[3]));
}
