// The source repeated over the target through the bound (wrapping) sampler: the texture
// coordinate runs from origin at the target's top left by step per pixel, as over a quad with
// those corner coordinates.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

cbuffer constant0 : register(b0) {
  float2 origin;
  float2 step;
};

float4 main(float4 position : SV_Position) : SV_Target {
  return texture0.SampleLevel(sampler0, origin + step * position.xy, 0);
}
