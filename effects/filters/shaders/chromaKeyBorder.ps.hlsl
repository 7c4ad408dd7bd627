// The chroma key with the border erosion.
#define BORDER 1
#include "chromaKeyPass.hlsli"
