/*
 * Creates mouse cursors and shows the chosen one over the windows' drawing areas. System cursors
 * are looked up by number, created from the theme on first request and cached; cursors from pixels
 * are made anew per call. setCursor records the choice in one shared state and pushes it to the
 * live windows through applyCursor, which can also bring a single window up to date later.
 */
#include "platform/window/Cursor.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/window/TopLevelWindow.h"

namespace Platform {

struct CursorData {
  GdkCursor* cursor;
};

namespace {

struct CursorState {
  std::map<int32_t, CursorData*> system;
  CursorHandle current = nullptr;
  // Tells "never set" from "set to null": both leave current null, but only the second hides the
  // pointer.
  bool currentSet = false;
  GdkCursor* blank = nullptr;
};

// The state is allocated once and not deleted, so handles stay valid even while static objects are
// destroyed at exit.
CursorState& cursors() {
  static CursorState* s = new CursorState();
  return *s;
}

struct SystemCursorName {
  int32_t id;
  // Candidates in order of preference; unused places are null and skipped.
  const char* names[3];
};

// The numbered cursors of old and the names the cursor themes give them, best first.
constexpr SystemCursorName kSystemCursors[] = {
    {32512, {"default", "left_ptr", nullptr}},
    {32513, {"text", "xterm", nullptr}},
    {32514, {"wait", "watch", nullptr}},
    {32515, {"crosshair", "cross", nullptr}},
    {32516, {"up-arrow", "default", nullptr}},
    {32642, {"nwse-resize", "size_fdiag", nullptr}},
    {32643, {"nesw-resize", "size_bdiag", nullptr}},
    {32644, {"ew-resize", "sb_h_double_arrow", nullptr}},
    {32645, {"ns-resize", "sb_v_double_arrow", nullptr}},
    {32646, {"move", "all-scroll", "fleur"}},
    {32648, {"not-allowed", "crossed_circle", nullptr}},
    {32649, {"pointer", "hand2", nullptr}},
    {32650, {"progress", "left_ptr_watch", nullptr}},
    {32651, {"help", "question_arrow", nullptr}},
    {32652, {"row-resize", "sb_v_double_arrow", nullptr}},
    {32653, {"col-resize", "sb_h_double_arrow", nullptr}},
    {32654, {"all-scroll", "fleur", nullptr}},
    {32655, {"n-resize", "top_side", nullptr}},
    {32656, {"s-resize", "bottom_side", nullptr}},
    {32657, {"w-resize", "left_side", nullptr}},
    {32658, {"e-resize", "right_side", nullptr}},
};

// A null handle means a hidden pointer, so it maps to a blank cursor, made on first need. Without
// a display the result is null.
GdkCursor* shown(CursorHandle cursor) {
  if (cursor) return cursor->cursor;
  CursorState& s = cursors();
  if (!s.blank && display()) s.blank = gdk_cursor_new_for_display(display(), GDK_BLANK_CURSOR);
  return s.blank;
}

}  // namespace

// Asking again for the same number gives the same handle. Failures are not cached, so a call made
// before the display was open can succeed later.
CursorHandle loadSystemCursor(int32_t id) {
  CursorState& s = cursors();
  if (auto it = s.system.find(id); it != s.system.end()) return it->second;
  const SystemCursorName* entry = nullptr;
  for (const SystemCursorName& c : kSystemCursors) {
    if (c.id == id) entry = &c;
  }
  if (!entry) {
    errno = ENOENT;
    return nullptr;
  }
  GdkDisplay* d = display();
  if (!d) {
    errno = ENXIO;
    return nullptr;
  }
  GdkCursor* cursor = nullptr;
  for (const char* name : entry->names) {
    // The first name the theme knows wins: 32646 tries "move", then "all-scroll", then "fleur".
    if (name && !cursor) cursor = gdk_cursor_new_from_name(d, name);
  }
  // A theme that knows none of the names still yields a pointer, the plain arrow.
  if (!cursor) cursor = gdk_cursor_new_for_display(d, GDK_LEFT_PTR);
  auto* data = new CursorData{cursor};
  s.system.emplace(id, data);
  return data;
}

CursorHandle createCursor(const uint8_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY) {
  GdkDisplay* d = display();
  if (!d) {
    errno = ENXIO;
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    errno = ENOMEM;
    return nullptr;
  }
  // Cairo requires a flush before its pixels are written directly, and mark_dirty afterwards so
  // that it notices the change.
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < height; ++y) {
    // Copies row by row because the surface's stride may exceed width * 4. On a little-endian
    // machine ARGB32 lies in memory as B, G, R, A, so the bytes need no reordering.
    std::memcpy(cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * stride,
                pixels + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  GdkCursor* cursor = gdk_cursor_new_from_surface(d, surface, hotX, hotY);
  cairo_surface_destroy(surface);
  return new CursorData{cursor};
}

void setCursor(CursorHandle cursor) {
  CursorState& s = cursors();
  s.current = cursor;
  s.currentSet = true;
  for (TopLevelWindow* w : liveWindows()) applyCursor(*w);
  // Sends the requests now, so the new pointer shows even if the program is busy before it next
  // returns to the loop.
  if (GdkDisplay* d = display()) gdk_display_flush(d);
}

CursorHandle getCursor() { return cursors().current; }

int32_t cursorHeight() {
  GdkDisplay* d = display();
  const guint size = d ? gdk_display_get_default_cursor_size(d) : 0;
  return size > 0 ? static_cast<int32_t>(size) : 32;
}

void applyCursor(TopLevelWindow& window) {
  CursorState& s = cursors();
  // Until the first setCursor the windows keep the pointer they have.
  if (!s.currentSet) return;
  if (GdkWindow* area = window.areaWindow()) gdk_window_set_cursor(area, shown(s.current));
}

}  // namespace Platform
