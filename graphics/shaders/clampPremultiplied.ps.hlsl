// Keeps each channel of a premultiplied colour between 0 and its alpha.
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = texture0.Load(int3(position.xy, 0));
  return min(c.a, max(c, 0));
}
