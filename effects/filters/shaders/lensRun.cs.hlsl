// Lens blur in runs, transparent outside the picture.
#define LOAD loadTexel
#include "lensRun.hlsli"
