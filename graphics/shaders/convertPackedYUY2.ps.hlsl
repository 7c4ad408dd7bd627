// The conversion of convertMatrixOpaque for packed 4:2:2 pictures. Each texel holds one pixel pair
// as (Y0, Cb, Y1, Cr); the pixel's own luma and the pair's chroma make (Cb, Y, Cr), the order the
// conversion blocks are written for.
Texture2D texture0 : register(t0);

cbuffer Constant : register(b0) {
  float4 transform[4];  // rows
  float4 offset;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 pixel = int2(position.xy);
  uint width, height;
  texture0.GetDimensions(width, height);
  const int2 pair = int2(pixel.x >> 1, pixel.y);
  float4 packed = 0;
  if (pair.x < int(width) && pair.y < int(height)) packed = texture0.Load(int3(pair, 0));
  const float luma = (pixel.x & 1) ? packed.b : packed.r;
  const float4 v = float4(packed.g, luma, packed.a, 1) + offset;
  return float4(dot(v, transform[0]), dot(v, transform[1]), dot(v, transform[2]), dot(v, transform[3]));
}
