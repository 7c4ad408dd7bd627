/*
 * Turns an object type into a brush in two steps: an index function picks a style colour, then the
 * brush function looks it up in the caller's list. The control colours of a type 1 object that
 * acts on lower layers are chosen before the table is consulted; the other cases go through
 * coloursOf, which checks the range.
 */
#include "graphics/ObjectBrush.h"

#include <array>

#include "foundation/Exception.h"

namespace Resource {

namespace {

using Index = Window::StyleBrushList::Index;

struct TypeColours {
  Index normal;
  Index selected;
};

// Types 1 to 10.
constexpr std::array<TypeColours, 10> kColours = {{
    {Index::ObjectVideo, Index::ObjectVideoSelect},
    {Index::ObjectAudio, Index::ObjectAudioSelect},
    {Index::ObjectVideo, Index::ObjectVideoSelect},
    {Index::ObjectVideoFilter, Index::ObjectVideoFilterSelect},
    {Index::ObjectAudioFilter, Index::ObjectAudioFilterSelect},
    {Index::ObjectVideoFilter, Index::ObjectVideoFilterSelect},
    {Index::ObjectVideoEffect, Index::ObjectVideoEffectSelect},
    {Index::ObjectAudioEffect, Index::ObjectAudioEffectSelect},
    {Index::ObjectVideoEffect, Index::ObjectVideoEffectSelect},
    {Index::ObjectControl, Index::ObjectControlSelect},
}};

const TypeColours& coloursOf(int32_t objectType, const char* place) {
  if (objectType < 1 || objectType > static_cast<int32_t>(kColours.size())) {
    throw System::makeException(place, "illegal object type.");
  }
  // Types count from 1 and rows from 0, so type 4 reads row 3, ObjectVideoFilter. The check above
  // keeps type 0 from becoming a huge index.
  return kColours[static_cast<size_t>(objectType - 1)];
}

}  // namespace

Index objectBrushIndex(int32_t objectType, bool actsOnLayersBelow) {
  // Only type 1 looks at the flag; type 3 has the same table colours but keeps them when the flag
  // is set.
  if (objectType == 1 && actsOnLayersBelow) return Index::ObjectControl;
  return coloursOf(objectType, "Resource::getObjectBrush").normal;
}

Index objectSelectBrushIndex(int32_t objectType, bool actsOnLayersBelow) {
  if (objectType == 1 && actsOnLayersBelow) return Index::ObjectControlSelect;
  return coloursOf(objectType, "Resource::getObjectSelectBrush").selected;
}

Platform::Draw::Brush& getObjectBrush(Window::StyleBrushList& brushes, int32_t objectType, bool actsOnLayersBelow) {
  return brushes[objectBrushIndex(objectType, actsOnLayersBelow)];
}

Platform::Draw::Brush& getObjectSelectBrush(Window::StyleBrushList& brushes, int32_t objectType,
                                            bool actsOnLayersBelow) {
  return brushes[objectSelectBrushIndex(objectType, actsOnLayersBelow)];
}

}  // namespace Resource
