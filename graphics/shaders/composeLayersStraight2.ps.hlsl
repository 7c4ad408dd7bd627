// 2 layers, some of them straight 8-bit texels.
#define LAYERS 2
#define STRAIGHT
#include "composeLayers.hlsli"
