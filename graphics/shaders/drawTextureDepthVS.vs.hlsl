// Textured polygons.
#include "polygonTexture.hlsli"
