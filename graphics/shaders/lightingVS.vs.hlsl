// The lighting pass's quad: clip-space corners whose normal is the direction towards the viewer.
struct Output {
  float4 position : SV_Position;
  float4 normal : NORMAL;
};

Output main(float4 position : POSITION, float4 normal : NORMAL, float2 uv : TEXCOORD, float vertexAlpha : COLOR) {
  Output output;
  output.position = position;
  output.normal = normal;
  return output;
}
