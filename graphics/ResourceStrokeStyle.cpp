/*
 * Sets up the interface's stroke styles as generators and makes a style when it is first asked
 * for. StrokeStyleResource::roundStyle reaches the shared list through a pointer and goes through
 * StrokeStyleList::get, where the mutex guards creation.
 */
#include "graphics/ResourceStrokeStyle.h"

#include "foundation/Exception.h"
#include "graphics/Direct2DService.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

Media::ComResource<Draw::StrokeStyle>::Generator generator(Draw::StrokeStyleProperties properties,
                                                           std::vector<float> dashes = {}) {
  // The captures are copies, since the generator runs after this function's arguments are gone.
  return [properties, dashes](std::shared_ptr<Draw::StrokeStyle>& style) {
    style = Media::Direct2DService::Get().factory->createStrokeStyle(properties, dashes);
  };
}

}  // namespace

StrokeStyleList::StrokeStyleList() {
  using Draw::CapStyle;
  using Draw::DashStyle;
  using Draw::LineJoin;
  // Dash lengths count in stroke widths: 3 on and 3 off at width 2 means 6 pixels each.
  entries_[0].setGenerator(generator(
      {CapStyle::Flat, CapStyle::Flat, CapStyle::Flat, LineJoin::Miter, 10.0f, DashStyle::Custom, 0.0f}, {3.0f, 3.0f}));
  entries_[1].setGenerator(
      generator({CapStyle::Flat, CapStyle::Flat, CapStyle::Flat, LineJoin::Miter, 10.0f, DashStyle::Dash, 0.0f}));
  entries_[2].setGenerator(
      generator({CapStyle::Round, CapStyle::Round, CapStyle::Round, LineJoin::Round, 1.0f, DashStyle::Solid, 0.0f}));
  entries_[3].setGenerator(
      generator({CapStyle::Flat, CapStyle::Flat, CapStyle::Flat, LineJoin::Bevel, 1.0f, DashStyle::Solid, 0.0f}));
}

const Draw::StrokeStyle* StrokeStyleList::get(size_t index) {
  std::lock_guard lock(mutex_);
  // An index of 4 or more throws std::out_of_range.
  return entries_.at(index).createResource();
}

const Draw::StrokeStyle* StrokeStyleResource::roundStyle() const {
  // The pointer was copied when this object was constructed, so a list installed afterwards does
  // not reach it.
  if (!strokeStyleList) {
    throw System::makeException("Resource::StrokeStyleResource::roundStyle", "stroke style list not created.");
  }
  return strokeStyleList->get(StrokeStyleList::kRound);
}

}  // namespace Resource
