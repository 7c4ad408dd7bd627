// Both box passes along Y in one dispatch, transparent outside the source, keeping the window of the
// second pass (second radii up to 2), reading straight 8-bit texels.
#define AXIS int2(0, 1)
#define CLAMP 0
#define RING 5
#define STRAIGHT 1
#include "boxPair.hlsli"
