// Box pass along X, transparent outside the source.
#define AXIS int2(1, 0)
#define LOAD loadTexel
#include "box.hlsli"
