// 1 layer, some of them straight 8-bit texels.
#define LAYERS 1
#define STRAIGHT
#include "composeLayers.hlsli"
