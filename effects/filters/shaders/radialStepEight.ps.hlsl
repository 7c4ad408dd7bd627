// A pass of eight taps, each loaded (taps is 8): the passes before the last, which are made only
// where their samples reach the light. A loop of a fixed count is unrolled, which costs less than
// a loop that ends by the pixel.
#include "radialStep.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 d = position.xy + offset - center;
  float4 sum = 0;
  float weights = 0;
  float scale = 1;
  [unroll] for (int i = 0; i < 8; ++i) {
    sum += scale * sampleAt(d, scale);
    weights += scale;
    scale *= ratio;
  }
  return sum / weights;
}
