// The run pass of noise reduction with range 3.
#define RANGE 3
#include "noiseReductionRun.hlsli"
