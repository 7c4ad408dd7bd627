// The sound display's shared constant and data row: one float per column (samples or band values),
// read with integer loads that give 0 outside the row.
cbuffer constant0 : register(b0) {
  float4 color;
  int2 size;  // picture width and height
  int2 res;   // columns and rows of the cell grid
  float2 pad; // half the lit part of a cell
  float vol;
  float unused;
};

Texture2D<float> values : register(t0);

float valueAt(int i) {
  uint w, h;
  values.GetDimensions(w, h);
  if (i < 0 || i >= (int)w) return 0;
  return values.Load(int3(i, 0, 0));
}

// Whether the point of the grid lies in the gap around its cell's lit part.
bool inGap(float2 g) {
  float2 f = frac(g);
  return abs(f.x - 0.5) > pad.x || abs(f.y - 0.5) > pad.y;
}
