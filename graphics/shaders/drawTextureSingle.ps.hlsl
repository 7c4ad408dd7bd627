// A textured polygon in the normal blend mode whose pixels each cover less than a texel: the plain
// filtered fetch times the opacity. The drawing code binds it only where the supersampled fetch
// would take its single sample everywhere, so both give the same result; this one leaves out the
// footprint loop, which a CPU rasteriser pays for even when no lane runs it.
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD, float4 color : COLOR) : SV_Target {
  return texture0.Sample(sampler0, uv) * color.z;
}
