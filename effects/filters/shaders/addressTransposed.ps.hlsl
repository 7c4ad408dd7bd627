// The address shader on the pixel with x and y swapped (quarter turns).
#define TRANSPOSE true
#include "address.hlsli"
