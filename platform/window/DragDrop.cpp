/*
 * Receives files dropped on a window and offers files dragged out of one. For incoming drags, the
 * GTK signals drive the per-window DragState: the first motion requests the file list, its arrival
 * triggers dragEnter, and later motions and the drop go to the registered DropHandler. Because the
 * data comes asynchronously, a drop can precede it and is then finished when it arrives. For
 * outgoing drags, the window keeps the URI list and the end callback until GTK reports the end.
 */
#include "platform/window/DragDrop.h"

#include <cerrno>
#include <cstring>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"
#include "platform/window/TopLevelWindow.h"
#include "platform/window/Window.h"

namespace Platform {

namespace {

TopLevelWindow& of(gpointer data) { return *static_cast<TopLevelWindow*>(data); }

// Turns coordinates relative to the drawing area into root window coordinates, which the handler
// expects; without a GdkWindow they pass through unchanged.
Point screenPoint(TopLevelWindow& w, gint x, gint y) {
  gint rx = x, ry = y;
  if (GdkWindow* area = w.areaWindow()) gdk_window_get_root_coords(area, x, y, &rx, &ry);
  return {rx, ry};
}

// Returns the window to "no drag": cancels a waiting leave, drops the reference on the context and
// resets the flags and the file list. The handler is not told.
void clearDrag(TopLevelWindow& w) {
  DragState& d = w.drag;
  if (d.leaveSource) g_source_remove(d.leaveSource);
  if (d.context) g_object_unref(d.context);
  d = DragState{};
}

void leaveNow(TopLevelWindow& w) {
  // Must be read before clearDrag, which resets the context. The handler then runs with the state
  // already empty.
  const bool entered = w.drag.context != nullptr;
  clearDrag(w);
  if (entered && w.dropHandler) w.dropHandler->dragLeave();
}

// The toolkit reports a leave also just before a drop, so the leave waits for the loop.
gboolean leaveWhenIdle(gpointer data) {
  TopLevelWindow& w = of(data);
  // This source ends by itself on return, so its id is forgotten first; otherwise clearDrag would
  // try to remove it.
  w.drag.leaveSource = 0;
  WindowHold hold(w);
  MainLoop::guard([&] { leaveNow(w); });
  return G_SOURCE_REMOVE;
}

// An action of 0 tells the source that a drop here would be refused.
void status(GdkDragContext* context, bool accepted, guint time) {
  gdk_drag_status(context, accepted ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
}

// Returns TRUE even for a drag that is refused: the refusal travels through status, while TRUE
// only says that this widget answers for the position.
gboolean onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed || !w.dropHandler) return FALSE;
  WindowHold hold(w);
  DragState& d = w.drag;
  const Point point = screenPoint(w, x, y);
  bool accepted = false;
  MainLoop::guard([&] {
    // A different context means a new drag. If the previous one is still recorded, for instance
    // because its leave waits for the loop, it is ended first so that the handler sees leave
    // before enter.
    if (d.context != context) {
      if (d.context) leaveNow(w);
      d.context = GDK_DRAG_CONTEXT(g_object_ref(context));
      d.position = point;
      const GdkAtom target = gtk_drag_dest_find_target(widget, context, nullptr);
      if (target == GDK_NONE) {
        d.noFiles = true;
        w.dropHandler->dragEnter(nullptr, point);
      } else {
        d.requested = true;
        // The answer arrives in onDragData, which also sends the status; that is why this path
        // returns without one.
        gtk_drag_get_data(widget, context, target, time);
        return;
      }
    } else if (d.haveFiles) {
      d.position = point;
      accepted = w.dropHandler->dragOver(point);
    } else {
      d.position = point;
      if (!d.noFiles) return;  // the status follows when the data comes
    }
    status(context, accepted, time);
  });
  return TRUE;
}

// Data for a context that is no longer the current one is ignored. Otherwise this makes the
// dragEnter call that onDragMotion put off.
void onDragData(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
                gpointer data) {
  TopLevelWindow& w = of(data);
  DragState& d = w.drag;
  if (w.destroyed || !w.dropHandler || d.context != context) return;
  WindowHold hold(w);
  MainLoop::guard([&] {
    const guchar* bytes = gtk_selection_data_get_data(selection);
    const gint length = gtk_selection_data_get_length(selection);
    std::vector<std::string> paths;
    if (bytes && length > 0) paths = filePathsFromUriList(std::string(reinterpret_cast<const char*>(bytes), length));
    // An empty result covers failed transfers as well as lists without local files. Both are
    // entered with null, and noFiles makes later motions refuse at once.
    if (paths.empty()) {
      d.noFiles = true;
      w.dropHandler->dragEnter(nullptr, d.position);
      // The user let go before the data came, so the transfer is closed as failed and the handler
      // gets its leave.
      if (d.dropping) {
        gtk_drag_finish(context, FALSE, FALSE, time);
        leaveNow(w);
      } else {
        status(context, false, time);
      }
      return;
    }
    d.haveFiles = true;
    for (const std::string& p : paths) d.files.push_back(Encoding::utf8ToWideKeepingBytes(p));
    const bool accepted = w.dropHandler->dragEnter(&d.files, d.position);
    if (d.dropping) {
      w.dropHandler->drop(d.position);
      gtk_drag_finish(context, TRUE, FALSE, time);
      // A drop ends the drag without a dragLeave, hence clearDrag and not leaveNow.
      clearDrag(w);
    } else {
      status(context, accepted, time);
    }
  });
}

// Schedules the leave at most once. While a drop waits for its data the leave is ignored, since
// the state is still needed by onDragData.
void onDragLeave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed || w.drag.context != context || w.drag.dropping || w.drag.leaveSource) return;
  w.drag.leaveSource = g_idle_add(leaveWhenIdle, &w);
}

gboolean onDragDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed || !w.dropHandler) return FALSE;
  WindowHold hold(w);
  DragState& d = w.drag;
  // Cancels the leave that GTK reported just before this drop. Left in place, it could clear the
  // state while the drop still waits for its data.
  if (d.leaveSource) g_source_remove(d.leaveSource);
  d.leaveSource = 0;
  const Point point = screenPoint(w, x, y);
  MainLoop::guard([&] {
    if (d.context == context && d.haveFiles) {
      d.position = point;
      w.dropHandler->drop(point);
      gtk_drag_finish(context, TRUE, FALSE, time);
      clearDrag(w);
    } else if (d.context == context && d.requested && !d.noFiles) {
      // The file list is still on its way: only the position is recorded, and onDragData completes
      // the drop.
      d.dropping = true;
      d.position = point;
    } else {
      // No usable files: the source is told that the drop failed, and a drag that had entered is
      // left.
      gtk_drag_finish(context, FALSE, FALSE, time);
      leaveNow(w);
    }
  });
  return TRUE;
}

}  // namespace

bool registerDragDrop(WindowHandle handle, DropHandler* handler) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w || !handler) {
    errno = EINVAL;
    return false;
  }
  if (w->dropHandler) {
    errno = EEXIST;
    return false;
  }
  w->dropHandler = handler;
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  // Every drag is looked at: one without files is answered "no drop" by the handler's side.
  gtk_drag_dest_set(w->area, static_cast<GtkDestDefaults>(0), targets, 1, GDK_ACTION_COPY);
  // With no default behaviour set above, these four handlers must request the data, send the
  // status and finish the drag themselves.
  g_signal_connect(w->area, "drag-motion", G_CALLBACK(onDragMotion), w);
  g_signal_connect(w->area, "drag-data-received", G_CALLBACK(onDragData), w);
  g_signal_connect(w->area, "drag-leave", G_CALLBACK(onDragLeave), w);
  g_signal_connect(w->area, "drag-drop", G_CALLBACK(onDragDrop), w);
  return true;
}

bool revokeDragDrop(WindowHandle handle) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w) {
    errno = EINVAL;
    return false;
  }
  if (!w->dropHandler) {
    errno = ENOENT;
    return false;
  }
  // A drag over the window at this moment is forgotten without a dragLeave to the handler.
  clearDrag(*w);
  w->dropHandler = nullptr;
  // Disconnecting matches on function and data together, so both must be the same as in
  // registerDragDrop.
  g_signal_handlers_disconnect_by_func(w->area, reinterpret_cast<gpointer>(onDragMotion), w);
  g_signal_handlers_disconnect_by_func(w->area, reinterpret_cast<gpointer>(onDragData), w);
  g_signal_handlers_disconnect_by_func(w->area, reinterpret_cast<gpointer>(onDragLeave), w);
  g_signal_handlers_disconnect_by_func(w->area, reinterpret_cast<gpointer>(onDragDrop), w);
  gtk_drag_dest_unset(w->area);
  return true;
}

void endDrag(TopLevelWindow& w) {
  clearDrag(w);
  w.dropHandler = nullptr;
  // A drag out of the window ends with it: its end is not waited for.
  w.dragSourceEnded = nullptr;
}

// ---- files dragged out of a window ----

namespace {

// Called when a target asks for the data, possibly more than once in a drag, so the list stays
// stored until onSourceEnd.
void onSourceDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed || w.dragSourceUris.empty()) return;
  gtk_selection_data_set(selection, gdk_atom_intern_static_string("text/uri-list"), 8,
                         reinterpret_cast<const guchar*>(w.dragSourceUris.data()),
                         static_cast<gint>(w.dragSourceUris.size()));
}

void onSourceEnd(GtkWidget*, GdkDragContext*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return;
  WindowHold hold(w);
  // Callback and list are taken out of the window before the call, so ended may start another drag
  // without its new state being wiped afterwards.
  std::function<void()> ended = std::move(w.dragSourceEnded);
  w.dragSourceEnded = nullptr;
  w.dragSourceUris.clear();
  if (ended) MainLoop::guard([&] { ended(); });
}

}  // namespace

bool beginFileDrag(WindowHandle handle, const std::vector<std::string>& paths, std::function<void()> ended) {
  TopLevelWindow* w = liveWindow(handle);
  if (!w || paths.empty()) {
    errno = EINVAL;
    return false;
  }
  // The signals are connected once per window; later drags reuse them and only replace the stored
  // list and callback.
  if (!w->dragSourceConnected) {
    g_signal_connect(w->area, "drag-data-get", G_CALLBACK(onSourceDataGet), w);
    g_signal_connect(w->area, "drag-end", G_CALLBACK(onSourceEnd), w);
    w->dragSourceConnected = true;
  }
  // Stored before the drag begins, so the signal handlers find them from the first request on.
  w->dragSourceUris = uriListFromFilePaths(paths);
  w->dragSourceEnded = std::move(ended);
  // The drag takes the pointer: the press of the window ends here, and the release goes to the drag.
  if (getCapture() == w) (void)releaseCapture();
  noteButtons(0);
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  GtkTargetList* list = gtk_target_list_new(targets, 1);
  // This is a copy of the event being handled, or null outside of one, and must be freed here.
  GdkEvent* event = gtk_get_current_event();
  GdkDragContext* context = gtk_drag_begin_with_coordinates(w->area, list, GDK_ACTION_COPY, 1, event, -1, -1);
  if (event) gdk_event_free(event);
  gtk_target_list_unref(list);
  // The drag did not start, so the stored state is undone; ended is dropped without being called.
  if (!context) {
    w->dragSourceUris.clear();
    w->dragSourceEnded = nullptr;
    errno = EAGAIN;
    return false;
  }
  return true;
}

std::string uriListFromFilePaths(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& p : paths) {
    gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
    if (!uri) continue;
    list += uri;
    list += "\r\n";
    g_free(uri);
  }
  return list;
}

std::vector<std::string> filePathsFromUriList(const std::string& uriList) {
  std::vector<std::string> paths;
  gchar** uris = g_uri_list_extract_uris(uriList.c_str());
  for (gchar** u = uris; u && *u; ++u) {
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(*u, &host, nullptr);
    const bool local = !host || !*host || std::strcmp(host, "localhost") == 0;
    if (path && local) paths.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  g_strfreev(uris);
  return paths;
}

}  // namespace Platform
