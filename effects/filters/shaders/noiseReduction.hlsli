// The pull of one neighbour n on the pixel s, per colour channel: towards the neighbours that
// differ from it by less than 2 limit, weighted by a tent that peaks at limit and by the lower of
// the two alphas.
cbuffer constant0 : register(b0) {
  int range;
  float level;
  float limit;
};

float3 pullOf(float4 s, float4 n) {
  const float3 d = n.rgb - s.rgb;
  const float3 m = abs(d);
  float3 w = max(m - max(2 * (m - limit), 0), 0);
  w = min(w, min(s.a, n.a));
  return d >= 0 ? w : -w;
}
