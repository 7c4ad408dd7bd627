// The lattice of each octave's value noise already interpolated along its third coordinate, which
// is constant over a frame: texel (i, 256 octave + j) holds the cells (i, j), (i + 1, j),
// (i, j + 1) and (i + 1, j + 1) of that octave's plane, so that the noise pass loads one texel
// where it would load eight. Lattice cells wrap with a mask of 255.
#include "noise.hlsli"
Texture2D<float> table : register(t0);

float lattice(int i, int j, int k) { return table.Load(int3((i + 79 * k) & 255, (j + 79 * k) & 255, 0)); }

float planeAt(int i, int j, int k, float w) { return lerp(lattice(i, j, k), lattice(i, j, k + 1), w); }

float4 main(float4 position : SV_Position) : SV_Target {
  const int i = int(position.x);
  const int j = int(position.y) & 255;
  const float z = depthOf(int(position.y) >> 8);
  const float cell = floor(z);
  const int k = int(cell);
  const float w = weightOf(z - cell);
  return float4(planeAt(i, j, k, w), planeAt(i + 1, j, k, w), planeAt(i, j + 1, k, w), planeAt(i + 1, j + 1, k, w));
}
