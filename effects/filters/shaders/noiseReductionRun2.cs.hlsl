// The run pass of noise reduction with range 2.
#define RANGE 2
#include "noiseReductionRun.hlsli"
