#include <gtest/gtest.h>

#include "effects/filters/BokashiFilter.h"
#include "effects/filters/FilterPass.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;

class FilterFrameworkTest : public FilterTest::FilterFixture {};

// The offset copy onto the source's rectangle writes the target's pixels under the source (clipped
// to the target) and leaves the others as they were, even through a blend that replaces.
TEST_F(FilterFrameworkTest, ACopyOntoTheSourcesRectangleLeavesTheRestOfTheTarget) {
  const Image source = FilterTest::distinctImage(3, 2);
  const FilterTest::Pixel under = {0.5f, 0.25f, 0.125f, 0.5f};
  struct Case {
    const char* what;
    int32_t x, y;
  };
  for (const Case& c : {Case{"inside", 1, 1}, Case{"over the top left", -2, -1}, Case{"over the bottom right", 4, 3},
                        Case{"beside the target", 5, 0}, Case{"above the target", 0, -2}}) {
    auto target = upload(Image(5, 4, under));
    Effect::Filter::drawOnto(*target, *upload(source), c.x, c.y, nullptr);
    Image expected(5, 4, under);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        const int32_t sx = x - c.x, sy = y - c.y;
        if (sx >= 0 && sx < 3 && sy >= 0 && sy < 2) expected(x, y) = source(sx, sy);
      }
    }
    FilterTest::expectImage(download(*target), expected, {1}, c.what);
  }
}

// Instances made from a prototype draw with its resources; the last one left still draws after
// the prototype and the other instance are gone.
TEST_F(FilterFrameworkTest, InstancesShareOneResourceThatOutlivesThePrototype) {
  auto prototype = makeFilter<Effect::BokashiFilter>();
  auto first = std::dynamic_pointer_cast<Effect::BokashiFilter>(prototype->create());
  auto second = std::dynamic_pointer_cast<Effect::BokashiFilter>(prototype->create());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->sharedResource(), nullptr);
  first->shareResource(*prototype);
  second->shareResource(*prototype);
  EXPECT_EQ(first->sharedResource(), prototype->sharedResource());
  EXPECT_EQ(second->sharedResource(), prototype->sharedResource());
  // Another class's prototype hands over nothing.
  Effect::BorderBlurFilter other;
  other.shareResource(*prototype);
  EXPECT_EQ(other.sharedResource(), nullptr);

  first.reset();
  prototype.reset();
  second->range.setValue(3, 0);
  const Image picture = FilterTest::distinctImage();
  FilterTest::expectImage(run(*second, picture), FilterTest::blurReference(picture, 3, 0, 0), {4}, "survivor");
}

}  // namespace
