#include "effects/objects/ModelLoad.h"

#include <vector>

#include "effect/ItemControlSetup.h"
#include "effect/MessageHost.h"
#include "effects/objects/AudioLoad.h"
#include "foundation/FileName.h"
#include "graphics/ModelBuffer.h"
#include "graphics/ModelLoaderObj.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

// The render context's side of drawing a model: each mesh goes through the object's output as a
// vertex list, with its texture from the VRAM cache, on a copy of the context that keeps the
// object's own view for the next mesh.
class ModelDraw final : public Media::ModelDrawContext {
 public:
  ModelDraw(const Render::RenderObject& context, Cache::CacheService& caches) : base_(context), caches_(caches) {}

  std::shared_ptr<Media::ResourceBuffer> getTexture(const std::wstring& path) override {
    std::shared_ptr<Media::ResourceBuffer> image = caches_.vram.getResource(path);
    if (image) textures_.push_back(image);
    return image;
  }

  void drawMesh(const std::shared_ptr<Media::VertexList>& list, Media::ResourceBuffer* image,
                Platform::Gpu::SamplerState* sampler, const std::array<float, 3>& scale, float alpha) override {
    if (!base_.view.target) return;
    std::shared_ptr<Media::ResourceBuffer> texture;
    for (const auto& t : textures_) {
      if (t.get() == image) texture = t;
    }
    Render::RenderObject mesh = base_;
    mesh.vertexList = list;
    if (sampler) mesh.view.sampler = sampler;
    mesh.view.zoomX *= scale[0];
    mesh.view.zoomY *= scale[1];
    mesh.view.zoomZ *= scale[2];
    mesh.view.alpha *= alpha;
    mesh.applyPartialFilter(*mesh.view.target, texture);
  }

  void finishModel() override { textures_.clear(); }

 private:
  const Render::RenderObject& base_;
  Cache::CacheService& caches_;
  std::vector<std::shared_ptr<Media::ResourceBuffer>> textures_;
};

// Whether an object of the group carries a filter that is on.
bool groupHasActiveFilter(const Render::RenderObject& context) {
  if (!context.groupList) return false;
  for (const auto& object : *context.groupList) {
    for (const auto& effect : object->effects) {
      if (effect->kind == EffectKind::Filter && !effect->disabled) return true;
    }
  }
  return false;
}

}  // namespace

ModelLoad::ModelLoad() : EffectBase(L"モデルファイル", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video) {}

std::shared_ptr<EffectBase> ModelLoad::create() const { return std::make_shared<ModelLoad>(); }

std::wstring ModelLoad::modelKey() const { return adjust.value ? L"*" + file.path : file.path; }

std::shared_ptr<Media::ResourceBuffer> ModelLoad::inputVideo(EffectContext& effectContext) {
  Render::RenderObject& context = effectContext.video();
  if (file.path.empty() || !cacheService) return nullptr;
  const std::shared_ptr<Media::ModelBuffer> model = cacheService->model.get(modelKey());
  if (!model) return nullptr;
  if (groupHasActiveFilter(context)) {
    // The filters act on the object's view (position, scale, turn, transparency) as they would
    // for a picture; the picture itself is thrown away, and so are the handles they would publish.
    Anchor::AnchorList* anchors = context.anchors;
    context.anchors = nullptr;
    auto probe = std::make_shared<Media::ResourceBuffer>(1, 1);
    const float clear[4] = {0, 0, 0, 0};
    probe->clear(clear);
    context.filterByGroup(std::move(probe));
    context.anchors = anchors;
  }
  ModelDraw draw(context, *cacheService);
  model->buildVertexLists(draw);
  context.fixedSize = true;
  context.applyPartialFilterAudio(0, 0);
  return nullptr;
}

void ModelLoad::preInputVideo(EffectContext&) {
  if (!file.path.empty() && cacheService) cacheService->model.preLoad(modelKey());
}

std::wstring ModelLoad::getDisplayName() {
  if (file.path.empty()) return EffectBase::getDisplayName();
  const size_t slash = file.path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? file.path : file.path.substr(slash + 1);
}

bool ModelLoad::acceptDropFile(const std::wstring& path) { return Media::isModelFile(path); }

void ModelLoad::setupItemControl(ItemControlSetup& setup) { attachFileHover(*this, file, setup); }

bool ModelLoad::onItemEvent(EffectItemEvent& event) {
  switch (event.kind) {
    case ItemEventKind::FileGiven: {
      std::wstring path = event.filePath;
      System::FileName::expandVariable(path);
      file.path = std::move(path);
      return true;
    }
    case ItemEventKind::FileHover: showToolTip(file.path); return true;
    default: return false;
  }
}

}  // namespace Effect
