// Vertex-coloured polygons.
#include "polygonColor.hlsli"
