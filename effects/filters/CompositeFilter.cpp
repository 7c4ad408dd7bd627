/*
 * Draws two picture filters on the GPU: one puts the picture and a surrounding frame on a new
 * canvas, the other blends a second image straight into the picture it was given. In both,
 * filterVideo turns the item values into shader constants, uploads them and then draws, so a
 * constant has to be set before the upload. preInputVideo requests the media item with the same
 * arguments that filterVideo later gives getImage, so the two calls have to change together.
 */
#include "effects/filters/CompositeFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/filters/FilterItems.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "effects/filters/SizeLimit.h"
#include "foundation/FileName.h"

namespace Effect {

namespace {

constexpr size_t kSamplerBorder = 0;
constexpr size_t kSamplerWrap = 2;

// The blend state of each composite mode: over, behind, the source inside the object's shape,
// luminance as alpha, luminance multiplied into every channel.
constexpr size_t kModeBlends[] = {0, 1, 15, 10, 8};

// The list is built on the first call and shared by later ones. Its order is a contract: the
// chosen index also picks the entry of kModeBlends and goes to the shader as its type.
std::shared_ptr<const EffectItemSelect::SharedList> compositeModes() {
  static const auto list = Filter::choiceList({L"前方から合成", L"後方から合成", L"色情報を上書き",
                                               L"輝度をアルファ値として上書き", L"輝度をアルファ値として乗算"});
  return list;
}

}  // namespace

FrameLineResource::FrameLineResource() {
  FilterShaders::load(solid, "frameLineSolid");
  FilterShaders::load(pattern, "frameLinePattern");
  Filter::createConstant(constant);
}

FrameLineFilter::FrameLineFilter() : ResourceFilter(L"枠線") { label = L"装飾"; }

std::shared_ptr<Media::ResourceBuffer> FrameLineFilter::filterVideo(EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t s = Filter::roundedValue(size, context);
  const int32_t gx = Filter::roundedValue(x, context);
  const int32_t gy = Filter::roundedValue(y, context);
  const int32_t w = static_cast<int32_t>(picture->width);
  const int32_t h = static_cast<int32_t>(picture->height);
  const int32_t outW = w + 2 * s + 2 * gx;
  const int32_t outH = h + 2 * s + 2 * gy;
  // x and y may be negative and shrink the canvas: a picture 100 wide with size 10 and x -60 gives
  // 100 + 20 - 120 = 0, and no picture is returned.
  if (outW < 1 || outH < 1) return nullptr;
  // The frame is laid out at its whole size; a canvas cut at the limit keeps the middle of it.
  const Filter::GrownSize grown = Filter::growWithinLimit(context, *this, picture->width, picture->height,
                                                          static_cast<uint64_t>(outW), static_cast<uint64_t>(outH));
  const auto canvasW = static_cast<int32_t>(grown.width);
  const auto canvasH = static_cast<int32_t>(grown.height);
  auto output = Filter::newImage(grown.width, grown.height);
  FrameLineResource& r = resource();
  // The item's own colour: a colour override of the render does not reach the frame.
  r.constant.set(0, color.red / 255.0f);
  r.constant.set(4, color.green / 255.0f);
  r.constant.set(8, color.blue / 255.0f);
  r.constant.set(12, 1.0f);
  r.constant.set(16, static_cast<float>(canvasW) / 2);
  r.constant.set(20, static_cast<float>(canvasH) / 2);
  // Offset from canvas to picture coordinates. A picture 100 wide with size 10 and x 5 on an uncut
  // canvas of 130 gives -15, so canvas pixel 15 is the picture's first column.
  r.constant.set(24, static_cast<float>(w - canvasW) / 2);
  r.constant.set(28, static_cast<float>(h - canvasH) / 2);
  // The half extents come from the picture, gap and size, not from the canvas, so cutting the
  // canvas does not shrink the frame. In the same example this is 50.5 + 15 = 65.5, half a pixel
  // beyond the canvas half of 65.
  r.constant.set(32, static_cast<float>(w + 1) / 2 + static_cast<float>(gx + s));
  r.constant.set(36, static_cast<float>(h + 1) / 2 + static_cast<float>(gy + s));
  // The radius is held to half the shorter side of the whole frame, rounded down: 130 x 81 allows
  // at most 40.
  r.constant.set(40,
                 static_cast<float>(std::min(outH / 2, std::min(outW / 2, Filter::roundedValue(roundness, context)))));
  r.constant.set(44, static_cast<float>(s));
  r.constant.upload();
  std::shared_ptr<Media::ResourceBuffer> fill;
  // A chosen source can still yield no image; fill then stays null and the frame is drawn in the
  // solid colour.
  if (Filter::hasMediaSource(pattern)) fill = pattern.getImage(context, true);
  if (fill) {
    // The two-texture draw takes no constant buffer argument, so the buffer has to be bound
    // beforehand.
    Filter::bindConstant(r.constant.buffer.get());
    r.pattern.drawResourceFromTwo(*output, *picture, *fill, nullptr);
  } else {
    r.solid.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  }
  return output;
}

void FrameLineFilter::preInputVideo(EffectContext& context) { pattern.requestImage(context, true); }

bool FrameLineFilter::acceptDropFile(const std::wstring& path) { return Filter::acceptMediaFile(pattern, path); }

bool FrameLineFilter::isReferenceScene(const Edit::Scene& scene) { return Filter::isItemScene(pattern.scene, scene); }

int32_t FrameLineFilter::getReferenceScene() { return pattern.scene; }

bool FrameLineFilter::getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) {
  // The false says that the scene is not stretched over the object's length; this filter has no
  // item for that.
  return Filter::referenceSceneTime(false, scene, frame, time);
}

ImageCompositeResource::ImageCompositeResource() {
  FilterShaders::load(composite, "imageComposite");
  Filter::createConstant(constant);
}

ImageComposite::ImageComposite() : ResourceFilter(L"画像合成"), mode(items, L"合成モード", 2, compositeModes()) {
  filterObject = true;
  label = L"加工";
  coordinates = &position;
}

std::shared_ptr<Media::ResourceBuffer> ImageComposite::filterVideo(EffectContext& context,
                                                                   std::shared_ptr<Media::ResourceBuffer> picture) {
  const double k = zoom.getValue(context) * 0.01;
  // Leaving at zoom 0 also protects the divisions by k below.
  if (k == 0 || !Filter::hasMediaSource(image)) return picture;
  std::shared_ptr<Media::ResourceBuffer> source = image.getImage(context, loop.value);
  if (!source) return picture;
  const double iw = source->width, ih = source->height;
  const double w = picture->width, h = picture->height;
  ImageCompositeResource& r = resource();
  r.constant.set(0, static_cast<float>(1 / k));
  r.constant.set(4, static_cast<float>(1 / k));
  // Maps a picture pixel p to source pixel p / k + offset, so that the source's middle lands on
  // the picture's middle moved by x. With a source 200 wide, a picture 400 wide, zoom 50 and x 20,
  // the offset is 100 - 220 * 2 = -340, and pixel 220 reads source pixel 100.
  r.constant.set(8, static_cast<float>(iw / 2 - (w / 2 + x.getValue(context)) / k));
  r.constant.set(12, static_cast<float>(ih / 2 - (h / 2 + y.getValue(context)) / k));
  r.constant.set(16, std::clamp(mode.value, 0, 4));
  r.constant.upload();
  Filter::bindSampler(tile.value ? kSamplerWrap : kSamplerBorder);
  // The same clamp as for the shader's type keeps both in step and the index inside the table.
  Platform::Gpu::BlendState* blend =
      (*Media::BuiltinShaders::get().blends)[kModeBlends[std::clamp(mode.value, 0, 4)]].createResource();
  // The picture is both the target and the result, so its former content is what the blend state
  // combines with.
  r.composite.drawResourceFromResource(*picture, *source, r.constant.buffer.get(), blend);
  return picture;
}

void ImageComposite::preInputVideo(EffectContext& context) { image.requestImage(context, loop.value); }

bool ImageComposite::acceptDropFile(const std::wstring& path) { return Filter::acceptMediaFile(image, path); }

bool ImageComposite::isReferenceScene(const Edit::Scene& scene) { return Filter::isItemScene(image.scene, scene); }

int32_t ImageComposite::getReferenceScene() { return image.scene; }

bool ImageComposite::getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) {
  return Filter::referenceSceneTime(false, scene, frame, time);
}

void ImageComposite::updateItemState() {
  const std::wstring filter = Filter::imageFileFilter();
  // Looped playback applies to a scene, index 0 included, or to a file that matches no image
  // filter, such as a video. A still image or an empty path disables it.
  loop.disabled = !(image.scene >= 0 ||
                    (!image.path.empty() && System::FileName::findFilterIndex(filter.c_str(), image.path) == 0));
}

bool ImageComposite::onItemEvent(EffectItemEvent& event) {
  if (event.kind != ItemEventKind::Changed) return false;
  Filter::setRefreshFlags(event);
  return true;
}

}  // namespace Effect
