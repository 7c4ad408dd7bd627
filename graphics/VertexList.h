#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Matrix4.h"
#include "graphics/VertexBufferCommon.h"

namespace Media {

// Geometry collected on the CPU before it is drawn: quads (four vertices in order around the quad)
// or triangles of one vertex record. A list knows the shader pair that draws it in each of the four
// modes (flat, with depth, with depth and normals, into a shadow map) and turns its primitives into
// a vertex buffer for one draw. A list of exactly one quad goes through the shader list's shared
// strip buffers, which are only updated; any other list builds a buffer for its draw.
// Lists are built and drawn on the render threads, one drawing at a time; they are always made by
// std::make_shared.
class VertexList {
 public:
  virtual ~VertexList();

  // The primitives with 28-byte vertices (normals dropped) through the pipeline bound before.
  virtual void draw() = 0;
  // The primitives with 40-byte vertices; lists without normals give each face its own.
  virtual void drawWithNormals() = 0;
  // The binders set the vertex and pixel shader of a mode through the service's bound-state cache
  // and nothing else; the caller binds textures, constants, states and targets.
  virtual void bindFlatPipeline() = 0;
  // The flat pipeline for the normal blend mode only (the source times its opacity).
  virtual void bindFlatNormalPipeline() = 0;
  // The normal-mode pipeline for a draw in which every pixel covers less than a texel, so the
  // texture fetch needs no supersampling (coloured lists bind their normal pair).
  virtual void bindFlatSinglePipeline() = 0;
  virtual void bindDepthPipeline() = 0;
  // Its vertex shaders read normals: draw with drawWithNormals().
  virtual void bindLitPipeline() = 0;
  virtual void bindShadowPipeline() = 0;
  virtual std::shared_ptr<VertexList> createEmpty() const = 0;
  virtual bool isEmpty() const = 0;
  // Appends the vertices of another list of the same record, positions (and normals) transformed by
  // matrix, alphas multiplied by alphaFactor; another record type or an empty list adds nothing.
  virtual void appendTransformed(const VertexList& other, const System::Matrix4& matrix, float alphaFactor) = 0;
};

template <typename Vertex>
class VertexListTemplate : public VertexList {
 public:
  void bindFlatPipeline() override;
  void bindFlatNormalPipeline() override;
  void bindFlatSinglePipeline() override;
  void bindDepthPipeline() override;
  void bindLitPipeline() override;
  void bindShadowPipeline() override;
  bool isEmpty() const override { return vertices.empty(); }
  void appendTransformed(const VertexList& other, const System::Matrix4& matrix, float alphaFactor) override;

  std::vector<Vertex> vertices;
};

template <typename Vertex>
class VertexListQuadTemplate : public VertexListTemplate<Vertex> {
 public:
  void draw() override;
  void drawWithNormals() override;
};

template <typename Vertex>
class VertexListTriangleTemplate : public VertexListTemplate<Vertex> {
 public:
  void draw() override;
  void drawWithNormals() override;
};

extern template class VertexListTemplate<XYZ_UV>;
extern template class VertexListTemplate<XYZ_COL>;
extern template class VertexListTemplate<XYZ_UV_NORM>;
extern template class VertexListTemplate<XYZ_COL_NORM>;
extern template class VertexListQuadTemplate<XYZ_UV>;
extern template class VertexListQuadTemplate<XYZ_COL>;
extern template class VertexListQuadTemplate<XYZ_UV_NORM>;
extern template class VertexListQuadTemplate<XYZ_COL_NORM>;
extern template class VertexListTriangleTemplate<XYZ_UV>;
extern template class VertexListTriangleTemplate<XYZ_COL>;
extern template class VertexListTriangleTemplate<XYZ_UV_NORM>;
extern template class VertexListTriangleTemplate<XYZ_COL_NORM>;

// A concrete list whose empty copy is of its own class.
template <typename Self, typename Base>
class VertexListOf : public Base {
 public:
  std::shared_ptr<VertexList> createEmpty() const override { return std::make_shared<Self>(); }
};

class VertexListQuadPosUv : public VertexListOf<VertexListQuadPosUv, VertexListQuadTemplate<XYZ_UV>> {
 public:
  // Refills the process-wide quad list with a width x height rectangle centred on the origin,
  // texture (0, 0) at its top left, and returns it.
  static std::shared_ptr<VertexListQuadPosUv> setSharedQuad(uint32_t width, uint32_t height);
};
// The class of the process-wide quad list; its empty copies are plain VertexListQuadPosUv lists.
class VertexListQuadPosUvCommon final : public VertexListQuadPosUv {};
class VertexListQuadPosColor final : public VertexListOf<VertexListQuadPosColor, VertexListQuadTemplate<XYZ_COL>> {};
class VertexListQuadPosUvNorm final
    : public VertexListOf<VertexListQuadPosUvNorm, VertexListQuadTemplate<XYZ_UV_NORM>> {};
class VertexListQuadPosColorNorm final
    : public VertexListOf<VertexListQuadPosColorNorm, VertexListQuadTemplate<XYZ_COL_NORM>> {};
class VertexListTrianglePosUv final : public VertexListOf<VertexListTrianglePosUv, VertexListTriangleTemplate<XYZ_UV>> {
};
class VertexListTrianglePosColor final
    : public VertexListOf<VertexListTrianglePosColor, VertexListTriangleTemplate<XYZ_COL>> {};
class VertexListTrianglePosUvNorm final
    : public VertexListOf<VertexListTrianglePosUvNorm, VertexListTriangleTemplate<XYZ_UV_NORM>> {};
class VertexListTrianglePosColorNorm final
    : public VertexListOf<VertexListTrianglePosColorNorm, VertexListTriangleTemplate<XYZ_COL_NORM>> {};

}  // namespace Media
