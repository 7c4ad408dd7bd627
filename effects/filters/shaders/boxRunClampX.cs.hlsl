// Box pass along X in runs of pixels, the nearest edge texel outside the source.
#define AXIS int2(1, 0)
#define LOAD loadTexelClamped
#include "boxRun.hlsli"
