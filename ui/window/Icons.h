#pragma once

#include "graphics/RenderTarget.h"

// The vector glyphs of buttons and bars, each in the unit square, drawn into any box with one brush
// (Media::RenderTarget::drawIcon). Controls keep plain pointers to them; they never change.
namespace Media::Icons {

extern const IconShape List;
extern const IconShape ArrowUp;
extern const IconShape ArrowRight;
extern const IconShape Folder;
extern const IconShape ArrowLeft;
extern const IconShape Pause;
extern const IconShape TriangleDown;
extern const IconShape Dot;
extern const IconShape MinusBold;
extern const IconShape PlusBold;
extern const IconShape Play;
extern const IconShape ArrowRightBar;
extern const IconShape ChevronsRight;
extern const IconShape BarArrowLeft;
extern const IconShape BarTriangleRight;
extern const IconShape ChevronsLeft;
extern const IconShape Square;
extern const IconShape TriangleLeftBar;
extern const IconShape Plus;
extern const IconShape Minus;
extern const IconShape ChevronDown;
extern const IconShape ChevronRight;
extern const IconShape Cross;
extern const IconShape Grid;
extern const IconShape TriangleUp;
extern const IconShape TriangleLeft;

}  // namespace Media::Icons
