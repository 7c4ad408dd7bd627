// Many copies of the shared quad of one picture in one draw, one instance each: the placement and
// projection rows (as drawConstant holds them), the half size and the opacity come with the
// instance, and the vertex id picks the corner in the order of the single quad's strip (top left,
// top right, bottom left, bottom right). The products are drawTextureVS's, so every copy covers
// the pixels and reads the texels its own draw would.
struct Instance {
  float4 row0 : ROW0;
  float4 row1 : ROW1;
  float4 row2 : ROW2;
  float4 row3 : ROW3;
  float4 quad : QUAD;  // half width, half height, opacity, unused
};

struct Output {
  float4 position : SV_Position;
  float2 uv : TEXCOORD;
  float4 color : COLOR;  // z: the opacity
};

Output main(Instance instance, uint id : SV_VertexID) {
  const bool right = (id & 1) != 0;
  const bool bottom = (id & 2) != 0;
  const float4 position = float4(right ? instance.quad.x : -instance.quad.x,
                                 bottom ? instance.quad.y : -instance.quad.y, 0, 1);
  Output output;
  output.position = float4(dot(position, instance.row0), dot(position, instance.row1), dot(position, instance.row2),
                           dot(position, instance.row3));
  output.uv = float2(right ? 1 : 0, bottom ? 1 : 0);
  output.color = float4(0, 0, instance.quad.z, 0);
  return output;
}
