/*
 * Turns what a mask or media item points to into a GPU image: a figure drawn on demand, a
 * temporary image of the running render, a frame of another scene, or a file. Scene frames and
 * files come through the cache service and give null without it; figures and temporary images do
 * not need it. Each get method has a request counterpart that asks the caches for the picture
 * beforehand. The two must choose the source, name and time alike, or the preloaded entry is not
 * the one read later.
 */
#include "render/ReferenceImages.h"

#include <algorithm>
#include <string>

#include "effect/EffectContext.h"
#include "effect/EffectItemReference.h"
#include "foundation/Text.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "render/cache/CacheKeys.h"

namespace Render {

namespace {

// An empty path is not temporary, so callers can go on to test the item's scene.
bool isTemporaryName(const std::wstring& path) { return !path.empty() && path[0] == L'*'; }

// A copy of the render's temporary image of that name ("*name"); none outside a video render.
std::unique_ptr<Media::ResourceBuffer> temporaryImage(const Effect::EffectContext& context, const std::wstring& path) {
  if (context.renderKind != Effect::EffectContext::RenderKind::Video) return nullptr;
  ResourceCache* cache = const_cast<Effect::EffectContext&>(context).video().resourceCache;
  if (!cache) return nullptr;
  // The cache knows the image without its star: "*abc" is looked up as "abc". The caller gets a
  // clone, so work on the result does not touch the render's own image.
  const std::shared_ptr<Media::ResourceBuffer> found = cache->find(System::toNarrow(path.substr(1)));
  return found ? found->clone() : nullptr;
}

// The figure filled white at the asked size (a figure that fills the frame takes the scene's
// size); none without the registry's figure list or for an index outside it.
std::shared_ptr<Media::ResourceBuffer> figureImage(int32_t figure, const Effect::EffectContext& context, int32_t width,
                                                   int32_t height) {
  const Resource::FigureList* figures = Resource::FigureResource().figureList;
  if (!figures || width < 0 || height < 0) return nullptr;
  Resource::FigureList::SceneSize scene;
  if (context.scene) {
    // A negative scene size becomes 0 before the cast; otherwise -1 would turn into a huge
    // unsigned size.
    scene.width = static_cast<uint32_t>(std::max(context.scene->width, 0));
    scene.height = static_cast<uint32_t>(std::max(context.scene->height, 0));
  }
  std::unique_ptr<Media::D2DImageTarget> image = figures->createFigureImage(
      figure, scene, static_cast<uint32_t>(width), static_cast<uint32_t>(height), {1, 1, 1, 1}, 65536.0f, false);
  // The GPU image factory makes GPU image buffers.
  auto* buffer = dynamic_cast<Media::ResourceBuffer*>(image.get());
  // On a failed cast the unique_ptr still owns the image and frees it. Past this check, release
  // gives up that ownership so that the shared_ptr is the sole owner.
  if (!buffer) return nullptr;
  image.release();
  return std::shared_ptr<Media::ResourceBuffer>(buffer);
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> ReferenceImages::getMaskImage(const Effect::EffectItemMaskSelect& item,
                                                                     const Effect::EffectContext& context,
                                                                     int32_t width, int32_t height) {
  // A scene takes precedence over a figure: with figure 2 and scene 3 this is skipped and the
  // frame of scene 3 is used. The asked width and height matter for figures only; the other
  // sources keep their own size.
  if (item.figure >= 0 && item.scene < 0) return figureImage(item.figure, context, width, height);
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (item.scene >= 0) {
    if (item.scene == 0 || !caches) return nullptr;  // the root scene cannot be its own mask
    return Cache::makeResourceBuffer(
        caches->image.getFrame(Cache::makeSceneSourceName(item.scene), 0, item.getSceneTime(context)),
        Media::YUVParameters{});
  }
  if (item.figure >= 0 || item.path.empty()) return nullptr;
  if (isTemporaryName(item.path)) return temporaryImage(context, item.path);
  if (!caches) return nullptr;
  return Cache::makeResourceBuffer(caches->image.getImage(item.path), Media::YUVParameters{});
}

// Figures and temporary images are passed over because getMaskImage does not take them from the
// caches. Scene 0 matches neither branch, just as getMaskImage returns null for it.
void ReferenceImages::requestMaskImage(const Effect::EffectItemMaskSelect& item, const Effect::EffectContext& context) {
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (!caches) return;
  if (item.scene > 0) {
    caches->image.preLoadFrame(Cache::makeSceneSourceName(item.scene), 0, item.getSceneTime(context));
  } else if (item.scene < 0 && item.figure < 0 && !item.path.empty() && !isTemporaryName(item.path)) {
    caches->image.preLoad(item.path);
  }
}

std::shared_ptr<Media::ResourceBuffer> ReferenceImages::getMediaImage(const Effect::EffectItemMediaFile& item,
                                                                      const Effect::EffectContext& context, bool loop) {
  Cache::CacheService* caches = Cache::CacheService::instance();
  const double time = item.getSourceTime(context, loop);
  // Here the path wins over the scene, the reverse of the order for masks.
  if (!item.path.empty()) {
    if (isTemporaryName(item.path)) return temporaryImage(context, item.path);
    if (!caches) return nullptr;
    // A still picture is taken from the VRAM cache by path alone. For a file of several frames,
    // the frame at the computed time comes from the image cache and a new resource is made from it
    // on each call.
    if (item.frameCount <= 1) return caches->vram.getResource(item.path);
    const auto frame = caches->image.getFrame(item.path, 0, time);
    return frame ? Cache::VramCache::createResource(*frame) : nullptr;
  }
  if (item.scene <= 0 || !caches) return nullptr;  // none, or the root scene
  const auto frame = caches->image.getFrame(Cache::makeSceneSourceName(item.scene), 0, time);
  return frame ? Cache::VramCache::createResource(*frame) : nullptr;
}

void ReferenceImages::requestMediaImage(const Effect::EffectItemMediaFile& item, const Effect::EffectContext& context,
                                        bool loop) {
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (!caches || isTemporaryName(item.path)) return;
  const double time = item.getSourceTime(context, loop);
  if (!item.path.empty()) {
    // Has to split at the same frame count as getMediaImage: a still preloaded into the image
    // cache would not be in the VRAM cache, where it is looked for.
    if (item.frameCount <= 1) {
      caches->vram.preLoad(item.path);
    } else {
      caches->image.preLoadFrame(item.path, 0, time);
    }
  } else if (item.scene > 0) {
    caches->image.preLoadFrame(Cache::makeSceneSourceName(item.scene), 0, time);
  }
}

}  // namespace Render
