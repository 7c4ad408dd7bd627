// The colour-range conversion with the border erosion.
#define BORDER 1
#include "colorChangePass.hlsli"
