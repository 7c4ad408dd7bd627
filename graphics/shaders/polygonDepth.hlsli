// Polygons with a per-pixel depth and one transparent layer, kept in storage images that the
// fragments of a pixel change in primitive order. The depth z of a fragment grows towards the
// viewer; 0 in the depth image means nothing opaque was drawn there. NORMALS also keeps the
// normals (shine in w) for the lighting pass.
#include "texel.hlsli"
#include "blendModes.hlsli"
#include "polygonConstant.hlsli"

Texture2D frameBuffer : register(t1);
[[spv::format_r32f]] RWTexture2D<float> depthBuffer : register(u1);
[[spv::format_rgba16f]] RWTexture2D<float4> transparentBuffer : register(u2);
[[spv::format_r32f]] RWTexture2D<float> transparentDepthBuffer : register(u3);
#ifdef NORMALS
[[spv::format_rgba16f]] RWTexture2D<float4> normalBuffer : register(u4);
[[spv::format_rgba16f]] RWTexture2D<float4> normalTransparentBuffer : register(u5);
#endif

// s: the premultiplied source (texture fetch or vertex colour); k: its opacity.
float4 shadeWithDepth(float4 position, float4 s, float k, float4 normal, bool front) {
  const int2 at = int2(position.xy);
  const float z = position.z;
  const float stored = depthBuffer[at];
  // Within a band of about 1/51.2 around the stored surface the fragment is drawn with partial
  // coverage (an edge between two faces); further behind it is hidden.
  float coverage = 1;
  if (stored > 0) {
    const float ahead = (z - stored) * 51.2 + 0.5 * stored * z;
    if (ahead <= 0) discard;
    coverage = ahead / (stored * z);
  }

  float4 color;
  if (blend != 0) {
    if (s.a < 0.001) discard;
    float4 destination = loadTexel(frameBuffer, at);
    if (transparentDepthBuffer[at] < stored) destination += transparentBuffer[at] * (1 - destination.a);
    color = blendPixel(blend, s, destination, k);
  } else {
    color = s * k;
  }
  if (stored > 0 && coverage < 1) return color * coverage;

  if (color.a < 0.99) {
    // Translucent: folded into the transparent layer, nearest first; no colour now.
    if (color.a < 0.001) discard;
    const float4 layer = transparentBuffer[at];
    if (z >= transparentDepthBuffer[at]) {
      transparentDepthBuffer[at] = z;
      transparentBuffer[at] = color + layer * (1 - color.a);
#ifdef NORMALS
      if (color.a >= (1 - color.a) * layer.a) normalTransparentBuffer[at] = normal;
#endif
    } else {
      transparentBuffer[at] = layer + color * (1 - layer.a);
#ifdef NORMALS
      if (layer.a < (1 - layer.a) * color.a) normalTransparentBuffer[at] = normal;
#endif
    }
    discard;
  }

  // Opaque: a transparent layer behind it is dropped.
  if (transparentDepthBuffer[at] < z) {
    transparentDepthBuffer[at] = z;
    transparentBuffer[at] = 0;
#ifdef NORMALS
    normalTransparentBuffer[at] = float4(0, 0, 0, -1);
#endif
  }
  depthBuffer[at] = z;
#ifdef NORMALS
  normalBuffer[at] = front ? normal : float4(-normal.xyz, normal.w);
#endif
  return color;
}
