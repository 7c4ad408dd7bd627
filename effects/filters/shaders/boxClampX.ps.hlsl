// Box pass along X, the nearest edge texel outside the source.
#define AXIS int2(1, 0)
#define LOAD loadTexelClamped
#include "box.hlsli"
