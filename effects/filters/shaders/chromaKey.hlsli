// The constants of the chroma key's passes and the border weight they share.
#include "texel.hlsli"
#include "yuv.hlsli"
Texture2D texture0 : register(t0);
Texture2D diffmap : register(t1);

cbuffer constant0 : register(b0) {
  float keyH;
  float keyS;
  float lenH;
  float lenS;
  float keyU;
  float keyV;
  int range;
  float divie;
  float correct;
  float transparent;
};

// The hue of (u, v) in -1..1; grey, where the angle is undefined, counts as 0.
float hueOf(float u, float v) {
  if (u == 0 && v == 0) return 0;
  return atan2(v, u) / 3.14159265;
}

// The key weight eroded at the kept region's border: the mean weight of the square around the
// pixel, stretched by the range (texels outside the picture count 0).
float borderWeight(int2 pixel) {
  float sum = 0;
  for (int y = -range; y <= range; ++y) {
    for (int x = -range; x <= range; ++x) sum += loadTexel(diffmap, pixel + int2(x, y)).w;
  }
  return max(0.0, (sum * divie - 1) * range + 1);
}
