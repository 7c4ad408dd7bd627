// The soft line masks: alpha is the kept part, colour 0; drawn with a multiplying blend.
cbuffer constant0 : register(b0) {
  float2 offset;
  float2 direction;
  float edge;   // the width of the soft edge
  float range;  // half the band's width, negative to clear the band
};

float smoothRamp(float t) { return t * t * (3 - 2 * t); }

// The distance of the pixel from the line, positive on the kept side.
float lineDistance(float4 position) { return dot(position.xy + offset, direction); }
