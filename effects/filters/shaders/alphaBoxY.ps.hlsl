// Vertical alpha box of the border blur.
#define AXIS int2(0, 1)
#include "alphaBox.hlsli"
