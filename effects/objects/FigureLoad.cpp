/*
 * Supplies the input pictures of two effects: one draws a figure or an SVG file at a size worked
 * out from its items, the other copies the frame composed so far. For the figure, the index and
 * the path of one item decide the source together: a negative index means the path is used, any
 * other index names an entry of the figure list. The event handler keeps that pair usable, and the
 * render method reads it on another thread. Both inputs return null when there is nothing to draw.
 */
#include "effects/objects/FigureLoad.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectContext.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "graphics/FigureList.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/SvgDocument.h"
#include "project/Scene.h"
#include "render/RenderObject.h"

namespace Effect {

namespace {

// The GPU image factory makes GPU image buffers; anything else is no picture.
std::shared_ptr<Media::ResourceBuffer> asResourceBuffer(std::unique_ptr<Media::D2DImageTarget> image) {
  // The cast is tested while the unique_ptr still owns the image, so an image of another type is
  // destroyed on the early return. Ownership is released only once a shared_ptr can take it.
  auto* buffer = dynamic_cast<Media::ResourceBuffer*>(image.get());
  if (!buffer) return nullptr;
  image.release();
  return std::shared_ptr<Media::ResourceBuffer>(buffer);
}

}  // namespace

// ---- 図形 ----

FigureLoad::FigureLoad() : EffectBase(L"図形", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video) {
  figure.reportsEvents = true;
}

std::shared_ptr<EffectBase> FigureLoad::create() const { return std::make_shared<FigureLoad>(); }

// Size 200 with aspect 25 gives 150 x 200, and with aspect -25 gives 200 x 150. At 100 or -100 one
// side becomes 0, which inputVideo turns into no picture.
void FigureLoad::figureSize(float s, float a, float& width, float& height) {
  width = height = s;
  if (a > 0) {
    width = s * (100 - a) * 0.01f;
  } else if (a < 0) {
    height = s * (a + 100) * 0.01f;
  }
}

std::shared_ptr<Media::ResourceBuffer> FigureLoad::inputVideo(EffectContext& context) {
  float w = 0;
  float h = 0;
  figureSize(static_cast<float>(size.getValue(context)), static_cast<float>(aspect.getValue(context)), w, h);
  // Written as negated comparisons so that a NaN size is refused along with sizes below one pixel,
  // before the conversion to unsigned.
  if (!(w >= 1) || !(h >= 1)) return nullptr;
  // Rounded up so that a part of a pixel still gets its own column or row: 150.2 becomes 151.
  const auto width = static_cast<uint32_t>(std::ceil(w));
  const auto height = static_cast<uint32_t>(std::ceil(h));
  const std::array<float, 4> c = color.toFloat4(context);
  const System::ColorRGBA colour{c[0], c[1], c[2], c[3]};
  if (figure.index < 0) {
    if (figure.path.empty()) return nullptr;
    return asResourceBuffer(Media::SvgDocument::setSize(figure.path, width, height, colour, 0));
  }
  const Resource::FigureList* figures = Resource::FigureResource().figureList;
  if (!figures) return nullptr;
  Resource::FigureList::SceneSize scene;
  if (context.scene) {
    // A negative scene size would wrap to a huge unsigned number, so it is raised to 0 first.
    // Without a scene the defaults of SceneSize stay.
    scene.width = static_cast<uint32_t>(std::max(context.scene->width, 0));
    scene.height = static_cast<uint32_t>(std::max(context.scene->height, 0));
  }
  return asResourceBuffer(figures->createFigureImage(
      figure.index, scene, width, height, colour, static_cast<float>(lineWidth.getValue(context)), roundCorners.value));
}

std::wstring FigureLoad::getDisplayName() { return figure.getDisplayName(); }

bool FigureLoad::onItemEvent(EffectItemEvent& event) {
  if (event.kind == ItemEventKind::FileGiven) {
    // An empty path leaves the current figure alone, yet the event still counts as handled.
    if (!event.filePath.empty()) {
      figure.path = event.filePath;
      System::FileName::expandVariable(figure.path);
      figure.index = -1;
    }
    return true;
  }
  if (event.kind != ItemEventKind::Changed) return false;
  // A path that cannot be loaded is dropped and the selection goes back to figure 1, or to the
  // smallest listed value when the list has no name for 1.
  if (figure.index < 0 && !Media::SvgDocument::canLoadFile(figure.path)) {
    figure.path.clear();
    figure.index = figure.list->lookupName(1) ? 1 : figure.list->smallestValue();
    Dialog::postNotice(L"このファイルには対応していません");
    return false;
  }
  return true;
}

bool FigureLoad::acceptDropFile(const std::wstring& path) { return Media::SvgDocument::isSvgFile(path); }

// ---- フレームバッファ ----

FrameLoad::FrameLoad()
    : EffectBase(L"フレームバッファ", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video) {}

std::shared_ptr<EffectBase> FrameLoad::create() const { return std::make_shared<FrameLoad>(); }

std::shared_ptr<Media::ResourceBuffer> FrameLoad::inputVideo(EffectContext& context) {
  Media::RenderBuffer* target = context.video().view.target;
  if (!target || !target->texture) return nullptr;
  std::shared_ptr<Media::ResourceBuffer> copy = target->createResourceBuffer(keepAlpha.value);
  // The clear has to follow the copy, otherwise the returned picture would be empty too.
  if (clearFrame.value) {
    const float clear[4] = {0, 0, 0, 0};
    Media::Direct3DService::Get().context->clearRenderTargetView(target->createRenderTargetView(), clear);
  }
  return copy;
}

}  // namespace Effect
