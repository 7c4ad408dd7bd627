#pragma once

#include <cstdint>

// Mouse cursors. A cursor set with setCursor shows over the client area of every window (the
// cursor of the window class, shared by all windows); a null cursor shows none.
// Threads: UI thread only. Cursors live until the end of the process.
namespace Platform {

struct CursorData;
using CursorHandle = const CursorData*;

// The desktop's cursor for one of the numbered system cursors of old (32512 arrow, 32513 text beam,
// 32514 wait, 32644-32646 size, 32648 not allowed, 32649 hand, 32650 busy pointer, 32652-32658
// the pan and splitter arrows). Null with errno ENOENT for another number, ENXIO without a
// display.
CursorHandle loadSystemCursor(int32_t id);
// A cursor of the program's own: width x height premultiplied B8G8R8A8 pixels (copied) and the
// hot spot. Null with errno ENXIO without a display.
CursorHandle createCursor(const uint8_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY);

void setCursor(CursorHandle cursor);
CursorHandle getCursor();

// The height of the desktop's cursor pictures in pixels; 32 without a display.
int32_t cursorHeight();

}  // namespace Platform
