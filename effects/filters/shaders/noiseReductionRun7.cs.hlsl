// The run pass of noise reduction with range 7.
#define RANGE 7
#include "noiseReductionRun.hlsli"
