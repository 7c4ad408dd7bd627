// 4 layers.
#define LAYERS 4
#include "composeLayers.hlsli"
