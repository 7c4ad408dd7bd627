// The object blend modes: a premultiplied source s combined with the destination d at opacity k.
// Modes 0 to 12 are the modes offered for objects; 20 to 23 are whole-pixel forms the 3D drawing
// uses with blending off; any other value draws as mode 0.

float3 toYCbCr(float3 c) {
  return float3(dot(c, float3(0.299, 0.587, 0.114)), dot(c, float3(-0.169, -0.331, 0.5)),
                dot(c, float3(0.5, -0.419, -0.081)));
}

float3 fromYCbCr(float3 ycc) {
  return float3(ycc.x + 1.402 * ycc.z, ycc.x - 0.344 * ycc.y - 0.714 * ycc.z, ycc.x + 1.772 * ycc.y);
}

// t brought to alpha a: its colour divided by its own alpha, then scaled. A t without positive
// alpha has no colour to keep and gives 0 (never the NaN of a division by 0).
float4 rescaleAlpha(float4 t, float a) {
  return t.a > 0 ? t / t.a * a : float4(0, 0, 0, 0);
}

float4 blendPixel(int mode, float4 s, float4 d, float k) {
  float3 u;
  switch (mode) {
    case 1: u = d.rgb * s.a + s.rgb; break;
    case 2: u = d.rgb * s.a - s.rgb; break;
    case 3: u = d.rgb * s.rgb; break;
    case 4: u = d.rgb * (s.a - s.rgb) + s.rgb; break;
    case 5: u = d.rgb < 0.5 ? 2 * d.rgb * s.rgb : 2 * (d.rgb * (s.a - s.rgb) + s.rgb) - s.a; break;
    case 6: u = max(s.rgb, s.a * d.rgb); break;
    case 7: u = min(s.rgb, s.a * d.rgb); break;
    case 8: u = fromYCbCr(float3(toYCbCr(s.rgb).x, toYCbCr(s.a * d.rgb).yz)); break;
    case 9: u = fromYCbCr(float3(toYCbCr(s.a * d.rgb).x, toYCbCr(s.rgb).yz)); break;
    case 10: u = min(s.a, max(d.rgb * s.a + s.rgb - s.a, 0)); break;
    case 11: u = min(s.a, max(d.rgb * s.a + 2 * s.rgb - s.a, 0)); break;
    case 12: u = abs(d.rgb * s.a - s.rgb); break;
    case 20: return rescaleAlpha(s * k + d, min(s.a * k + d.a, 1));
    case 21: return rescaleAlpha(s * k + d * (1 - s.a * k), min(s.a * k + d.a, 1));
    case 22: return rescaleAlpha(s * k + d, max(d.a, s.a * k));
    case 23: return d.a > 0 ? d / d.a * max(d.a - s.a * k, 0) : d;
    default: u = s.rgb; break;
  }
  return float4(u, s.a) * k;
}
