/*
 * Loads model files through the store's worker and puts each with its cost in vertex bytes.
 */
#include "render/cache/ModelCache.h"

#include "graphics/ModelLoaderObj.h"

namespace Cache {

ModelCache::ModelCache() = default;

uint64_t ModelCache::modelCost(const Media::ModelBuffer& model) {
  uint64_t cost = 0;
  for (const Media::ModelBuffer::Mesh& mesh : model.meshes) {
    // Rounded down to 32 bytes for each mesh, not for the sum: two meshes of 100 bytes cost 192.
    cost += static_cast<uint64_t>(mesh.vertices.size() * sizeof(Media::ModelBuffer::Vertex)) & ~uint64_t{31};
  }
  return cost;
}

ModelCache::Model ModelCache::get(const std::wstring& source) {
  ModelCacheKey key{source, 0};
  return store_.get(key, [this, key] { loadModel(key); });
}

void ModelCache::preLoad(const std::wstring& source) {
  ModelCacheKey key{source, 0};
  store_.pushLoadTask(key, [this, key] { loadModel(key); });
}

void ModelCache::loadModel(const ModelCacheKey& key) {
  const bool mirrored = isSceneSource(key.source);
  // The star is a mark, not part of the file name: "*a.obj" loads a.obj mirrored.
  const std::wstring path = mirrored ? key.source.substr(1) : key.source;
  Model model = Media::loadModelFile(path, mirrored);
  if (!model) return;
  const uint64_t cost = modelCost(*model);
  store_.put(key, std::move(model), cost);
}

}  // namespace Cache
