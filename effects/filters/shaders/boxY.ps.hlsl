// Box pass along Y, transparent outside the source.
#define AXIS int2(0, 1)
#define LOAD loadTexel
#include "box.hlsli"
