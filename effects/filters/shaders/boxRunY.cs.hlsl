// Box pass along Y in runs of pixels, transparent outside the source.
#define AXIS int2(0, 1)
#define LOAD loadTexel
#include "boxRun.hlsli"
