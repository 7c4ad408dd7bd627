// Both box passes along X in one dispatch, the nearest edge texel outside the source, keeping the
// window of the second pass (second radii up to 2), writing the unsharp mask of the picture over the
// blur.
#define AXIS int2(1, 0)
#define CLAMP 1
#define RING 5
#define UNSHARP 1
#include "boxPair.hlsli"
