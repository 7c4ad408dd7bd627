#include <gtest/gtest.h>

#include "effects/filters/BokashiFilter.h"
#include "tests/effects/gpu/FilterTestSupport.h"

namespace {

using FilterTest::Image;

class FilterFrameworkTest : public FilterTest::FilterFixture {};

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
