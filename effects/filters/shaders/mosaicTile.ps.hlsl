// The cell colour, darker on the right and bottom edge of the cell and lighter on its left and top.
#include "mosaicCell.hlsli"

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 q = position.xy + offset;
  const float2 cell = floor(q / length);
  float4 c = cellColor(q);
  if (any(floor((q + 1) / length) != cell)) {
    c.rgb *= 0.75;
  } else if (any(floor((q - 1) / length) != cell)) {
    c.rgb *= 1.25;
  }
  return c;
}
