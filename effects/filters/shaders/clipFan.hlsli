// The soft fan masks: the fan between the start and end directions is cleared, the rest kept.
cbuffer constant0 : register(b0) {
  float2 offset;
  float2 directionS;
  float2 directionE;
  float2 directionL;
  float range;  // half the soft edge
  float limit;  // how far the point of the fan is rounded
};

float smoothRamp(float t) { return t * t * (3 - 2 * t); }

struct FanDistances {
  float s, e, l;
};

FanDistances fanDistances(float4 position) {
  const float2 p = position.xy + offset;
  FanDistances d;
  d.s = dot(p, directionS);
  d.e = dot(p, directionE);
  d.l = dot(p, directionL);
  return d;
}
