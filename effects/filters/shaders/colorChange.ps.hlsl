// The colour-range conversion without border erosion.
#define BORDER 0
#include "colorChangePass.hlsli"
