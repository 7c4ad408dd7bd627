// Each pixel takes the mean colour of its cell.
#include "mosaicCell.hlsli"

float4 main(float4 position : SV_Position) : SV_Target { return cellColor(position.xy + offset); }
