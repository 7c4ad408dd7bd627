// The depth-of-field blur radius of each pixel: 65 on the background, at most 64 elsewhere.
Texture2D<float> depthBuffer : register(t0);
Texture2D<float> transparentDepthBuffer : register(t1);
Texture2D transparentBuffer : register(t2);

cbuffer constant0 : register(b0) {
  float focusDepth;  // the distance in focus
  float level;
};

float main(float4 position : SV_Position) : SV_Target {
  const int3 at = int3(position.xy, 0);
  float depth = depthBuffer.Load(at);
  const float transparentDepth = transparentDepthBuffer.Load(at);
  // A transparent layer in front counts where nothing opaque lies behind it or where it is mostly
  // opaque itself.
  if (transparentDepth > depth && (!(depth > 0) || transparentBuffer.Load(at).a > 0.5)) depth = transparentDepth;
  if (!(depth > 0)) return 65;
  const float distance = 51.2 / depth;
  return min(abs((distance - focusDepth) / distance) * level, 64);
}
