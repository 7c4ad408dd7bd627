// Vertex-coloured polygons with their normals.
#define NORMALS
#include "polygonColor.hlsli"
