// Box pass along Y in runs of pixels, the nearest edge texel outside the source.
#define AXIS int2(0, 1)
#define LOAD loadTexelClamped
#include "boxRun.hlsli"
