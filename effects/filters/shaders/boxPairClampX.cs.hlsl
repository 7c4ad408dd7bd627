// Both box passes along X in one dispatch, the nearest edge texel outside the source.
#define AXIS int2(1, 0)
#define CLAMP 1
#include "boxPair.hlsli"
