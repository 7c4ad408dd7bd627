#pragma once

#include <cstdint>

#include "graphics/StyleBrushList.h"

namespace Resource {

// The timeline's colour of an object by its type (Edit::EffectManager::getObjectType, 1..10),
// normal and selected. A video object (type 1) that acts on the layers below it takes the control
// colours, normal and selected. A type outside 1..10 raises "illegal object type.".
Window::StyleBrushList::Index objectBrushIndex(int32_t objectType, bool actsOnLayersBelow);
Window::StyleBrushList::Index objectSelectBrushIndex(int32_t objectType, bool actsOnLayersBelow);

Platform::Draw::Brush& getObjectBrush(Window::StyleBrushList& brushes, int32_t objectType, bool actsOnLayersBelow);
Platform::Draw::Brush& getObjectSelectBrush(Window::StyleBrushList& brushes, int32_t objectType,
                                            bool actsOnLayersBelow);

}  // namespace Resource
