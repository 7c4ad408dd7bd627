/*
 * Runs modal dialogs built from a list of items: it measures them, makes a window with one row per
 * item and a button row, and pumps messages until the dialog ends. DialogTemplate::create drives
 * the run: computeLayout sizes the rows, layout places the window and has the items make their
 * controls, and a loop then processes messages until end clears running_ or a quit is requested.
 * Buttons, keys and the close box meet in command, which submits, cancels or runs a button's
 * action. The window owns the controls, while items and okButton_ hold plain pointers that are
 * cleared before it goes. Subclass objects share one table of watchers per control, through which
 * dispatch offers messages.
 */
#include "ui/dialog/DialogTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unordered_map>

#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "foundation/TranslateService.h"
#include "graphics/ResourceFontFace.h"
#include "graphics/ResourceText.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/EditControl.h"
#include "ui/control/TextControl.h"
#include "ui/dialog/DialogItems.h"
#include "ui/window/ModalScope.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace {

// The subclasses of each watched control, in registration order.
std::unordered_map<WindowMouse*, std::vector<Subclass*>>& subclasses() {
  // Made at the first call. Keys are plain control addresses, and a control without watchers has
  // no entry, since removeProc erases a list that becomes empty.
  static std::unordered_map<WindowMouse*, std::vector<Subclass*>> table;
  return table;
}

}  // namespace

void Subclass::registerProc(WindowMouse* control, Proc procedure) {
  // One object watches one control at a time, so an earlier registration ends first. With a null
  // control the call does no more than that.
  removeProc();
  if (!control) return;
  proc = std::move(procedure);
  hwnd = control;
  subclasses()[control].push_back(this);
}

// Leaves proc in place, because this may be called from inside that very procedure while it runs.
// Calling it again, or without a registration, does nothing.
void Subclass::removeProc() {
  if (!hwnd) return;
  auto it = subclasses().find(hwnd);
  if (it != subclasses().end()) {
    std::erase(it->second, this);
    if (it->second.empty()) subclasses().erase(it);
  }
  hwnd = nullptr;
}

bool Subclass::dispatch(WindowMouse* control, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  auto it = subclasses().find(control);
  if (it == subclasses().end()) return false;
  // A copy: a procedure may remove itself.
  const std::vector<Subclass*> watching = it->second;
  // With A registered before B, B is asked first, and A only if B answers false. The copy holds
  // plain pointers, so a watcher that another one unregisters during the pass is still called, and
  // every watcher in it has to exist until the pass ends.
  for (auto s = watching.rbegin(); s != watching.rend(); ++s) {
    if ((*s)->proc && (*s)->proc(*s, control, message, wParam, lParam)) return true;
  }
  return false;
}

}  // namespace Window

namespace Dialog {

namespace Msg = Platform::Message;
namespace VK = Platform::VirtualKey;

namespace {

// The dialog line height of the last layout.
int32_t g_dialogLineHeight = 0;
// The head of a chain: create stores the former value in outer_ and puts it back at the end, so a
// dialog opened from a dialog returns to the outer one.
DialogTemplate* g_current = nullptr;

// The control font as the dialogs measure their texts.
Platform::Draw::TextFormat& measureFormat(bool bold) {
  static std::shared_ptr<Platform::Draw::TextFormat> normal, heavy;
  // A reference to the static pointer itself, so the assignment below fills the cache. Each weight
  // is made once, at its first use, and kept.
  std::shared_ptr<Platform::Draw::TextFormat>& format = bold ? heavy : normal;
  if (!format) {
    const Resource::GdiFontList fonts;
    const Resource::GdiFontList::Font& f = bold ? fonts.bold : fonts.normal;
    format = Resource::TextFormat::create(f.faceName, static_cast<float>(f.height), f.weight);
  }
  return *format;
}

Control::TextSize measureText(const std::wstring& text, bool bold) {
  // An empty text has no height either, so code that needs a line height has to measure a real
  // text.
  if (text.empty()) return {0, 0};
  const auto layout = Resource::TextLayout::create(measureFormat(bold), text.c_str(), 0);
  return Control::textSize(*layout);
}

// Without a settings service the answer is false, and computeLayout then makes a dialog that shows
// OK ignore Enter.
bool enterSubmits() {
  const Setting::SettingService* settings = Setting::SettingService::instance();
  return settings && settings->EnableEnterSubmit != 0;
}

}  // namespace

int32_t DialogMeasure::textWidth(const std::wstring& text, bool bold) const { return measureText(text, bold).width; }
int32_t DialogMeasure::textHeight(const std::wstring& text, bool bold) const { return measureText(text, bold).height; }
int32_t DialogMeasure::editLineHeight() const {
  const Control::ControlFont font;
  if (font.textFormatList || Resource::SharedTextFormats::list()) {
    // Rounded up so that a fractional line is not cut: 16.2 gives 17.
    return static_cast<int32_t>(std::ceil(font.fontEntry(Control::ControlFont::kEditControl).getLineHeight()));
  }
  // A layout computed while no window holds the interface's formats: the same entry, made here.
  Resource::TextFormatList own;
  return static_cast<int32_t>(std::ceil(own[Control::ControlFont::kEditControl].getLineHeight()));
}

std::wstring translateDialog(const wchar_t* text) {
  // Null gives an empty string, since a std::wstring must not be built from a null pointer.
  if (!text) return {};
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Dialog, text);
}

void showItemToolTip(Window::WindowControl& control, const std::wstring& label, const std::wstring& detail) {
  const Window::MouseRect& r = control.controlRect;
  // One pixel below the control's bottom edge, turned from client into screen coordinates.
  const Platform::Point screen = Platform::clientToScreen(control.window, {r.left, r.top + r.height + 1});
  std::wstring text = label;
  if (!detail.empty()) {
    // The label alone goes through the message table; the detail is shown as it is.
    if (Translate::TranslateService::isActive()) {
      text =
          Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Message, label.c_str());
    }
    text += L" " + detail;
  }
  Window::ToolTips::show(screen, text, Window::ToolTips::kBelowWindowTimeout);
}

// ---- the item base ----

DialogItem::~DialogItem() = default;

// Layout calls create on every item and submitAll calls submit, so an item class has to override
// both. Only measure has a harmless default, for items that need no size of their own.
void DialogItem::create(DialogTemplate&, int32_t, int32_t, int32_t, int32_t) {
  throw System::makeException("Dialog::DialogItem::create", "not implement.");
}
bool DialogItem::submit() { throw System::makeException("Dialog::DialogItem::submit", "not implement."); }
void DialogItem::update() { throw System::makeException("Dialog::DialogItem::update", "not implement."); }
void DialogItem::measure(const DialogMeasure&) {}

// An empty name passes, as it holds no forbidden character; "a:b" is refused. With a null control
// the answer is the same but no tooltip appears.
bool DialogItem::checkName(const std::wstring& text, Window::WindowControl* control) {
  static const std::wstring forbidden = L"\\/:*?\"'<>|%=,.";
  if (text.find_first_of(forbidden) == std::wstring::npos) return true;
  // The detail spells out the forbidden set by hand, so the two strings have to change together.
  if (control) showItemToolTip(*control, L"使用できない文字が含まれています", L"  \\ / :*? \"'<>|%=,.");
  return false;
}

// ---- the dialog's window ----

// The top-level window of one running dialog: the program's window class, owned and not
// resizable, with its controls drawn by the program. It owns the controls the items make.
class DialogTemplate::DialogWindow final : public Media::RenderTargetWindow, public Window::WindowProcHook {
 public:
  DialogWindow(DialogTemplate& dialog, Platform::WindowHandle owner, const std::wstring& title, int32_t w, int32_t h)
      : dialog_(dialog) {
    window = Platform::createWindow(Window::WindowService::kClassName, title, Platform::StyleOwned,
                                    Platform::kDefaultPosition, Platform::kDefaultPosition, w, h, owner);
    if (!window) throw System::makeLastErrorException("DialogBoxIndirectParam", "Dialog::DialogTemplate::create");
    // The class has two bases, so its WindowProcHook part need not lie at the object's own
    // address. The cast stores the address of that part, and whoever reads the user data has to
    // take it as a WindowProcHook.
    Platform::setUserData(window, static_cast<Window::WindowProcHook*>(this));
    Platform::setWindowResizable(window, false);
    createRenderTarget(*Platform::windowSurface(window));
    source = {0, 0, w, h};
    resize(w, h);
    // The list receives pointers to source, not only its present values, so source has to live as
    // long as the list. Layout later writes the final size into it.
    list = std::make_unique<Window::WindowControlList>(window, *this, 100, &source, &source);
  }
  ~DialogWindow() {
    // The controls go before their list and the window.
    controls.clear();
    list.reset();
    // The window may already be gone by now. Otherwise the user data is cleared first, so that
    // messages sent during the destruction do not find this half-destroyed object.
    if (Platform::isWindow(window)) {
      Platform::setUserData(window, nullptr);
      Platform::destroyWindow(window);
    }
  }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  intptr_t windowProc(Platform::WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    switch (message) {
      // The client size comes packed in lParam, width in the low word and height in the high one.
      // The surface is resized before the controls are laid out and painted on it.
      case Msg::Size: {
        const auto w = static_cast<int32_t>(Platform::loWord(static_cast<uintptr_t>(lParam)));
        const auto h = static_cast<int32_t>(Platform::hiWord(static_cast<uintptr_t>(lParam)));
        resize(w, h);
        Window::WindowControl::layoutChildren(*list);
        paintAll();
        return 0;
      }
      case Msg::Paint:
        paintAll();
        Platform::validateWindow(handle);
        return 0;
      // Closing only asks for a cancel. The window stays until the loop in create ends, so the
      // controls still exist while the command is handled.
      case Msg::Close: dialog_.command(kCommandCancel); return 0;
      case Msg::Command: dialog_.command(static_cast<int32_t>(static_cast<uint32_t>(wParam))); return 0;
      case Msg::Destroy: return 0;
      default:
        // Size, paint, close and destroy do not reach onMessage. Command ids other than those of
        // the buttons get there by way of command.
        if (dialog_.onMessage(message, wParam, lParam)) return 0;
        return Platform::defWindowProc(handle, message, wParam, lParam);
    }
  }

  void paintAll() {
    const Platform::Rect r = Platform::getClientRect(window);
    // Nothing can be drawn on an empty client area, so no draw scope is opened. The background
    // goes first because the controls are painted over it.
    if (r.width() <= 0 || r.height() <= 0) return;
    DrawScope scope(*this, 0, 0, r.width(), r.height(), true);
    fillRectangle(0, 0, static_cast<float>(r.width()), static_cast<float>(r.height()),
                  brushes[Window::StyleBrushList::Background]);
    Window::WindowControl::paintChildren(*list);
  }

  Platform::WindowHandle window = nullptr;
  Window::MouseRect source;
  std::unique_ptr<Window::WindowControlList> list;
  std::vector<std::unique_ptr<Window::WindowControl>> controls;

 private:
  DialogTemplate& dialog_;
};

// ---- the template ----

DialogTemplate::DialogTemplate(const wchar_t* caption) : title(caption) {}
// Defined here because window_ is a unique_ptr to DialogWindow, which is a complete type only in
// this file.
DialogTemplate::~DialogTemplate() = default;

int32_t DialogTemplate::dialogLineHeight() { return g_dialogLineHeight; }
DialogTemplate* DialogTemplate::current() { return g_current; }

// Null unless create is running, so it can be used to ask whether there is a window. The accessors
// below return references and throw instead.
Platform::WindowHandle DialogTemplate::window() const { return window_ ? window_->window : nullptr; }
Window::WindowControlList& DialogTemplate::controls() {
  if (!window_) throw System::makeException("Dialog::DialogTemplate::controls", "dialog not created.");
  return *window_->list;
}
Media::RenderTargetWindow& DialogTemplate::target() {
  if (!window_) throw System::makeException("Dialog::DialogTemplate::target", "dialog not created.");
  return *window_;
}

// The control lives until the dialog's window is released. Pointers kept to it, such as an item's
// hwnd, are valid no longer than that.
void DialogTemplate::keep(std::unique_ptr<Window::WindowControl> control) {
  if (!window_) throw System::makeException("Dialog::DialogTemplate::keep", "dialog not created.");
  window_->controls.push_back(std::move(control));
}

bool DialogTemplate::onMessage(uint32_t, uintptr_t, intptr_t) { return false; }

DialogTemplate::Layout DialogTemplate::computeLayout(const DialogMeasure& measure) {
  Layout out;
  // A field's text sits 4 pixels inside its border on each side: the line is at least the edit
  // font's line plus 4, so that a row (the line plus 4) shows a field's whole line.
  const int32_t textHeight = measure.textHeight(L"!#@/");
  // With a text height of 18 and an edit line of 16 the line is max(18, 20) = 20 and a row 24. A
  // text height of 0 keeps both at 0.
  g_dialogLineHeight = textHeight == 0 ? 0 : std::max(textHeight, measure.editLineHeight() + 4);
  lineHeight_ = g_dialogLineHeight == 0 ? 0 : g_dialogLineHeight + 4;
  const int32_t lh = lineHeight_;
  // In automatic mode OK appears with two or more items, or with one item that has its own height.
  // A single one-line item goes without it, so Enter submits it unless ignoreEnter was set
  // beforehand.
  showOk = items.size() >= 2;
  // Controls get at least 300 pixels. The 18 is the top margin of 12 plus 6 extra above the button
  // row: two rows of 24 give 18 + 30 + 30 = 78 for buttonTop.
  int32_t running = 18, labelWidth = 0, controlWidth = 300;
  bool anyLabel = false;
  for (const auto& item : items) {
    // Must come before the height test, because measure may set the height, and a height other
    // than 0 also turns OK on.
    item->measure(measure);
    if (item->height != 0) {
      showOk = true;
    } else {
      item->height = lh;
    }
    if (item->label && *item->label) {
      anyLabel = true;
      labelWidth = std::max(labelWidth, measure.textWidth(translateDialog(item->label)));
    }
    running += item->height + 6;
    controlWidth = std::max(controlWidth, item->width);
  }
  // Any okMode but 0 overrules the automatic choice: 1 shows OK, 2 and 3 hide it.
  if (okMode != 0) showOk = okMode == 1;
  out.buttonRow = showOk || !buttons.empty() || note.has_value();
  out.buttonTop = running;
  // Continuing with a buttonTop of 78 and a line of 24: 78 + 12 + 24 = 114, which leaves 12 pixels
  // under the buttons.
  out.clientHeight = out.buttonRow ? running + 12 + lh : running;
  // These flags are only ever switched on here, so a caller's own true is kept. Mode 3 has no OK
  // button but is still centred and deaf to Enter.
  if (showOk || okMode == 3) {
    centered = true;
    if (okMode == 3 || !enterSubmits()) ignoreEnter = true;
  }
  out.labelWidth = anyLabel ? labelWidth + 8 : 0;
  // The requested width is a minimum. A label of 60 gives a column of 68, and 68 + 300 + 24 = 392
  // wins over a request of 350.
  out.clientWidth = std::max(out.labelWidth + controlWidth + 24, width);
  out.clientHeight = std::max(out.clientHeight, height);
  width = out.clientWidth;
  height = out.clientHeight;
  return out;
}

Platform::Point DialogTemplate::placeWindow(bool centeredOnOwner, const Platform::Rect& owner, Platform::Point cursor,
                                            int32_t w, int32_t h, const Platform::Rect& workArea) {
  // An owner starting at 100 and 800 wide puts a window of 400 at 100 + 200 = 300. This branch
  // does not look at the work area.
  if (centeredOnOwner) {
    return {owner.left + (owner.width() - w) / 2, owner.top + (owner.height() - h) / 2};
  }
  Platform::Point p{std::min(cursor.x, owner.right - w), std::min(cursor.y, owner.bottom - h)};
  // Kept inside the monitor's work area on every side, so no part opens off-screen.
  if (workArea.width() > 0 && workArea.height() > 0) {
    // The left and top limits are applied last, so a window larger than the work area keeps its
    // top-left corner visible. With a right edge of 1920, a point at 1800 moves to 1520 for a
    // width of 400.
    p.x = std::max(std::min(p.x, workArea.right - w), workArea.left);
    p.y = std::max(std::min(p.y, workArea.bottom - h), workArea.top);
  }
  return p;
}

// Needs window_ to exist already, because items make their controls in its list. The window is
// given its final size before any row is made.
void DialogTemplate::layout() {
  DialogWindow& dw = *window_;
  const DialogMeasure measure;
  const Layout l = computeLayout(measure);
  const int32_t lh = lineHeight_;
  const Platform::WindowHandle owner = ownerWindow_;
  // The toolkit window takes precedence over the owner, and without either the whole virtual
  // screen is the frame.
  const Platform::Rect ownerRect = toolkitOwner ? Platform::getToolkitWindowRect(toolkitOwner)
                                   : owner      ? Platform::getWindowRect(owner)
                                                : Platform::getVirtualScreen();
  // While a popup menu is open its own point is used, so the dialog opens where the menu did and
  // not where the mouse has moved since.
  const Platform::Point cursor = Window::popupMenuOpen ? Window::popupMenuPoint : Platform::getCursorPos();
  const Platform::Point at =
      placeWindow(centered, ownerRect, cursor, width, height,
                  Platform::getWorkArea(centered ? Platform::Point{ownerRect.left + ownerRect.width() / 2,
                                                                   ownerRect.top + ownerRect.height() / 2}
                                                 : cursor));
  Platform::moveWindow(dw.window, at.x, at.y, width, height);
  dw.source = {0, 0, width, height};
  dw.resize(width, height);

  // Made anew for each run and before the rows, because an item's create can reach it through
  // focusGroup.
  focusGroup_ = std::make_shared<std::vector<Control::EditFocusGroup*>>();
  int32_t y = 12;
  for (const auto& item : items) {
    int32_t x = 12;
    // A row without a label starts at the left margin and also covers the label column. A label of
    // one blank counts as a label and keeps the column.
    if (item->label && *item->label) {
      auto label =
          std::make_unique<Control::TextControl>(*dw.list, 12, y, l.labelWidth, lh, translateDialog(item->label), 0);
      keep(std::move(label));
      x += l.labelWidth;
    }
    // What remains after the label column and the two margins: 392 - 68 - 24 = 300 with a label,
    // 368 without one.
    const int32_t w = std::max(0, width - (x - 12) - 24);
    item->create(*this, x, y, w, item->height);
    y += item->height + 6;
  }
  int32_t x = 12;
  if (note) {
    const int32_t noteWidth = measure.textWidth(translateDialog(note->c_str()));
    keep(std::make_unique<Control::TextControl>(*dw.list, 12, l.buttonTop, noteWidth, lh,
                                                translateDialog(note->c_str()), 0));
    // The left margin, the note and a gap of 12, so a note of 100 pixels lets the buttons start at
    // 124.
    x = noteWidth + 24;
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    Button& b = buttons[i];
    // Set before the text check, so that an entry without a text has its command too. The id
    // encodes the index, so entries must not be inserted or reordered while the dialog runs.
    b.id = kFirstButtonId + static_cast<int32_t>(i);
    if (!b.text) continue;
    const int32_t bw = b.width != 0 ? b.width : 4 * lh;
    // Buttons run from left to right but stop at the right margin. With a line of 24 each is 96
    // wide, so they start at 12, 120 and so on.
    const int32_t bx = std::min(x, width - bw - 12);
    auto button = std::make_unique<Control::TextButtonControl>(*dw.list, bx, l.buttonTop, bw, lh, 0);
    button->text = translateDialog(b.text);
    // The handler captures the number and not a reference into buttons, whose elements may move
    // when the vector grows.
    const int32_t id = b.id;
    button->onClick = [this, id](Control::ButtonControl&) { command(id); };
    keep(std::move(button));
    x = bx + bw + 12;
  }
  if (showOk) {
    // Right-aligned: 392 - 96 - 12 = 284. In a window too narrow for that it starts at the left
    // margin.
    const int32_t bx = std::max(width - 4 * lh - 12, 12);
    auto ok = std::make_unique<Control::TextButtonControl>(*dw.list, bx, l.buttonTop, 4 * lh, lh, 0);
    ok->text = L"OK";
    ok->onClick = [this](Control::ButtonControl&) { command(kCommandOk); };
    // Taken before the move, which empties ok. Release clears the pointer again before the button
    // is destroyed.
    okButton_ = ok.get();
    keep(std::move(ok));
  }
  Window::WindowControl::layoutChildren(*dw.list);
  // Last, so that an override finds every control and the OK button. running_ is still false here,
  // so a call of end from the override has no effect.
  onInitialize();
}

void DialogTemplate::command(int32_t id) {
  // With two buttons, 10000 and 10001 select them, while 10002 falls through to onMessage. A
  // button's command returns without reaching onMessage.
  if (id >= kFirstButtonId && id - kFirstButtonId < static_cast<int32_t>(buttons.size())) {
    // The reference stays in use while the action runs, so an action must not change the buttons
    // vector.
    const Button& b = buttons[static_cast<size_t>(id - kFirstButtonId)];
    if (!b.action) throw std::bad_function_call();
    b.action();
    return;
  }
  if (id == kCommandEnter) {
    if (!ignoreEnter) submitAll();
  } else if (id == kCommandCancel) {
    end(false);
  } else if (id == kCommandOk) {
    submitAll();
  }
  // Also reached after a submit, a cancel or an ignored Enter. The controls still exist then,
  // because end only sets flags.
  onMessage(Msg::Command, static_cast<uintptr_t>(id), 0);
}

// Stops at the first refusal and leaves the dialog open; items before it have already stored their
// values. The pointers in submitItems are not owned and must still be valid here.
void DialogTemplate::submitAll() {
  if (!submitItems.empty()) {
    for (DialogItem* item : submitItems) {
      if (!item->submit()) return;
    }
  } else {
    for (const auto& item : items) {
      if (!item->submit()) return;
    }
  }
  end(true);
}

void DialogTemplate::end(bool submitted) {
  // Only the first call counts, so a later cancel cannot overwrite a submit. The window is left
  // alone, which lets a control's own click handler end the dialog; create tears it down once the
  // loop sees the flag.
  if (!running_) return;
  result_ = submitted;
  running_ = false;
}

namespace {

// The mouse service's roles as a popup command or a click that opened a dialog left them: saved
// when the dialog's loop starts and put back at its end, so that the dialog's controls get the
// mouse meanwhile.
class MouseRoleScope {
 public:
  explicit MouseRoleScope(std::function<bool(uint32_t)> keys) : mouse_(Window::WindowMouseService::instance()) {
    busy_ = Window::WindowMouseService::mouseDispatchBusy;
    // A dialog may be opened from inside a mouse dispatch. The flag is lowered for the nested loop
    // and gets its former value back at the end, even without a mouse service.
    Window::WindowMouseService::mouseDispatchBusy = false;
    if (!mouse_) return;
    press_ = mouse_->pressTarget;
    hover_ = mouse_->hoverTarget;
    // Read before the focus is released, since it could not be recovered afterwards.
    focus_ = mouse_->focusTarget;
    if (focus_) mouse_->releaseFocus(nullptr);
    mouse_->pressTarget = nullptr;
    mouse_->hoverTarget = nullptr;
    dispatchKey_ = mouse_->hooks.dispatchKey;
    mouse_->hooks.dispatchKey = std::move(keys);
  }
  ~MouseRoleScope() {
    Window::WindowMouseService::mouseDispatchBusy = busy_;
    // The saved state belongs to one service object, so nothing is put back if that is no longer
    // the current one.
    if (!mouse_ || Window::WindowMouseService::instance() != mouse_) return;
    mouse_->hooks.dispatchKey = std::move(dispatchKey_);
    const auto alive = [this](Window::WindowMouse* m) {
      // A control may have been destroyed while the dialog ran. The saved pointer is therefore
      // only compared with the registered objects, never followed, and becomes null when it is not
      // among them.
      return m && std::find(mouse_->objects.begin(), mouse_->objects.end(), m) != mouse_->objects.end() ? m : nullptr;
    };
    mouse_->pressTarget = alive(press_);
    mouse_->hoverTarget = alive(hover_);
    // The old focus returns only if nothing holds the focus by now.
    if (Window::WindowMouse* f = alive(focus_); f && !mouse_->focusTarget) mouse_->focusTarget = f;
  }
  MouseRoleScope(const MouseRoleScope&) = delete;
  MouseRoleScope& operator=(const MouseRoleScope&) = delete;

 private:
  Window::WindowMouseService* mouse_;
  bool busy_ = false;
  Window::WindowMouse* press_ = nullptr;
  Window::WindowMouse* hover_ = nullptr;
  Window::WindowMouse* focus_ = nullptr;
  std::function<bool(uint32_t)> dispatchKey_;
};

}  // namespace

// The order of the local objects matters, as they are destroyed in reverse: first the mouse roles
// are put back, then Release destroys the window, then the toolkit window gets its input back, and
// the modal scope ends last. This also holds when layout throws.
bool DialogTemplate::create(int32_t requestedWidth, Platform::WindowHandle owner) {
  Window::ToolTips::hide();
  Window::ModalScope modal;
  Window::WindowService& service = Window::WindowService::get();
  width = requestedWidth;
  // The layout writes its results into width and height. Both are set anew here, or a second run
  // could not become smaller than the one before.
  height = 0;
  ownerWindow_ = owner ? owner : service.mainWindow();
  std::wstring caption = translateDialog(title);
  if (caption.size() > 127) caption.resize(127);
  // The toolkit window gets its input back after the dialog's window has gone.
  struct ToolkitOwner {
    void* window;
    // Initialized after window, in the order of declaration, so the toolkit window is disabled as
    // this object is built. The answer is kept and handed to enableToolkitWindow at the end.
    bool modal = window ? Platform::disableToolkitWindow(window) : false;
    ~ToolkitOwner() {
      if (window) Platform::enableToolkitWindow(window, modal);
    }
  } toolkit{toolkitOwner};
  // Created with a size of 1 by 1, because layout needs a window to place controls in and only
  // then sets the real place and size.
  window_ = std::make_unique<DialogWindow>(*this, ownerWindow_, caption, 1, 1);
  if (toolkitOwner) Platform::setToolkitOwner(window_->window, toolkitOwner);
  struct Release {
    DialogTemplate& d;
    ~Release() {
      Window::ToolTips::hide();
      // Cleared before window_ is reset, which destroys the controls these pointers refer to. The
      // items themselves stay, so their values can be read after create returns.
      for (const auto& item : d.items) item->hwnd = nullptr;
      d.okButton_ = nullptr;
      d.window_.reset();
      d.focusGroup_.reset();
      d.running_ = false;
      g_current = d.outer_;
    }
  } release{*this};
  outer_ = g_current;
  g_current = this;
  // Keys that no field takes: Enter and Escape are the dialog's, Tab enters the fields, and no
  // shortcut of the main window runs meanwhile.
  MouseRoleScope roles([this](uint32_t key) {
    if (key == VK::Return) {
      command(kCommandEnter);
    } else if (key == VK::Escape) {
      command(kCommandCancel);
    } else if (key == VK::Tab) {
      focusFirstField();
    }
    return true;
  });
  // Done before the window is shown, so that it appears at its final place with its controls made.
  layout();
  result_ = false;
  running_ = true;
  Platform::showWindow(window_->window, Platform::ShowCommand::Show);
  Platform::setForegroundWindow(window_->window);
  Platform::setFocus(window_->window);
  focusFirstField();
  // A quit asked for meanwhile (the session's end) cancels the dialog, and every dialog around it,
  // so that the program can go on to its end.
  while (running_ && !Platform::MainLoop::quitRequested()) service.processOneMessage();
  // running_ is still true only when a quit request ended the loop, and that counts as cancelled.
  // The value is fixed before Release resets the flag.
  return running_ ? false : result_;
}

void DialogTemplate::focusFirstField() {
  // There is a group only from layout until the end of create. If no member can take the focus,
  // nothing changes.
  if (!focusGroup_) return;
  for (Control::EditFocusGroup* member : *focusGroup_) {
    if (member->canFocus()) {
      member->setFocus(true);
      return;
    }
  }
}

// ---- add operations ----

namespace {

template <class T>
T* addItem(DialogTemplate& dialog, const wchar_t* label) {
  auto item = std::make_unique<T>();
  // Only the pointer is kept, so the label text has to outlive the item; a string literal does.
  // The pointer returned is owned by items.
  item->label = label;
  return dialog.append(std::move(item));
}

}  // namespace

DialogItemText* DialogTemplate::addText(const std::wstring& text, bool required) {
  DialogItemText* item = addItem<DialogItemText>(*this, L"名前");
  item->text = text;
  item->required = required;
  return item;
}

DialogItemNameText* DialogTemplate::addNameText(const wchar_t* label, const std::wstring& text) {
  DialogItemNameText* item = addItem<DialogItemNameText>(*this, label);
  item->text = text;
  item->required = true;
  return item;
}

DialogItemMoveFrameText* DialogTemplate::addMoveFrameText(const wchar_t* label, const std::wstring& text) {
  DialogItemMoveFrameText* item = addItem<DialogItemMoveFrameText>(*this, label);
  item->text = text;
  item->required = true;
  return item;
}

DialogItemInteger* DialogTemplate::addInteger(const wchar_t* label, int32_t value, int32_t min, int32_t max) {
  DialogItemInteger* item = addItem<DialogItemInteger>(*this, label);
  item->value = value;
  item->min = min;
  item->max = max;
  return item;
}

DialogItemNumber* DialogTemplate::addNumber(const wchar_t* label, float value, double min, double max) {
  // Widened without rounding, so 0.1f arrives as about 0.100000001. An int value fits both
  // overloads equally well and does not compile without a cast.
  return addNumber(label, static_cast<double>(value), min, max);
}

DialogItemNumber* DialogTemplate::addNumber(const wchar_t* label, double value, double min, double max) {
  DialogItemNumber* item = addItem<DialogItemNumber>(*this, label);
  item->value = value;
  item->min = min;
  item->max = max;
  return item;
}

DialogItemListBox* DialogTemplate::addListBox(const wchar_t* label, int32_t selected) {
  DialogItemListBox* item = addItem<DialogItemListBox>(*this, label);
  item->selected = selected;
  return item;
}

DialogItemNameComboBox* DialogTemplate::addNameComboBox(const std::wstring& text) {
  DialogItemNameComboBox* item = addItem<DialogItemNameComboBox>(*this, L"ラベル");
  item->text = text;
  return item;
}

DialogItemStatic* DialogTemplate::addStatic(const std::wstring& text) {
  // The blank is a label that is not empty, so the text lines up with the controls of labelled
  // rows. addStaticWide passes null and gets the full width.
  DialogItemStatic* item = addItem<DialogItemStatic>(*this, L" ");
  item->text = text;
  return item;
}

DialogItemStatic* DialogTemplate::addStaticWide(const std::wstring& text) {
  DialogItemStatic* item = addItem<DialogItemStatic>(*this, nullptr);
  item->text = text;
  return item;
}

DialogItemMargin* DialogTemplate::addMargin(int32_t h) {
  DialogItemMargin* item = addItem<DialogItemMargin>(*this, nullptr);
  // A height other than 0 also turns the automatic OK button on, and 0 gives a whole row. With the
  // gap after each row, a margin of 10 takes 16 pixels.
  item->height = h;
  return item;
}

DialogItemSeparator* DialogTemplate::addSeparator() { return addItem<DialogItemSeparator>(*this, nullptr); }

DialogItemConfirmButton* DialogTemplate::addConfirmButton(const wchar_t* okText, const wchar_t* cancelText) {
  DialogItemConfirmButton* item = addItem<DialogItemConfirmButton>(*this, nullptr);
  item->okText = okText;
  item->cancelText = cancelText;
  return item;
}

DialogItemImageSize* DialogTemplate::addImageSize(const wchar_t* label, int32_t w, int32_t h) {
  DialogItemImageSize* item = addItem<DialogItemImageSize>(*this, label);
  // Kept apart from the item's own width and height, which are its size in the layout.
  item->widthValue = w;
  item->heightValue = h;
  return item;
}

}  // namespace Dialog
