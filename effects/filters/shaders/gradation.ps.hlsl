// The gradient from col0 to col1: linear along direction, or from the centre as a circle, a
// rectangle or a band. p is the pixel centre relative to the gradient centre.
cbuffer constant0 : register(b0) {
  float4 col0;
  float4 col1;
  float2 offset;
  float2 direction;
  float range;
  int type;
};

float smoothStep01(float t) { return t * t * (3 - 2 * t); }

// saturate(x / range) written out: a zero range is the hard step (x > 0 gives 1), never 0/0's NaN.
float ramp(float x) {
  if (range > 0) return saturate(x / range);
  return x > 0 ? 1.0 : 0.0;
}

float4 main(float4 position : SV_Position) : SV_Target {
  const float2 p = position.xy + offset;
  float k = 0;
  if (type == 0) {
    k = 1 - smoothStep01(ramp(dot(p, direction) + range * 0.5));
  } else if (type == 1) {
    k = smoothStep01(ramp(length(p)));
  } else if (type == 2) {
    const float d = abs(dot(p, direction)) + abs(dot(p, float2(-direction.y, direction.x)));
    k = 1 - smoothStep01(ramp(range - d));
  } else if (type == 3) {
    k = 1 - smoothStep01(ramp(range - abs(dot(p, direction))));
  }
  return col0 + k * (col1 - col0);
}
