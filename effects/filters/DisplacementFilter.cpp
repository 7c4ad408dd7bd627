#include "effects/filters/DisplacementFilter.h"

#include <algorithm>
#include <array>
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

// The texels of the blurred map (mapWidth x mapHeight) that the pixels of a w x h picture read
// through the shaders' map coordinates: x0, y0 inclusive, x1, y1 exclusive, with room for the
// filtered samples, the pixels' corners and rounding.
struct MapRect {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
MapRect mapReach(double offsetX, double offsetY, double w, double h, double theta, double e, double f, double mapWidth,
                 double mapHeight) {
  constexpr double kMargin = 2;  // picture pixels, then texels, on every side
  const double s = std::sin(theta), c = std::cos(theta);
  double lowX = 1e300, lowY = 1e300, highX = -1e300, highY = -1e300;
  for (const double px : {offsetX - kMargin, offsetX + w + kMargin}) {
    for (const double py : {offsetY - kMargin, offsetY + h + kMargin}) {
      const double mx = px * c + py * s, my = -px * s + py * c;
      lowX = std::min(lowX, mx);
      highX = std::max(highX, mx);
      lowY = std::min(lowY, my);
      highY = std::max(highY, my);
    }
  }
  // A map coordinate of the point m is (m - 0.5) / drawn size + 0.5; the pixels' corners lie one
  // picture pixel further.
  const auto texel = [](double m, double drawn, double length) {
    return std::clamp(((m - 0.5) / drawn + 0.5) * length, -1.0, length + 1);
  };
  MapRect r;
  r.x0 = static_cast<int64_t>(std::floor(texel(lowX - kMargin, e, mapWidth) - kMargin));
  r.x1 = static_cast<int64_t>(std::ceil(texel(highX + kMargin, e, mapWidth) + kMargin));
  r.y0 = static_cast<int64_t>(std::floor(texel(lowY - kMargin, f, mapHeight) - kMargin));
  r.y1 = static_cast<int64_t>(std::ceil(texel(highY + kMargin, f, mapHeight) + kMargin));
  r.x0 = std::max<int64_t>(r.x0, 0);
  r.y0 = std::max<int64_t>(r.y0, 0);
  r.x1 = std::min(r.x1, static_cast<int64_t>(mapWidth));
  r.y1 = std::min(r.y1, static_cast<int64_t>(mapHeight));
  return r;
}

// The map blurred by softness (growing by it on every side), of which only the texels of reach
// are read. A map much larger than that part is blurred from the part of it that reaches those
// texels: each blurred texel sums the same map texels, transparent outside the map, as in the
// blur of the whole map. window is set to what takes a map coordinate of the whole blurred map
// into the image returned.
std::shared_ptr<Media::ResourceBuffer> blurredMap(std::shared_ptr<Media::ResourceBuffer> map, int32_t softness,
                                                  const MapRect& reach, std::array<float, 4>& window) {
  BokashiFilter& blur = EffectService::get().getDefaultEffect<BokashiFilter>();
  const int64_t s = softness;
  const int64_t width = map->width, height = map->height;
  // A blurred texel X holds the map texels X - 2 s .. X.
  const int64_t x0 = std::max<int64_t>(reach.x0 - 2 * s, 0), x1 = std::min(reach.x1, width);
  const int64_t y0 = std::max<int64_t>(reach.y0 - 2 * s, 0), y1 = std::min(reach.y1, height);
  const bool cut = width + 2 * s > Media::ResourceBuffer::kMaxSize || height + 2 * s > Media::ResourceBuffer::kMaxSize;
  const int64_t part = (x1 - x0) * (y1 - y0);
  if (cut || x1 <= x0 || y1 <= y0 || 2 * part > width * height) return blur.blur(std::move(map), softness, 0, 0);
  auto piece = Filter::newPassImage(static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0), map->format);
  piece->copyRegionFrom(*map, static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), piece->width, piece->height);
  BokashiFilter::Placement placement;
  std::shared_ptr<Media::ResourceBuffer> blurred = blur.blur(std::move(piece), softness, 0, 0, &placement);
  if (placement.left != softness || placement.top != softness) return blur.blur(std::move(map), softness, 0, 0);
  // The piece's blurred texel X - x0 is the whole map's blurred texel X.
  const double w = static_cast<double>(width + 2 * s), h = static_cast<double>(height + 2 * s);
  window = {static_cast<float>(w / blurred->width), static_cast<float>(h / blurred->height),
            static_cast<float>(-static_cast<double>(x0) / blurred->width),
            static_cast<float>(-static_cast<double>(y0) / blurred->height)};
  return blurred;
}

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
  const int32_t softness = std::max(Filter::roundedValue(blur, context), 0);
  // The blurred map grows by the softness on every side (within the size limit).
  const auto grown = [softness](uint32_t length) {
    return std::min<uint64_t>(length + 2 * static_cast<uint64_t>(softness), Media::ResourceBuffer::kMaxSize);
  };
  const double mapWidth = static_cast<double>(grown(mapImage->width));
  const double mapHeight = static_cast<double>(grown(mapImage->height));
  const double w = picture->width, h = picture->height;
  double e = w, f = h;
  if (!fitSize.value) {
    e = mapWidth * mapScale;
    f = mapHeight * mapScale;
    if (g > 0) e *= 1 - g;
    if (g < 0) f *= 1 + g;
  }
  const double offsetX = -w / 2 - x.getValue(context), offsetY = -h / 2 - y.getValue(context);
  std::array<float, 4> window{1, 1, 0, 0};
  if (softness > 0) {
    mapImage = blurredMap(std::move(mapImage), softness,
                          mapReach(offsetX, offsetY, w, h, theta, e, f, mapWidth, mapHeight), window);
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
  r.constant.set(0, static_cast<float>(offsetX));
  r.constant.set(4, static_cast<float>(offsetY));
  r.constant.set(8, static_cast<float>(lenX));
  r.constant.set(12, static_cast<float>(lenY));
  r.constant.set(16, static_cast<float>(1 / e));
  r.constant.set(20, static_cast<float>(1 / f));
  r.constant.set(24, static_cast<float>(std::sin(theta)));
  r.constant.set(28, static_cast<float>(std::cos(theta)));
  r.constant.set(32, mode);
  r.constant.set(48, window);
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
