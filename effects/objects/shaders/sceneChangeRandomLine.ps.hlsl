// Rows (or columns) of the picture that vanish one by one: each line's threshold comes from the
// table of distinct random values, and the line is discarded once the ratio has passed it.
Texture2D texture0 : register(t0);
Texture2D random : register(t1);

cbuffer constant0 : register(b0) {
  float ratio;
  uint divideX;
  uint divideY;
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const uint2 p = uint2(position.xy);
  const uint n = p.x * divideX / width + p.y * divideY / height;
  const float threshold = random.Load(int3(n % 256, n / 256, 0)).r;
  if (threshold < ratio) discard;
  return texture0.Load(int3(p, 0));
}
