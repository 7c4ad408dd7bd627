// The run pass of noise reduction with range 1.
#define RANGE 1
#include "noiseReductionRun.hlsli"
