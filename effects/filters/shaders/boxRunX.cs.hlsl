// Box pass along X in runs of pixels, transparent outside the source.
#define AXIS int2(1, 0)
#define LOAD loadTexel
#include "boxRun.hlsli"
