// The run pass of noise reduction with range 5.
#define RANGE 5
#include "noiseReductionRun.hlsli"
