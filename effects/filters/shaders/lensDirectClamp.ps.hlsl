// Lens blur, direct, the nearest edge texel outside the picture.
#define LOAD loadTexelClamped
#include "lensDirect.hlsli"
