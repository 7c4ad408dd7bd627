// Running-sum box pass along Y, the nearest edge texel outside the source.
#define AXIS int2(0, 1)
#define LOAD loadTexelClamped
#include "boxSum.hlsli"
