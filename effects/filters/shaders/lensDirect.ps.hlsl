// Lens blur, direct, transparent outside the picture.
#define LOAD loadTexel
#include "lensDirect.hlsli"
