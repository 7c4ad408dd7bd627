// Both box passes along Y in one dispatch, transparent outside the source.
#define AXIS int2(0, 1)
#define CLAMP 0
#include "boxPair.hlsli"
