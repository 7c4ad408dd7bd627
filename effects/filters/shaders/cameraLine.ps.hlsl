// A guide line of the camera in the editing preview: a quad around the line, kept behind what is
// nearer in the frame's depth images (translucent lines go into the transparent layer, as the
// polygons do), its long edges softened by how far the pixel's footprint reaches past the quad.
[[spv::format_r32f]] RWTexture2D<float> depthBuffer : register(u1);
[[spv::format_rgba16f]] RWTexture2D<float4> transparentBuffer : register(u2);
[[spv::format_r32f]] RWTexture2D<float> transparentDepthBuffer : register(u3);

cbuffer Constant : register(b0) {
  float4 color;
};

float2 outside(float2 uv) { return max(-uv, 0) + max(uv - 1, 0); }

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target {
  const int2 at = int2(position.xy);
  const float z = position.z;
  const float stored = depthBuffer[at];
  float k = 1;
  if (stored > 0) {
    k = ((z - stored) * 51.2 + stored * z * 0.5) / (stored * z);
    if (k <= 0) discard;
  }
  const float2 dx = ddx(uv), dy = ddy(uv);
  const float2 s = outside(uv - dx) + outside(uv + dx) + outside(uv - dy) + outside(uv + dy);
  const float coverage = max(0, 1 - abs(s.y - s.x));
  const float4 c = coverage * color * (1 - saturate(z * 0.000001));
  if (k < 1) return c * k;

  if (c.a < 0.99) {
    if (c.a < 0.001) discard;
    const float4 layer = transparentBuffer[at];
    if (z >= transparentDepthBuffer[at]) {
      transparentDepthBuffer[at] = z;
      transparentBuffer[at] = c + layer * (1 - c.a);
    } else {
      transparentBuffer[at] = layer + c * (1 - layer.a);
    }
    discard;
  }
  if (transparentDepthBuffer[at] < z) {
    transparentDepthBuffer[at] = z;
    transparentBuffer[at] = 0;
  }
  depthBuffer[at] = z;
  return c;
}
