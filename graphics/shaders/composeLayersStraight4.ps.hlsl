// 4 layers, some of them straight 8-bit texels.
#define LAYERS 4
#define STRAIGHT
#include "composeLayers.hlsli"
