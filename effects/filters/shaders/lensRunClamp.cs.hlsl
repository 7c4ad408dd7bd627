// Lens blur in runs, the nearest edge texel outside the picture.
#define LOAD loadTexelClamped
#include "lensRun.hlsli"
