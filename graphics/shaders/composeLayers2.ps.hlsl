// 2 layers.
#define LAYERS 2
#include "composeLayers.hlsli"
