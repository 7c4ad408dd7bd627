// Both box passes along X in one dispatch, the nearest edge texel outside the source, writing the
// unsharp mask of the picture over the blur.
#define AXIS int2(1, 0)
#define CLAMP 1
#define UNSHARP 1
#include "boxPair.hlsli"
