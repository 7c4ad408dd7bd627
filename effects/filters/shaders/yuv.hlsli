// The fixed YUV pair the colour filters convert through.
float3 toYuv(float3 c) {
  return float3(dot(c, float3(0.299, 0.587, 0.114)), dot(c, float3(-0.169, -0.331, 0.5)),
                dot(c, float3(0.5, -0.419, -0.081)));
}

float3 fromYuv(float3 yuv) {
  return float3(yuv.x + 1.402 * yuv.z, yuv.x - 0.344 * yuv.y - 0.714 * yuv.z, yuv.x + 1.772 * yuv.y);
}

float lumaOf(float3 c) { return dot(c, float3(0.299, 0.587, 0.114)); }
