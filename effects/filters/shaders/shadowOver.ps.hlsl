// The picture over its drop shadow in one pass: the shadow is the alpha of the blurred picture in
// the shadow colour. Each is read at its own place in the output, transparent outside it; under an
// opaque texel of the picture the shadow is not read.
#include "texel.hlsli"
Texture2D texture0 : register(t0);
Texture2D blurred : register(t1);

cbuffer constant0 : register(b0) {
  float4 color;
  // Where texel (0, 0) of the picture and of the blurred picture lie in the output.
  int2 picturePlace;
  int2 shadowPlace;
};

float4 main(float4 position : SV_Position) : SV_Target {
  const int2 q = int2(position.xy);
  const float4 picture = loadTexel(texture0, q - picturePlace);
  if (picture.a >= 1) return picture;
  return picture + loadTexel(blurred, q - shadowPlace).a * color * (1 - picture.a);
}
