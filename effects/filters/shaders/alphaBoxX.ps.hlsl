// Horizontal alpha box of the border blur.
#define AXIS int2(1, 0)
#include "alphaBox.hlsli"
