/*
 * Runs modal GTK message boxes and maps between flag bits, GTK responses and result values. show()
 * builds a dialog, disables the other windows, lists the box in openList() and blocks in a nested
 * main loop until a response arrives, then undoes these steps. closeAll(), openBoxes() and
 * activateFocus() reach boxes through that shared list, so they are of use only to code called
 * from inside such a loop. The list and the widgets have no lock.
 */
#include "platform/window/MessageBox.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"

namespace Platform::MessageBox {

namespace {

// Lives on the stack of the show() call that runs the box; openList() holds only its address, so
// the entry must be erased before show() returns.
struct Open {
  GtkWidget* dialog;
  GtkWindow* owner;
  std::string text;
  std::string caption;
  uint32_t flags;
  // Each widget here carries a reference taken by disableOthers() and given back by enableAgain().
  std::vector<GtkWidget*> disabled;
};

// The boxes that are open, oldest first (a box opened from inside another's loop comes later).
std::vector<Open*>& openList() {
  static std::vector<Open*> list;
  return list;
}

// The answer for a box that ends without a button: flags 0x34 (YesNo with IconWarning) mask to 0x4
// and give ResultNo.
int closedAnswer(uint32_t flags) {
  switch (flags & 0xF) {
    case OkOnly: return ResultOk;
    case YesNo: return ResultNo;
    default: return ResultCancel;
  }
}

int responseResult(gint response) {
  switch (response) {
    case GTK_RESPONSE_OK: return ResultOk;
    case GTK_RESPONSE_CANCEL: return ResultCancel;
    case GTK_RESPONSE_YES: return ResultYes;
    case GTK_RESPONSE_NO: return ResultNo;
    default: return 0;
  }
}

// 0 can mark "no button" because no Result has that value. Closing the box or closeAll() yields
// GTK_RESPONSE_DELETE_EVENT, which ends up in closedAnswer().
int toResult(gint response, uint32_t flags) {
  const int result = responseResult(response);
  return result != 0 ? result : closedAnswer(flags);
}

// The buttons in their order on the box, as responses.
std::vector<gint> buttonResponses(uint32_t flags) {
  switch (flags & 0xF) {
    case OkCancel: return {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL};
    case YesNoCancel: return {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL};
    case YesNo: return {GTK_RESPONSE_YES, GTK_RESPONSE_NO};
    default: return {GTK_RESPONSE_OK};
  }
}

const char* buttonLabel(gint response) {
  switch (response) {
    case GTK_RESPONSE_CANCEL: return "_Cancel";
    case GTK_RESPONSE_YES: return "_Yes";
    case GTK_RESPONSE_NO: return "_No";
    default: return "_OK";
  }
}

// Disables every other top-level window of the application for the time the box is open.
std::vector<GtkWidget*> disableOthers(GtkWidget* dialog) {
  std::vector<GtkWidget*> disabled;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    // Windows already insensitive are skipped, so each is restored by whoever disabled it. A
    // second box opened from the first one's loop disables the first dialog but leaves the windows
    // the first had disabled alone, and they stay disabled when the second closes.
    if (w == dialog || !gtk_widget_get_visible(w) || !gtk_widget_get_sensitive(w)) continue;
    // The loop may destroy a window while the box is open; the reference keeps the pointer valid
    // for openBoxes() and enableAgain().
    g_object_ref(w);
    gtk_widget_set_sensitive(w, FALSE);
    disabled.push_back(w);
  }
  // Only the list belongs to the caller, not the windows in it.
  g_list_free(list);
  return disabled;
}

void enableAgain(const std::vector<GtkWidget*>& disabled) {
  for (GtkWidget* w : disabled) {
    gtk_widget_set_sensitive(w, TRUE);
    g_object_unref(w);
  }
}

}  // namespace

int show(const std::string& text, const std::string& caption, uint32_t flags, void* owner) {
  if (!MainLoop::toolkitReady()) {
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    return closedAnswer(flags);
  }
  GtkWindow* parent = owner ? GTK_WINDOW(owner) : nullptr;
  // The icon is compared as a whole value, not bit by bit: IconWarning (0x30) contains the bit of
  // IconError (0x10).
  const uint32_t icon = flags & 0xF0;
  const GtkMessageType type = icon == IconError         ? GTK_MESSAGE_ERROR
                              : icon == IconWarning     ? GTK_MESSAGE_WARNING
                              : icon == IconInformation ? GTK_MESSAGE_INFO
                                                        : GTK_MESSAGE_OTHER;
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             type, GTK_BUTTONS_NONE, "%s", Encoding::displayUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Encoding::displayUtf8(caption).c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  const std::vector<gint> responses = buttonResponses(flags);
  // GTK puts the affirmative button last: the buttons are added in reverse.
  for (auto it = responses.rbegin(); it != responses.rend(); ++it) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), buttonLabel(*it), *it);
  }
  // The index is clamped to the buttons present: DefaultButton3 on a YesNo box gives min(2, 1) =
  // 1, the No button. With both flags set, DefaultButton3 wins.
  const size_t defaultIndex = (flags & DefaultButton3) ? 2 : (flags & DefaultButton2) ? 1 : 0;
  const gint defaultResponse = responses[std::min(defaultIndex, responses.size() - 1)];
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultResponse);
  // openBoxes() and activateFocus() go by the focus, not by the default response, so both are put
  // on the same button.
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), defaultResponse)) {
    gtk_widget_grab_focus(button);
  }

  Open open{dialog, parent, text, caption, flags, {}};
  // Runs before gtk_dialog_run, so that no other window takes input once the loop starts.
  open.disabled = disableOthers(dialog);
  openList().push_back(&open);
  // gtk_dialog_run spins a nested loop: hand-offs, timers and signals go on being served.
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  std::erase(openList(), &open);
  gtk_widget_destroy(dialog);
  // Comes before the owner is presented, so that it accepts input again when it comes to the
  // front.
  enableAgain(open.disabled);
  if (parent) gtk_window_present(parent);
  return toResult(response, flags);
}

void closeAll() {
  // Walks a copy, since handlers of the response may change the list. The response only ends each
  // box's loop; the show() calls then return from the innermost outwards and erase their own
  // entries.
  for (Open* open : std::vector<Open*>(openList())) {
    gtk_dialog_response(GTK_DIALOG(open->dialog), GTK_RESPONSE_DELETE_EVENT);
  }
}

std::vector<OpenBox> openBoxes() {
  std::vector<OpenBox> boxes;
  for (const Open* open : openList()) {
    bool enabled;
    if (open->owner) {
      enabled = gtk_widget_get_sensitive(GTK_WIDGET(open->owner));
    } else {
      // Without an owner, the windows this box disabled stand in for it: one of them being
      // sensitive again counts as enabled.
      enabled = std::any_of(open->disabled.begin(), open->disabled.end(),
                            [](GtkWidget* w) { return gtk_widget_get_sensitive(w) != FALSE; });
    }
    int focused = 0;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(open->dialog));
    if (focus) {
      focused = responseResult(gtk_dialog_get_response_for_widget(GTK_DIALOG(open->dialog), focus));
    }
    boxes.push_back({open->text, open->caption, open->flags, enabled, focused});
  }
  return boxes;
}

bool activateFocus() {
  if (openList().empty()) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(openList().back()->dialog));
  return focus && gtk_widget_activate(focus);
}

}  // namespace Platform::MessageBox
