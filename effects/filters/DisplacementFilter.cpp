#include "effects/filters/DisplacementFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectService.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterItems.h"
#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"
#include "foundation/FileName.h"

namespace Effect {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr size_t kSamplerBorder = 0;

std::shared_ptr<const EffectItemSelect::SharedList> methods() {
  static const auto list = Filter::choiceList({L"移動変形", L"拡大変形", L"回転変形"});
  return list;
}

// The scale deformation's factor along one axis.
double scaleLength(double s) { return s > 0 ? 2 / (s + 1) - 2 : -2 * s; }

}  // namespace

DisplacementResource::DisplacementResource() {
  FilterShaders::load(move, "displacementMove");
  FilterShaders::load(rotate, "displacementRotate");
  Filter::createConstant(constant);
}

DisplacementFilter::DisplacementFilter()
    : ResourceFilter(L"ディスプレイスメントマップ"), method(items, L"変形方法", 0, methods()) {
  filterObject = true;
  label = L"変形";
  coordinates = &position;
  map.fitToObject = &fitScene;
}

std::shared_ptr<Media::ResourceBuffer> DisplacementFilter::filterVideo(EffectContext& context,
                                                                       std::shared_ptr<Media::ResourceBuffer> picture) {
  const int32_t mode = std::clamp(method.value, 0, 2);
  const double theta = rotation.getValue(context) * kPi / 180;
  const int32_t side = Filter::roundedValue(size, context);
  const double g = aspect.getValue(context) * 0.01;
  if (side <= 0 || (!fitSize.value && (g <= -1 || g >= 1))) return picture;
  std::shared_ptr<Media::ResourceBuffer> mapImage = map.getImage(context, side, side);
  if (!mapImage) return picture;
  const double mapScale = side / static_cast<double>(std::max(mapImage->width, mapImage->height));
  const int32_t softness = Filter::roundedValue(blur, context);
  if (softness > 0) {
    mapImage = EffectService::get().getDefaultEffect<BokashiFilter>().blur(std::move(mapImage), softness, 0, 0);
  }
  const double w = picture->width, h = picture->height;
  double e = w, f = h;
  if (!fitSize.value) {
    e = mapImage->width * mapScale;
    f = mapImage->height * mapScale;
    if (g > 0) e *= 1 - g;
    if (g < 0) f *= 1 + g;
  }
  double lenX = 0, lenY = 0;
  if (mode == 0) {
    lenX = 2 * moveX.getValue(context);
    lenY = 2 * moveY.getValue(context);
  } else if (mode == 1) {
    const double v = scale.getValue(context) * 0.01;
    const double q = scaleAspect.getValue(context) * 0.01;
    lenX = scaleLength(q > 0 ? v * (1 - q) : v);
    lenY = scaleLength(q < 0 ? v * (q + 1) : v);
  } else {
    lenX = turn.getValue(context) * 0.01 * -12.566370614359172;
  }
  DisplacementResource& r = resource();
  r.constant.set(0, static_cast<float>(-w / 2 - x.getValue(context)));
  r.constant.set(4, static_cast<float>(-h / 2 - y.getValue(context)));
  r.constant.set(8, static_cast<float>(lenX));
  r.constant.set(12, static_cast<float>(lenY));
  r.constant.set(16, static_cast<float>(1 / e));
  r.constant.set(20, static_cast<float>(1 / f));
  r.constant.set(24, static_cast<float>(std::sin(theta)));
  r.constant.set(28, static_cast<float>(std::cos(theta)));
  r.constant.set(32, mode);
  r.constant.upload();
  auto output = Filter::newImage(picture->width, picture->height);
  Filter::bindConstant(r.constant.buffer.get());
  Filter::bindSampler(kSamplerBorder);
  (mode == 2 ? r.rotate : r.move).drawResourceFromTwo(*output, *picture, *mapImage, nullptr);
  return output;
}

void DisplacementFilter::preInputVideo(EffectContext& context) { map.requestImage(context); }

bool DisplacementFilter::isReferenceScene(const Edit::Scene& scene) { return Filter::isItemScene(map.scene, scene); }

int32_t DisplacementFilter::getReferenceScene() { return map.scene >= 0 ? map.scene : -1; }

bool DisplacementFilter::getReferenceSceneTime(const Edit::Scene& scene, int32_t frame, double& time) {
  return Filter::referenceSceneTime(fitScene.value, scene, frame, time);
}

void DisplacementFilter::updateItemState() {
  const int32_t mode = method.value;
  moveX.disabled = moveY.disabled = mode != 0;
  scale.disabled = scaleAspect.disabled = mode != 1;
  turn.disabled = mode != 2;
}

bool DisplacementFilter::onItemEvent(EffectItemEvent& event) {
  Filter::setRefreshFlags(event);
  return false;
}

bool DisplacementFilter::acceptDropFile(const std::wstring& path) {
  const std::wstring filter = Filter::imageFileFilter();
  if (System::FileName::findFilterIndex(filter.c_str(), path) == 0) return false;
  map.setFilePath(path);
  return true;
}

}  // namespace Effect
