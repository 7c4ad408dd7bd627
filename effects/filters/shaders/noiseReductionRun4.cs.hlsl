// The run pass of noise reduction with range 4.
#define RANGE 4
#include "noiseReductionRun.hlsli"
