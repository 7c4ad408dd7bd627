// 3 layers, some of them straight 8-bit texels.
#define LAYERS 3
#define STRAIGHT
#include "composeLayers.hlsli"
