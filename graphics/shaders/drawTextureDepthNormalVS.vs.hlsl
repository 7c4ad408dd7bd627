// Textured polygons with their normals.
#define NORMALS
#include "polygonTexture.hlsli"
