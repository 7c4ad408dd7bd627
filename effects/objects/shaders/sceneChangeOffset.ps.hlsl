// The texel at the pixel moved by the offset; pixels that fall outside the picture are discarded,
// so whatever the frame holds there stays.
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0) {
  int2 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  uint width, height;
  texture0.GetDimensions(width, height);
  const int2 p = int2(position.xy) + offset;
  if (any(p < 0) || p.x >= int(width) || p.y >= int(height)) discard;
  return texture0.Load(int3(p, 0));
}
