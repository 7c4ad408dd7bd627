// The run pass of noise reduction with range 6.
#define RANGE 6
#include "noiseReductionRun.hlsli"
