// Both box passes along X in one dispatch, transparent outside the source.
#define AXIS int2(1, 0)
#define CLAMP 0
#include "boxPair.hlsli"
