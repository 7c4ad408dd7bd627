// Premultiplied colour to straight colour.
Texture2D texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target {
  const float4 c = texture0.Load(int3(position.xy, 0));
  return float4(c.rgb / c.a, c.a);
}
