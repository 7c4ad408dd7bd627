/*
 * Converts each mesh into a new vertex list and hands it to the draw context before starting the
 * next. Whether the context returns an image decides between the textured and the coloured vertex
 * layout. finishModel follows the loop even when no mesh was drawn.
 */
#include "graphics/ModelBuffer.h"

#include "graphics/VertexList.h"

namespace Media {

void ModelBuffer::buildVertexLists(ModelDrawContext& context) const {
  for (const Mesh& mesh : meshes) {
    std::shared_ptr<ResourceBuffer> image;
    if (!mesh.texturePath.empty()) image = context.getTexture(mesh.texturePath);
    std::shared_ptr<VertexList> list;
    if (image) {
      auto textured = std::make_shared<VertexListTrianglePosUvNorm>();
      textured->vertices.reserve(mesh.vertices.size());
      for (const Vertex& v : mesh.vertices) {
        // The list wants the normal before the texture coordinate, the reverse of Vertex, so a
        // whole-struct copy would mix them up.
        textured->vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, 1, 0});
      }
      list = std::move(textured);
    } else {
      auto coloured = std::make_shared<VertexListTrianglePosColorNorm>();
      coloured->vertices.reserve(mesh.vertices.size());
      const auto& c = mesh.color;
      for (const Vertex& v : mesh.vertices) {
        coloured->vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, c[0], c[1], c[2], c[3]});
      }
      list = std::move(coloured);
    }
    if (!list->isEmpty()) context.drawMesh(list, image.get(), mesh.sampler, mesh.scale, mesh.color[3]);
  }
  context.finishModel();
}

}  // namespace Media
