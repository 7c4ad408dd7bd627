// The address shader on the pixel as it is (flips, half turns).
#define TRANSPOSE false
#include "address.hlsli"
