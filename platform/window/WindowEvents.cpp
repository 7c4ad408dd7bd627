// The toolkit's events of a window, turned into the messages of its procedure.

#include <cmath>

#include "platform/system/Encoding.h"
#include "platform/window/KeyTranslation.h"
#include "platform/window/TopLevelWindow.h"
#include "platform/window/Window.h"

namespace Platform {

namespace {

// Receives GTK signals from a window's drawing area, its top-level widget and its input method
// context, and passes them on as messages with packed parameters. The window travels as the raw
// user pointer of every connection and is cast back here. Shared input state and the window's own
// fields are brought up to date before a message is delivered, so the procedure can query the new
// state. A key press may pass through the input method first; text committed meanwhile is held
// back until the key's own message has gone out.
TopLevelWindow& of(gpointer data) { return *static_cast<TopLevelWindow*>(data); }

uintptr_t mouseKeys(guint state) {
  uintptr_t keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= MouseKey::Left;
  if (state & GDK_BUTTON2_MASK) keys |= MouseKey::Middle;
  if (state & GDK_BUTTON3_MASK) keys |= MouseKey::Right;
  if (state & GDK_SHIFT_MASK) keys |= MouseKey::Shift;
  if (state & GDK_CONTROL_MASK) keys |= MouseKey::Control;
  return keys;
}

// Rounds down and not towards zero, since a pointer can lie just outside the area during a grab: x
// = -0.5 must give -1, while a plain cast would give 0, a point inside.
intptr_t clientPoint(double x, double y) {
  return makeLParam(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)));
}

// ---- client area ----

gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  TopLevelWindow& w = of(data);
  w.painting = true;
  w.blit(cr);
  w.painting = false;
  return TRUE;
}

void onAllocate(GtkWidget*, GdkRectangle* a, gpointer data) {
  TopLevelWindow& w = of(data);
  // GTK may allocate again without a change of size, and such repeats send nothing. The allocated
  // flag lets the first allocation through even if its size equals the stored one.
  if (w.destroyed || (w.allocated && a->width == w.clientWidth && a->height == w.clientHeight)) return;
  // Has to be worked out before the stored size is overwritten. Growth in one direction is enough:
  // 300x200 to 200x250 is invalidated, 300x200 to 200x200 is not.
  const bool grew = !w.allocated || a->width > w.clientWidth || a->height > w.clientHeight;
  w.allocated = true;
  w.clientWidth = a->width;
  w.clientHeight = a->height;
  WindowHold hold(w);
  const uintptr_t kind = w.minimized ? SizeMinimized : (w.maximized ? SizeMaximized : SizeRestored);
  if (!deliverGuarded(w, Message::Size, kind, makeLParam(a->width, a->height))) return;
  if (grew) invalidate(w);
}

void onRealize(GtkWidget*, gpointer data) {
  TopLevelWindow& w = of(data);
  gtk_im_context_set_client_window(w.im, w.areaWindow());
  applyCursor(w);
}

void onUnrealize(GtkWidget*, gpointer data) { gtk_im_context_set_client_window(of(data).im, nullptr); }

gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer data) {
  TopLevelWindow& w = of(data);
  // Double clicks are timed by the program from the single presses.
  if (w.destroyed || (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)) return TRUE;
  const bool down = e->type == GDK_BUTTON_PRESS;
  // A press on the program's own area takes the keyboard back from a foreign widget.
  if (down && embeddedWidgetHasFocus(w)) gtk_window_set_focus(GTK_WINDOW(w.window), nullptr);
  uint32_t message;
  uintptr_t button;
  switch (e->button) {
    case 1:
      message = down ? Message::LButtonDown : Message::LButtonUp;
      button = MouseKey::Left;
      break;
    case 2:
      message = down ? Message::MButtonDown : Message::MButtonUp;
      button = MouseKey::Middle;
      break;
    case 3:
      message = down ? Message::RButtonDown : Message::RButtonUp;
      button = MouseKey::Right;
      break;
    default: return FALSE;
  }
  noteModifiers(e->state);
  // GDK's state describes the moment before the event: a Shift+Left press arrives with Shift
  // alone, its release with Shift and Left. The button's own bit is therefore added or taken away
  // by hand, both in this record and in the message's flags.
  noteButtons(down ? buttonsDown() | button : buttonsDown() & ~button);
  // The flags tell the state after the press or release.
  const uintptr_t keys = down ? (mouseKeys(e->state) | button) : (mouseKeys(e->state) & ~button);
  w.pointer = {static_cast<int32_t>(std::floor(e->x)), static_cast<int32_t>(std::floor(e->y))};
  deliverGuarded(w, message, keys, clientPoint(e->x, e->y));
  return TRUE;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return TRUE;
  WindowHold hold(w);
  noteModifiers(e->state);
  const Point p{static_cast<int32_t>(std::floor(e->x)), static_cast<int32_t>(std::floor(e->y))};
  // Motion also arrives from outside the area during a grab. The right and bottom edges are
  // exclusive: in an area 200 wide, x = 199 is inside and x = 200 is not.
  w.pointerInside = p.x >= 0 && p.y >= 0 && p.x < w.clientWidth && p.y < w.clientHeight;
  notePointerMoved(w, p);
  deliverGuarded(w, Message::MouseMove, mouseKeys(e->state), clientPoint(e->x, e->y));
  return TRUE;
}

gboolean onCrossing(GtkWidget*, GdkEventCrossing* e, gpointer data) {
  TopLevelWindow& w = of(data);
  // An inferior crossing means the pointer went to or came from a child window of the area, so the
  // area was not left.
  if (w.destroyed || e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  if (e->type == GDK_ENTER_NOTIFY) {
    w.pointerInside = true;
    return FALSE;
  }
  // The end of a grab reports a leave also while the pointer is still over the area.
  const bool outside = e->x < 0 || e->y < 0 || e->x >= w.clientWidth || e->y >= w.clientHeight;
  if (!outside) return FALSE;
  w.pointerInside = false;
  notePointerLeft(w);
  return FALSE;
}

gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return TRUE;
  noteModifiers(e->state);
  uint32_t message = Message::MouseWheel;
  int32_t delta = 0;
  switch (e->direction) {
    case GDK_SCROLL_UP: delta = 120; break;
    case GDK_SCROLL_DOWN: delta = -120; break;
    case GDK_SCROLL_LEFT:
      message = Message::MouseHWheel;
      delta = -120;
      break;
    case GDK_SCROLL_RIGHT:
      message = Message::MouseHWheel;
      delta = 120;
      break;
    default: return FALSE;
  }
  // The signed step sits above the 16 bits of key flags. The cast to 16 bits keeps the sign from
  // spreading further up: -120 becomes 0xFF88, shifted 0xFF880000.
  const uintptr_t wParam = mouseKeys(e->state) | (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
  // The wheel messages carry the position on the screen, while button and move messages carry
  // client coordinates.
  deliverGuarded(w, message, wParam, clientPoint(e->x_root, e->y_root));
  return TRUE;
}

gboolean onGrabBroken(GtkWidget*, GdkEvent*, gpointer data) {
  noteGrabBroken(of(data));
  return FALSE;
}

// ---- the top-level window ----

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (!w.destroyed) deliverGuarded(w, Message::Close, 0, 0);
  return TRUE;  // the procedure decides whether the window goes
}

gboolean onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return FALSE;
  gint x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(w.window), &x, &y);
  const Rect now{x, y, x + e->width, y + e->height};
  uint32_t flags = 0;
  // The flags name what did not change since the last recorded rectangle. A move from (10, 10) to
  // (50, 10) at the same size sets NoSize alone; with both set there is nothing to tell.
  if (now.left == w.placed.left && now.top == w.placed.top) flags |= WindowPos::NoMove;
  if (now.width() == w.placed.width() && now.height() == w.placed.height()) flags |= WindowPos::NoSize;
  if (flags == (WindowPos::NoMove | WindowPos::NoSize)) return FALSE;
  w.placed = now;
  WindowPos pos{now.left, now.top, now.width(), now.height(), flags};
  // The message carries the address of a local, valid only until this call returns.
  deliverGuarded(w, Message::WindowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
  return FALSE;
}

gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return FALSE;
  const bool minimized = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  // While emulatedMaximize is set, a state event without the maximized bit does not turn the
  // window back to restored.
  const bool maximized = w.emulatedMaximize || (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (minimized == w.minimized && maximized == w.maximized) return FALSE;
  w.minimized = minimized;
  w.maximized = maximized;
  WindowPos pos{w.placed.left, w.placed.top, w.placed.width(), w.placed.height(),
                WindowPos::NoMove | WindowPos::NoSize};
  deliverGuarded(w, Message::WindowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
  return FALSE;
}

gboolean onMap(GtkWidget*, GdkEvent*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (!w.destroyed) invalidate(w);
  return FALSE;
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return FALSE;
  if (w.imeEnabled) gtk_im_context_focus_in(w.im);
  noteFocusIn(w);
  return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return FALSE;
  gtk_im_context_focus_out(w.im);
  // Releases after this point go elsewhere. Keys left in the set would stay there, and their next
  // real press would be reported as a repeat.
  w.keysDown.clear();
  releaseAllKeys();
  if (!popupMenuTracking()) noteFocusOut(w);
  return FALSE;
}

void onActiveChanged(GObject*, GParamSpec*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return;
  deliverGuarded(w, Message::Activate, gtk_window_is_active(GTK_WINDOW(w.window)) ? 1 : 0, 0);
}

// ---- keys ----

// The key's symbol without modifiers, so that Shift+1 is still the key "1"; the keypad keeps the
// symbol that Num Lock gives it.
uint32_t baseKeysym(const GdkEventKey* e) {
  // With Num Lock on, keypad 4 arrives as KP_4, otherwise as KP_Left; both lie in this range.
  // Translating without modifiers, as below, would lose the difference.
  if (e->keyval >= GDK_KEY_KP_Space && e->keyval <= GDK_KEY_KP_9) return e->keyval;
  guint keyval = 0;
  if (gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_window_get_display(e->window)),
                                          e->hardware_keycode, static_cast<GdkModifierType>(0), e->group, &keyval,
                                          nullptr, nullptr, nullptr)) {
    return keyval;
  }
  return e->keyval;
}

intptr_t keyParam(const GdkEventKey* e, bool alt, bool wasDown, bool up) {
  // The low bits hold a repeat count of 1, bits 16 to 23 the scan code. X keycodes lie 8 above the
  // kernel's: the A key of a US keyboard has keycode 38, so 30 (0x1E) goes in and gives
  // 0x001E0001. Its release, with wasDown and up, gives 0xC01E0001.
  uint32_t p = 1u | ((static_cast<uint32_t>(e->hardware_keycode - 8) & 0xFFu) << 16);
  if (alt) p |= 1u << 29;
  if (wasDown) p |= 1u << 30;
  if (up) p |= 1u << 31;
  return static_cast<intptr_t>(p);
}

bool sendChar(TopLevelWindow& w, uint32_t message, uint32_t character) {
  return deliverGuarded(w, message, character, 1);
}

// Characters the input method committed: the result of a composition, or typed characters.
bool sendCommits(TopLevelWindow& w, const std::vector<std::string>& commits, bool composed) {
  for (const std::string& text : commits) {
    if (composed) {
      // The message carries only a flag and the procedure fetches the text through
      // getImeResultString, so it must be stored first.
      w.imeResult = Encoding::utf8ToWide(text);
      if (!deliverGuarded(w, Message::ImeComposition, 0, ImeResultString)) return false;
      continue;
    }
    for (wchar_t c : Encoding::utf8ToWide(text)) {
      if (!sendChar(w, Message::Char, static_cast<uint32_t>(c))) return false;
    }
  }
  return true;
}

// Set by discardPendingChars while a key's KeyDown is handled.
bool g_discardChars = false;
KeyBeforeInputMethod g_keyBeforeInputMethod;

gboolean onKeyPress(GtkWidget*, GdkEventKey* e, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return TRUE;
  // Handed on to the focused foreign widget by the window's default handler.
  if (embeddedWidgetHasFocus(w)) return FALSE;
  WindowHold hold(w);
  g_discardChars = false;
  const uint32_t keysym = baseKeysym(e);
  const uint32_t vk = KeyTranslation::virtualKeyFromKeysym(keysym);
  // The event's state is the one before the key took effect: a press of Shift arrives without the
  // Shift bit, and noteModifiers clears it. The key itself must be noted second to count as down;
  // on release the same order clears a bit that is still set.
  noteModifiers(e->state);
  if (vk) noteKey(vk, true);
  // A failed insert means the keycode is already down, so this is auto-repeat. Hardware codes are
  // kept, not symbols, so a release finds its press even if Shift changed in between.
  const bool wasDown = !w.keysDown.insert(e->hardware_keycode).second;
  const bool control = (e->state & GDK_CONTROL_MASK) != 0;
  const bool alt = (e->state & GDK_MOD1_MASK) != 0 || vk == VirtualKey::Menu;
  // Alt+F and F10 go out as system keys; Ctrl+Alt+Q does not, as Control cancels the effect of
  // Alt.
  const bool sys = (alt && !control) || vk == VirtualKey::F10;
  const intptr_t lParam = keyParam(e, alt, wasDown, false);
  uint32_t modifiers = 0;
  if (e->state & GDK_SHIFT_MASK) modifiers |= KeyTranslation::ModShift;
  if (control) modifiers |= KeyTranslation::ModControl;
  if (e->state & GDK_MOD1_MASK) modifiers |= KeyTranslation::ModAlt;
  // A chord the focused control claims goes past the input method, which might switch itself.
  const bool claimed = vk && g_keyBeforeInputMethod && g_keyBeforeInputMethod(vk, modifiers);

  if (w.imeEnabled && !claimed) {
    const bool wasComposing = w.preedit;
    // The filter can emit commit from inside its call. While this flag is set onCommit only stores
    // the text, so KeyDown reaches the procedure ahead of the characters.
    w.collectingCommits = true;
    w.commits.clear();
    const bool filtered = gtk_im_context_filter_keypress(w.im, e) != FALSE;
    w.collectingCommits = false;
    if (filtered) {
      // The key that finishes a composition may end the preedit inside the filter, so the value
      // from before the call counts too; otherwise the text would go out as typed characters and
      // not as a result.
      const bool composing = wasComposing || w.preedit;
      const std::vector<std::string> commits = std::move(w.commits);
      if (!deliverGuarded(w, Message::KeyDown, composing ? VirtualKey::ProcessKey : vk, lParam)) return TRUE;
      if (!g_discardChars) sendCommits(w, commits, composing);
      return TRUE;
    }
  }

  w.sysDefaultReached = false;
  if (!deliverGuarded(w, sys ? Message::SysKeyDown : Message::KeyDown, vk, lParam)) return TRUE;
  // The character comes from the full symbol, not the base one: on a US layout Shift+1 is the key
  // "1" but yields "!". Zero means that no character follows.
  if (const uint32_t c = g_discardChars ? 0 : KeyTranslation::characterFromKeysym(e->keyval, modifiers)) {
    if (!sendChar(w, sys ? Message::SysChar : Message::Char, c)) return TRUE;
  }
  // Keys of the desktop that nobody took open the menu bar (access keys, F10).
  return sys && w.sysDefaultReached ? FALSE : TRUE;
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return TRUE;
  WindowHold hold(w);
  const uint32_t vk = KeyTranslation::virtualKeyFromKeysym(baseKeysym(e));
  noteModifiers(e->state);
  // Recorded before the test for a foreign widget, because a key may be pressed here and let go
  // after the focus has moved there; it would otherwise stay down.
  if (vk) noteKey(vk, false);
  w.keysDown.erase(e->hardware_keycode);
  if (embeddedWidgetHasFocus(w)) return FALSE;
  if (w.imeEnabled && gtk_im_context_filter_keypress(w.im, e)) return TRUE;
  const bool control = (e->state & GDK_CONTROL_MASK) != 0;
  const bool alt = (e->state & GDK_MOD1_MASK) != 0 || vk == VirtualKey::Menu;
  const bool sys = (alt && !control) || vk == VirtualKey::F10;
  w.sysDefaultReached = false;
  if (!deliverGuarded(w, sys ? Message::SysKeyUp : Message::KeyUp, vk, keyParam(e, alt, true, true))) return TRUE;
  return sys && w.sysDefaultReached ? FALSE : TRUE;
}

// ---- the input method ----

void onCommit(GtkIMContext*, gchar* text, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed) return;
  // Commits outside a key press, such as a candidate picked with the mouse, have no KeyDown to
  // wait for and go out at once. The text belongs to GTK, so the deferred path stores a copy.
  if (w.collectingCommits) {
    w.commits.emplace_back(text);
    return;
  }
  sendCommits(w, {text}, w.preedit);
}

void onPreeditStart(GtkIMContext*, gpointer data) {
  TopLevelWindow& w = of(data);
  // A second start without an end in between is dropped, which keeps the start and end messages in
  // pairs.
  if (w.destroyed || w.preedit) return;
  w.preedit = true;
  deliverGuarded(w, Message::ImeStartComposition, 0, 0);
}

void onPreeditChanged(GtkIMContext*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (!w.destroyed && w.preedit) deliverGuarded(w, Message::ImeComposition, 0, ImeCompositionString);
}

void onPreeditEnd(GtkIMContext*, gpointer data) {
  TopLevelWindow& w = of(data);
  if (w.destroyed || !w.preedit) return;
  w.preedit = false;
  deliverGuarded(w, Message::ImeEndComposition, 0, 0);
}

}  // namespace

// The area, window and input method context must exist by now, and w must stay at its address
// while they can still emit, since the connections hold a bare pointer. Handlers connected this
// way run before GTK's default key handling, so TRUE keeps a key from the focused widget and FALSE
// hands it on.
void connectWindowEvents(TopLevelWindow& w) {
  g_signal_connect(w.area, "draw", G_CALLBACK(onDraw), &w);
  g_signal_connect(w.area, "size-allocate", G_CALLBACK(onAllocate), &w);
  g_signal_connect(w.area, "realize", G_CALLBACK(onRealize), &w);
  g_signal_connect(w.area, "unrealize", G_CALLBACK(onUnrealize), &w);
  g_signal_connect(w.area, "button-press-event", G_CALLBACK(onButton), &w);
  g_signal_connect(w.area, "button-release-event", G_CALLBACK(onButton), &w);
  g_signal_connect(w.area, "motion-notify-event", G_CALLBACK(onMotion), &w);
  g_signal_connect(w.area, "enter-notify-event", G_CALLBACK(onCrossing), &w);
  g_signal_connect(w.area, "leave-notify-event", G_CALLBACK(onCrossing), &w);
  g_signal_connect(w.area, "scroll-event", G_CALLBACK(onScroll), &w);
  g_signal_connect(w.area, "grab-broken-event", G_CALLBACK(onGrabBroken), &w);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(onDelete), &w);
  g_signal_connect(w.window, "configure-event", G_CALLBACK(onConfigure), &w);
  g_signal_connect(w.window, "window-state-event", G_CALLBACK(onWindowState), &w);
  g_signal_connect(w.window, "map-event", G_CALLBACK(onMap), &w);
  g_signal_connect(w.window, "focus-in-event", G_CALLBACK(onFocusIn), &w);
  g_signal_connect(w.window, "focus-out-event", G_CALLBACK(onFocusOut), &w);
  g_signal_connect(w.window, "notify::is-active", G_CALLBACK(onActiveChanged), &w);
  g_signal_connect(w.window, "key-press-event", G_CALLBACK(onKeyPress), &w);
  g_signal_connect(w.window, "key-release-event", G_CALLBACK(onKeyRelease), &w);
  g_signal_connect(w.im, "commit", G_CALLBACK(onCommit), &w);
  g_signal_connect(w.im, "preedit-start", G_CALLBACK(onPreeditStart), &w);
  g_signal_connect(w.im, "preedit-changed", G_CALLBACK(onPreeditChanged), &w);
  g_signal_connect(w.im, "preedit-end", G_CALLBACK(onPreeditEnd), &w);
}

void discardPendingChars() { g_discardChars = true; }

// One hook serves all windows, and an empty one switches the check off. A true result skips the
// input method alone; the key's messages are still sent.
void setKeyBeforeInputMethod(KeyBeforeInputMethod hook) { g_keyBeforeInputMethod = std::move(hook); }

}  // namespace Platform
