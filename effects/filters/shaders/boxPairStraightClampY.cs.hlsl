// Both box passes along Y in one dispatch, the nearest edge texel outside the source, reading
// straight 8-bit texels.
#define AXIS int2(0, 1)
#define CLAMP 1
#define STRAIGHT 1
#include "boxPair.hlsli"
