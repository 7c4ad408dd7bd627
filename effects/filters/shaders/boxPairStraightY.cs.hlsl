// Both box passes along Y in one dispatch, transparent outside the source, reading straight 8-bit
// texels.
#define AXIS int2(0, 1)
#define CLAMP 0
#define STRAIGHT 1
#include "boxPair.hlsli"
