#pragma once

namespace Media {

// The common base of pixel and compute shaders, so that a script's shaders of both kinds can live
// in one map from name to shader.
class ShaderBase {
 public:
  virtual ~ShaderBase() = default;
};

}  // namespace Media
