#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuObjects.h"

namespace Media {

class ResourceBuffer;
class VertexList;

// What drawing a model asks of the object's render context. The render object implements it; this
// layer sits below the renderer.
class ModelDrawContext {
 public:
  virtual ~ModelDrawContext() = default;
  // The GPU image of a texture file from the VRAM cache; null when it does not load.
  virtual std::shared_ptr<ResourceBuffer> getTexture(const std::wstring& path) = 0;
  // Draws one mesh through the object's output: puts the list (and the image, when there is one)
  // into the context, sets its sampler, multiplies its scale by scale and its alpha by alpha, runs
  // the object's drawing, and restores the scale, alpha and sampler.
  virtual void drawMesh(const std::shared_ptr<VertexList>& list, ResourceBuffer* image,
                        Platform::Gpu::SamplerState* sampler, const std::array<float, 3>& scale, float alpha) = 0;
  // After the last mesh: the context lets go of the model's list and image.
  virtual void finishModel() = 0;
};

// A loaded 3D model: one mesh per group of faces, in file order. Shared by std::shared_ptr; not
// changed once loaded, so any thread may read it.
class ModelBuffer {
 public:
  // Position; texture coordinate; normal. The file's y is negated (y points down).
  struct Vertex {
    float x, y, z;
    float u, v;
    float nx, ny, nz;
  };
  static_assert(sizeof(Vertex) == 32);

  struct Mesh {
    std::vector<Vertex> vertices;                        // three per triangle
    std::wstring texturePath;                            // the diffuse texture file; empty when there is none
    std::array<float, 4> color{0.5f, 0.5f, 0.5f, 1.0f};  // Kd and the material's alpha
    std::array<float, 3> scale{100, 100, 100};           // model units to pixels
    Platform::Gpu::SamplerState* sampler = nullptr;      // not owned: the wrapping linear sampler
  };

  // Draws the meshes in order: textured meshes whose image loads as lit textured triangles, the
  // others as triangles of their diffuse colour. Empty meshes are not drawn.
  void buildVertexLists(ModelDrawContext& context) const;

  std::vector<Mesh> meshes;
};

}  // namespace Media
