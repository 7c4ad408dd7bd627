// 1 layer.
#define LAYERS 1
#include "composeLayers.hlsli"
