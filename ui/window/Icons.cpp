/*
 * Holds the shapes of the icons as constant coordinate tables and binds them into IconShape
 * objects. Each object names its parts in a fixed order: a triangle or null, then rectangles, then
 * lines, with {} for a part that the icon does not have. Coordinates are fractions of the box,
 * with y growing downwards, so a table has to keep its grouping of 6, 4 or 5 numbers.
 */
#include "ui/window/Icons.h"

namespace Media::Icons {

namespace {

// Triangles: x0, y0, x1, y1, x2, y2. Rectangles: left, top, right, bottom. Lines: x0, y0, x1, y1 and
// the width as a fraction of the box height; a line of length 0 is a disc.
constexpr float kListLines[] = {0.4f, 0.2f, 0.8f, 0.2f, 0.1f,   0.4f, 0.5f, 0.8f, 0.5f, 0.1f,
                                0.4f, 0.8f, 0.8f, 0.8f, 0.1f,   0.2f, 0.2f, 0.2f, 0.2f, 0.175f,
                                0.2f, 0.5f, 0.2f, 0.5f, 0.175f, 0.2f, 0.8f, 0.2f, 0.8f, 0.175f};
// A shaft from y 0.25 to 0.75, then two strokes that both start at the tip (0.5, 0.25) and run
// back to y 0.45.
constexpr float kArrowUpLines[] = {0.5f,  0.25f, 0.5f, 0.75f, 0.1f, 0.5f,  0.25f, 0.3f,
                                   0.45f, 0.1f,  0.5f, 0.25f, 0.7f, 0.45f, 0.1f};
constexpr float kArrowRightLines[] = {0.25f, 0.5f, 0.75f, 0.5f, 0.1f,  0.75f, 0.5f, 0.55f,
                                      0.3f,  0.1f, 0.75f, 0.5f, 0.55f, 0.7f,  0.1f};
// The first edge slopes from 0.28 to 0.3: the tab of the folder.
constexpr float kFolderLines[] = {0.18f, 0.28f, 0.4f,  0.3f,  0.1f, 0.4f,  0.28f, 0.5f,  0.38f, 0.1f,
                                  0.5f,  0.38f, 0.82f, 0.38f, 0.1f, 0.82f, 0.38f, 0.82f, 0.72f, 0.1f,
                                  0.18f, 0.72f, 0.82f, 0.72f, 0.1f, 0.18f, 0.28f, 0.18f, 0.72f, 0.1f};
// Mirrors kArrowRightLines about x = 0.5: the tip moves from 0.75 to 0.25 and the barb ends from
// 0.55 to 0.45.
constexpr float kArrowLeftLines[] = {0.25f, 0.5f, 0.75f, 0.5f, 0.1f,  0.25f, 0.5f, 0.45f,
                                     0.3f,  0.1f, 0.25f, 0.5f, 0.45f, 0.7f,  0.1f};
// Strokes 0.1 wide centred on 0.35 and 0.65 leave a gap of 0.2 in a square box.
constexpr float kPauseLines[] = {0.35f, 0.28f, 0.35f, 0.72f, 0.1f, 0.65f, 0.28f, 0.65f, 0.72f, 0.1f};
constexpr float kTriangleDown[] = {0.2f, 0.3f, 0.8f, 0.3f, 0.5f, 0.75f};
// Both ends are the same point, so this is a disc in the middle, 0.55 of the box height across.
constexpr float kDotLines[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.55f};
// Centred on x 0.425, left of the middle, while kPlusBoldLines is centred on 0.6; changing one
// table does not move the other.
constexpr float kMinusBoldLines[] = {0.15f, 0.5f, 0.7f, 0.5f, 0.15f};
constexpr float kPlusBoldLines[] = {0.6f, 0.32f, 0.6f, 0.68f, 0.15f, 0.28f, 0.5f, 0.92f, 0.5f, 0.15f};
constexpr float kPlay[] = {0.3f, 0.2f, 0.3f, 0.8f, 0.75f, 0.5f};
// The head only; kArrowRightBarLines adds the shaft and the bar. The shaft ends at 0.5, which is
// 0.05 inside the head's base at 0.45, so no seam shows between them.
constexpr float kArrowRightBar[] = {0.75f, 0.5f, 0.45f, 0.2f, 0.45f, 0.8f};
constexpr float kArrowRightBarLines[] = {0.18f, 0.5f, 0.5f, 0.5f, 0.1f, 0.78f, 0.22f, 0.78f, 0.78f, 0.1f};
// Two chevrons of two strokes each, with tips at x 0.5 and 0.75; the second is the first moved
// right by 0.25.
constexpr float kChevronsRightLines[] = {0.25f, 0.25f, 0.5f,  0.5f, 0.1f, 0.5f,  0.5f, 0.25f, 0.75f, 0.1f,
                                         0.5f,  0.25f, 0.75f, 0.5f, 0.1f, 0.75f, 0.5f, 0.5f,  0.75f, 0.1f};
// The mirror of kArrowRightBar: its base at 0.55 likewise overlaps the shaft, which starts at 0.5.
constexpr float kBarArrowLeft[] = {0.25f, 0.5f, 0.55f, 0.2f, 0.55f, 0.8f};
constexpr float kBarArrowLeftLines[] = {0.5f, 0.5f, 0.82f, 0.5f, 0.1f, 0.22f, 0.22f, 0.22f, 0.78f, 0.1f};
// Starts at x 0.4, which leaves a gap of 0.1 after the bar that ends at 0.3.
constexpr float kBarTriangleRight[] = {0.4f, 0.2f, 0.4f, 0.8f, 0.8f, 0.5f};
constexpr float kBarTriangleRightRects[] = {0.2f, 0.2f, 0.3f, 0.8f};
constexpr float kChevronsLeftLines[] = {0.5f,  0.25f, 0.25f, 0.5f, 0.1f, 0.25f, 0.5f, 0.5f,  0.75f, 0.1f,
                                        0.75f, 0.25f, 0.5f,  0.5f, 0.1f, 0.5f,  0.5f, 0.75f, 0.75f, 0.1f};
constexpr float kSquareRects[] = {0.25f, 0.25f, 0.75f, 0.75f};
// Mirrors kBarTriangleRight, with the same gap of 0.1 between the base at 0.6 and the bar at 0.7.
constexpr float kTriangleLeftBar[] = {0.6f, 0.2f, 0.6f, 0.8f, 0.2f, 0.5f};
constexpr float kTriangleLeftBarRects[] = {0.7f, 0.2f, 0.8f, 0.8f};
constexpr float kPlusLines[] = {0.5f, 0.28f, 0.5f, 0.72f, 0.1f, 0.28f, 0.5f, 0.72f, 0.5f, 0.1f};
constexpr float kMinusLines[] = {0.28f, 0.5f, 0.72f, 0.5f, 0.1f};
constexpr float kChevronDownLines[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.1f, 0.5f, 0.6f, 0.7f, 0.4f, 0.1f};
constexpr float kChevronRightLines[] = {0.4f, 0.3f, 0.6f, 0.5f, 0.1f, 0.6f, 0.5f, 0.4f, 0.7f, 0.1f};
constexpr float kCrossLines[] = {0.3f, 0.3f, 0.7f, 0.7f, 0.15f, 0.3f, 0.7f, 0.7f, 0.3f, 0.15f};
constexpr float kGridRects[] = {0.15f, 0.15f, 0.45f, 0.45f, 0.55f, 0.55f, 0.85f, 0.85f,
                                0.15f, 0.55f, 0.45f, 0.85f, 0.55f, 0.15f, 0.85f, 0.45f};
constexpr float kTriangleUp[] = {0.2f, 0.7f, 0.8f, 0.7f, 0.5f, 0.25f};
// The mirror of kPlay about x = 0.5.
constexpr float kTriangleLeft[] = {0.7f, 0.2f, 0.7f, 0.8f, 0.25f, 0.5f};

}  // namespace

// Constant-initialised: usable from any static initialiser and from the first window on.
constinit const IconShape List{nullptr, {}, kListLines};
// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this source.
constinit const IconShape ArrowUp{nullptr, {}, kArrowUpLines};
constinit const IconShape ArrowRight{nullptr, {}, kArrowRightLines};
constinit const IconShape Folder{nullptr, {}, kFolderLines};
constinit const IconShape ArrowLeft{nullptr, {}, kArrowLeftLines};
constinit const IconShape Pause{nullptr, {}, kPauseLines};
constinit const IconShape TriangleDown{kTriangleDown, {}, {}};
constinit const IconShape Dot{nullptr, {}, kDotLines};
constinit const IconShape MinusBold{nullptr, {}, kMinusBoldLines};
constinit const IconShape PlusBold{nullptr, {}, kPlusBoldLines};
constinit const IconShape Play{kPlay, {}, {}};
constinit const IconShape ArrowRightBar{kArrowRightBar, {}, kArrowRightBarLines};
constinit const IconShape ChevronsRight{nullptr, {}, kChevronsRightLines};
constinit const IconShape BarArrowLeft{kBarArrowLeft, {}, kBarArrowLeftLines};
constinit const IconShape BarTriangleRight{kBarTriangleRight, kBarTriangleRightRects, {}};
constinit const IconShape ChevronsLeft{nullptr, {}, kChevronsLeftLines};
constinit const IconShape Square{nullptr, kSquareRects, {}};
constinit const IconShape TriangleLeftBar{kTriangleLeftBar, kTriangleLeftBarRects, {}};
constinit const IconShape Plus{nullptr, {}, kPlusLines};
constinit const IconShape Minus{nullptr, {}, kMinusLines};
constinit const IconShape ChevronDown{nullptr, {}, kChevronDownLines};
constinit const IconShape ChevronRight{nullptr, {}, kChevronRightLines};
constinit const IconShape Cross{nullptr, {}, kCrossLines};
constinit const IconShape Grid{nullptr, kGridRects, {}};
constinit const IconShape TriangleUp{kTriangleUp, {}, {}};
constinit const IconShape TriangleLeft{kTriangleLeft, {}, {}};

}  // namespace Media::Icons
