/*
 * Bends pictures with two shaders, one pushing pixels along rings, the other wrapping the picture
 * into a disc. Each filterVideo converts its items to the units its shader needs, uploads them,
 * binds a sampler and draws into a new image. The ripple keeps the picture's size, while the disc
 * gets a square canvas of its own and resets the view centre in the shared context.
 */
#include "effects/filters/DistortFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/filters/FilterPass.h"
#include "effects/filters/FilterShaders.h"

namespace Effect {

namespace {

constexpr const wchar_t* kCategory = L"変形";
constexpr double kPi = 3.141592653589793;

// Linear with a transparent border; linear mirrored across and bordered down.
constexpr size_t kSamplerBorder = 0;
constexpr size_t kSamplerMirrorAcross = 4;

}  // namespace

RippleResource::RippleResource() {
  FilterShaders::load(ripple, "ripple");
  Filter::createConstant(constant);
}

RippleFilter::RippleFilter() : ResourceFilter(L"波紋") {
  filterObject = true;
  label = kCategory;
  coordinates = &center;
}

std::shared_ptr<Media::ResourceBuffer> RippleFilter::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  auto output = Filter::newImage(picture->width, picture->height);
  // An interval of 0 still gives a step of 1. The counts below are scaled by it: interval 2 and
  // count 5 give step 3 and 15.
  const int32_t step = interval.value + 1;
  RippleResource& r = resource();
  r.constant.set(0, static_cast<float>(picture->width * 0.5 + x.getValue(context)));
  r.constant.set(4, static_cast<float>(picture->height * 0.5 + y.getValue(context)));
  // The width item starts at 1, which keeps this division finite; a width of 30 gives 1/60.
  r.constant.set(8, static_cast<float>(1.0 / (2.0 * width.getValue(context))));
  r.constant.set(12, static_cast<float>(height.getValue(context) * 0.5));
  r.constant.set(16, static_cast<float>(Filter::secondsIntoObject(context) * speed.getValue(context)));
  r.constant.set(20, step * count.value);
  r.constant.set(24, step);
  r.constant.set(28, step * amplify.value);
  r.constant.upload();
  Filter::bindSampler(kSamplerBorder);
  r.ripple.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  return output;
}

PolarResource::PolarResource() {
  FilterShaders::load(polar, "polar");
  Filter::createConstant(constant);
}

PolarFilter::PolarFilter() : ResourceFilter(L"極座標変換") { label = kCategory; }

std::shared_ptr<Media::ResourceBuffer> PolarFilter::filterVideo(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  const double w = picture->width;
  const double h = picture->height;
  const double e = centerWidth.getValue(context);
  // Outer radius, with the centre width added after zooming. Zoom starts at 100, so radius - e
  // stays above zero for the swirl's division: w + h = 628 at zoom 100 gives about 200 + e.
  const double radius = zoom.getValue(context) / 100.0 * (w + h) / kPi + e;
  double degrees = rotation.getValue(context);
  while (degrees < 0) degrees += 360.0;
  // Radians of twist per pixel of radius; a swirl of 1 adds up to one full turn between e and
  // radius.
  const double pia = swirl.getValue(context) * 2 * kPi / (radius - e);
  PolarResource& r = resource();
  r.constant.set(0, static_cast<float>(radius));
  r.constant.set(4, static_cast<float>(e));
  r.constant.set(8, static_cast<float>(degrees * 2 * kPi / 360.0 + 10.995574287564276));
  r.constant.set(12, static_cast<float>(pia));
  // Grows with the swirl in either direction, is 0 without one and is capped at the picture's
  // width.
  r.constant.set(16, static_cast<float>(std::min(std::abs(pia * w * 2.8284271247461903 / (2 * kPi)), w)));
  // Picture columns per radian, so one full turn spans the whole width.
  r.constant.set(20, static_cast<float>(w / (2 * kPi)));
  r.constant.set(24, static_cast<float>((h + e) / radius));
  r.constant.upload();
  context.view.centerX = 0;
  context.view.centerY = 0;
  // Rounded up so that the whole diameter fits: a radius of 200.3 gives a side of 401.
  const auto side = static_cast<uint32_t>(std::ceil(2 * radius));
  auto output = Filter::newImage(side, side);
  // Columns read past the left or right edge are mirrored back into the picture, while rows
  // outside it are transparent.
  Filter::bindSampler(kSamplerMirrorAcross);
  r.polar.drawResourceFromResource(*output, *picture, r.constant.buffer.get(), nullptr);
  return output;
}

}  // namespace Effect
