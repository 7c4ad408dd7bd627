// The chroma key without border erosion.
#define BORDER 0
#include "chromaKeyPass.hlsli"
