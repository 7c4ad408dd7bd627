// 3 layers.
#define LAYERS 3
#include "composeLayers.hlsli"
