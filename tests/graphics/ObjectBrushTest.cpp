// The timeline colours of the object types.
#include "graphics/ObjectBrush.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Index = Window::StyleBrushList::Index;

// Runs types 1 to 10 through both lookups, normal and selected. Types 1 and 3, 4 and 6, and 7 and
// 9 share their colours, so an object type cannot be told from its brush.
TEST(ObjectBrushTest, EachTypeHasItsNormalAndSelectedColour) {
  struct Case {
    int32_t type;
    Index normal, selected;
  };
  const Case cases[] = {
      {1, Index::ObjectVideo, Index::ObjectVideoSelect},
      {2, Index::ObjectAudio, Index::ObjectAudioSelect},
      {3, Index::ObjectVideo, Index::ObjectVideoSelect},
      {4, Index::ObjectVideoFilter, Index::ObjectVideoFilterSelect},
      {5, Index::ObjectAudioFilter, Index::ObjectAudioFilterSelect},
      {6, Index::ObjectVideoFilter, Index::ObjectVideoFilterSelect},
      {7, Index::ObjectVideoEffect, Index::ObjectVideoEffectSelect},
      {8, Index::ObjectAudioEffect, Index::ObjectAudioEffectSelect},
      {9, Index::ObjectVideoEffect, Index::ObjectVideoEffectSelect},
      {10, Index::ObjectControl, Index::ObjectControlSelect},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resource::objectBrushIndex(c.type, false), c.normal) << c.type;
    EXPECT_EQ(Resource::objectSelectBrushIndex(c.type, false), c.selected) << c.type;
    // Type 1 is left out because the flag turns its colour into the control colour, checked after
    // the loop. For types 2 to 10 the flag must make no difference to the normal colour.
    if (c.type != 1) {
      EXPECT_EQ(Resource::objectBrushIndex(c.type, true), c.normal) << "only video objects change, " << c.type;
    }
  }
  // A video object acting on the layers below it is coloured as a control.
  EXPECT_EQ(Resource::objectBrushIndex(1, true), Index::ObjectControl);
  EXPECT_EQ(Resource::objectSelectBrushIndex(1, true), Index::ObjectControlSelect);
  // 0 and 11 lie just outside the range at either end; both lookups must throw rather than return
  // some default brush.
  for (int32_t type : {0, 11}) {
    EXPECT_THROW(Resource::objectBrushIndex(type, false), std::runtime_error) << type;
    EXPECT_THROW(Resource::objectSelectBrushIndex(type, false), std::runtime_error) << type;
  }
}

}  // namespace
