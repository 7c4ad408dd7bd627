// The run pass of noise reduction with range 8.
#define RANGE 8
#include "noiseReductionRun.hlsli"
