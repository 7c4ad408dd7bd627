// Integer texel reads shared by the built-in pixel shaders.

// The texel at an integer position of mip 0; (0, 0, 0, 0) outside the texture, on every device
// (out-of-range reads are not defined alike everywhere). The load is made either way and its
// value dropped outside: a branch around it costs a CPU device the masked load and the mask's upkeep
// at every call, which in a loop of taps is a good part of the pass.
float4 loadTexel(Texture2D source, int2 position) {
  uint width, height;
  source.GetDimensions(width, height);
  const float4 texel = source.Load(int3(position, 0));
  return any(position < 0) || position.x >= int(width) || position.y >= int(height) ? float4(0, 0, 0, 0) : texel;
}

// The texel nearest to position inside the texture.
float4 loadTexelClamped(Texture2D source, int2 position) {
  uint width, height;
  source.GetDimensions(width, height);
  return source.Load(int3(clamp(position, int2(0, 0), int2(width, height) - 1), 0));
}
