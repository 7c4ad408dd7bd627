// Copies one pixel of a texture to another place of it, combined with what is there.
#include "pixelCopy.hlsli"

PIXEL_COPY_MAIN(dst)
