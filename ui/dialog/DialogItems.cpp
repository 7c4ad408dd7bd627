/*
 * Builds the rows of a dialog: an item's create makes its controls through the dialog, and for an
 * input row submit reads them back into the item. Text that fails a check gets a tool tip at its
 * field and a false answer. The editable rows share DialogEditControl, which offers input to the
 * item's subclasses and message hook before the base edit control acts on it. Items keep plain
 * pointers to the controls they made, so create must come before submit. Where a button width or
 * icon size comes from measure, measure must come before create.
 */
#include "ui/dialog/DialogItems.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <regex>

#include "foundation/Exception.h"
#include "platform/draw/Brush.h"
#include "platform/window/Window.h"
#include "ui/window/ListBox.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"

namespace Dialog {

namespace Msg = Platform::Message;
namespace VK = Platform::VirtualKey;
using Window::StyleBrushList;

namespace {

// The edit controls keep the address of these patterns in inputPattern, so the strings must
// outlive the dialogs and stay at namespace scope.
const std::wstring kOneLine = L"[^\\n]";
const std::wstring kDigits = L"[0-9]";

// Strips only the plain space; tabs and full-width spaces stay. With "  1.5 " first is 2 and the
// last kept position 4, so three characters remain. Text of spaces alone returns early, because
// substr from npos would throw.
std::wstring trimBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// Answers false while there is no mouse service, so a key then counts as pressed without
// modifiers.
bool isModifierDown(uint32_t key) {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  return mouse && mouse->system().isKeyDown(key);
}

}  // namespace

// ---- checks ----

bool parseIntegerText(const std::wstring& text, int32_t& value) {
  if (text.empty()) return false;
  // wcstoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
  // earlier call would refuse a good number.
  errno = 0;
  wchar_t* end = nullptr;
  const long long parsed = std::wcstoll(text.c_str(), &end, 10);
  // end still at the start means that no digits were read. The value is parsed in 64 bits, so
  // 2147483648 is seen as out of range here and not cut down by the cast. On failure the caller's
  // value stays as it was.
  if (end == text.c_str() || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// Takes what wcstod takes after the spaces are trimmed, so "1e3" reads as 1000. The range is left
// to checkNumberText.
bool parseNumberText(const std::wstring& text, double& value) {
  const std::wstring trimmed = trimBlanks(text);
  if (trimmed.empty()) return false;
  wchar_t* end = nullptr;
  const double parsed = std::wcstod(trimmed.c_str(), &end);
  if (end == trimmed.c_str()) return false;
  value = parsed;
  return true;
}

std::wstring numberText(double value) {
  // The largest double needs 309 digits before the point under "%f", so 512 characters hold any
  // value.
  wchar_t buffer[512];
  std::swprintf(buffer, 512, L"%f", value);
  std::wstring text = buffer;
  if (text.find(L'.') != std::wstring::npos) {
    // Zeros are cut only once a point is known to be there, or whole numbers would lose their own.
    // 2.5 goes from "2.500000" to "2.5"; 100 goes from "100.000000" to "100." and then to "100".
    text.erase(text.find_last_not_of(L'0') + 1);
    if (!text.empty() && text.back() == L'.') text.pop_back();
  }
  return text;
}

bool checkIntegerText(Window::WindowControl& edit, const std::wstring& text, int32_t& value, int32_t min, int32_t max) {
  int32_t parsed = 0;
  const bool read = parseIntegerText(text, parsed);
  // A readable number is stored even when the range then refuses it: with 32 to 16384, "20" sets
  // value to 20, shows "(32 - 16384)" and answers false. Unreadable text leaves value alone.
  if (read) value = parsed;
  if (read && min <= parsed && parsed <= max) return true;
  wchar_t detail[64];
  std::swprintf(detail, 64, L"(%d - %d)", min, max);
  showItemToolTip(edit, L"値が不正です", detail);
  return false;
}

bool checkNumberText(Window::WindowControl& edit, const std::wstring& text, double& value, double min, double max) {
  double parsed = 0;
  // Unlike the integer check, this one stores nothing it refuses. Both comparisons are false for a
  // NaN, which wcstod can produce from "nan", so it is refused too.
  if (!text.empty() && parseNumberText(text, parsed) && min <= parsed && parsed <= max) {
    value = parsed;
    return true;
  }
  wchar_t detail[128];
  std::swprintf(detail, 128, L"(%.16lg - %.16lg)", min, max);
  showItemToolTip(edit, L"値が不正です", detail);
  return false;
}

// ---- the text field ----

DialogEditControl::DialogEditControl(Window::WindowControlList& list, DialogTemplate& owner, DialogItem& forItem,
                                     Kind fieldKind, int32_t x, int32_t y, int32_t w, int32_t h)
    : EditControl(list), dialog(owner), item(forItem), kind(fieldKind) {
  anchorX = x;
  anchorY = y;
  // A row narrower than its fixed parts could leave nothing for the field; the size is held at one
  // or more.
  anchorW = std::max(1, w);
  anchorH = std::max(1, h);
  if (kind == Kind::Number) {
    takesIme = false;
    inputPattern = &kDigits;
  } else if (kind == Kind::Text) {
    inputPattern = &kOneLine;
  }
  // The single-line kinds take part in the dialog's keyboard handling. The read-only text gets
  // neither the Enter and Escape callback nor a place in the focus group.
  if (kind != Kind::MultiLineReadOnly) {
    keyCallback = [this](uint32_t key) {
      if (key == VK::Return) {
        dialog.command(DialogTemplate::kCommandEnter);
        return true;
      }
      if (key == VK::Escape) {
        dialog.command(DialogTemplate::kCommandCancel);
        return true;
      }
      return false;
    };
    if (dialog.focusGroup()) setGroup(dialog.focusGroup());
  }
  // onTextChanged is looked up at the time of the edit, so an item may set it after the field has
  // been made.
  changeCallback = [this](EditControl&) {
    if (onTextChanged) onTextChanged(*this);
  };
  // The item's enabled flag is copied once, here; changing it later does not reach the field.
  enabled = item.enabled;
  if (!enabled) backgroundBrush = StyleBrushList::ButtonBodyDisable;
  updateLayout();
}

bool DialogEditControl::filter(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The subclasses come before the item's hook, and the first to answer true ends the handling.
  // True tells the caller to leave out the base control's own reaction.
  if (Window::Subclass::dispatch(this, message, wParam, lParam)) return true;
  return item.messageHook && item.messageHook(this, message, wParam, lParam);
}

bool DialogEditControl::onKeyDown(uint32_t virtualKey) {
  if (filter(Msg::KeyDown, virtualKey, 0)) return true;
  if (kind == Kind::MultiLineReadOnly) {
    // Moving and copying only.
    const bool ctrl = isModifierDown(VK::Control);
    // Virtual key codes of letters are the capital ASCII letters, so the comparison holds with or
    // without Shift.
    if (virtualKey == VK::Back || virtualKey == VK::Delete || (ctrl && (virtualKey == 'V' || virtualKey == 'X'))) {
      return true;
    }
  }
  return EditControl::onKeyDown(virtualKey);
}

bool DialogEditControl::onChar(wchar_t character) {
  // A character arrives apart from its key press, so an item that takes over the keyboard, as
  // DialogItemKeyCode does, has to swallow both messages.
  if (filter(Msg::Char, static_cast<uintptr_t>(character), 0)) return true;
  if (kind == Kind::MultiLineReadOnly) return true;
  return EditControl::onChar(character);
}

void DialogEditControl::onLeftDown(int32_t x, int32_t y) {
  // An idle field offers the focus first and then the press, and a true answer to either keeps the
  // press from the base control. focused is not set in between, which lets DialogItemKeyCode tell
  // the press that starts a capture from one that ends it.
  if (!focused && filter(Msg::SetFocus, 0, 0)) return;
  if (filter(Msg::LButtonDown, 0, Platform::makeLParam(x, y))) return;
  EditControl::onLeftDown(x, y);
}

void DialogEditControl::onRightDown(int32_t x, int32_t y) {
  // The press is held whatever handles it, so that the release reaches the hooks too (the key
  // field clears its key on it).
  if (service && service->pressTarget == this) {
    pressed = true;
    service->dragStarted = true;
  }
  if (filter(Msg::RButtonDown, 0, Platform::makeLParam(x, y))) return;
  if (contextMenuEnabled) EditControl::onRightDown(x, y);
}

void DialogEditControl::onRightUp(int32_t x, int32_t y) { filter(Msg::RButtonUp, 0, Platform::makeLParam(x, y)); }

void DialogEditControl::onWheel(int32_t x, int32_t y, int32_t delta) {
  if (kind == Kind::MultiLineReadOnly) {
    // Three lines a notch, the text moved up for a turn towards the user.
    const float line = std::max(lineHeight(), 1.0f);
    // delta / 120 counts whole notches. With a line height of 20, a delta of -120 gives -1 * 3 *
    // 20 = -60, so scrollY goes from 100 to 160. The upper bound is kept at zero or more because
    // std::clamp needs its bounds in order.
    scrollY = std::clamp(scrollY - static_cast<int32_t>(static_cast<float>(delta / 120) * 3 * line), 0,
                         std::max(0, frame().maxScrollY));
    paint();
    return;
  }
  EditControl::onWheel(x, y, delta);
}

void DialogEditControl::onFocusLost(Window::WindowMouse* newTarget) {
  // The control that takes the focus, so that a hook can tell its own companions from the rest.
  filter(Msg::KillFocus, reinterpret_cast<uintptr_t>(newTarget), 0);
  // Runs whatever the hook answered, so a hook can react to losing the focus but cannot refuse it.
  EditControl::onFocusLost(newTarget);
}

void DialogEditControl::setFocus(bool on) {
  // Sent only on the change from unfocused to focused; setting the focus again must not, for
  // example, empty a key field a second time. The answer is not used.
  if (on && !focused) filter(Msg::SetFocus, 0, 0);
  EditControl::setFocus(on);
}

void DialogEditControl::setText(const std::wstring& value) {
  // The text is assigned directly and not matched against inputPattern, so a digits-only field can
  // be given an empty or negative text. Cursor and anchor are put at the same place, which leaves
  // nothing selected.
  text = value;
  cursor = anchor = static_cast<int32_t>(text.size());
  selectStart = selectEnd = 0;
  updateTextLayout();
  updateScroll();
  paint();
}

void DialogEditControl::paint() {
  // The base paints first, as the hint is drawn on top of what it leaves. The hint needs an empty
  // field, a cue text, a paintable control and a text format.
  EditControl::paint();
  if (!text.empty() || cueBanner.empty() || !Control::canPaint(*this) || !textFormat) return;
  Control::PaintScope scope(*this);
  Platform::Draw::TextLayout& layout = cueLayout_.get(*textFormat, cueBanner);
  drawTextLayout(4, 4, layout, brushes[StyleBrushList::TextDisable]);
}

// ---- text items ----

void DialogItemText::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // make supplies the control list that the constructor takes first, so the arguments here begin
  // with the dialog.
  edit_ = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Text, x, y, w, h);
  hwnd = edit_;
  if (cueBanner) edit_->cueBanner = translateDialog(cueBanner->c_str());
  edit_->setText(text);
}

bool DialogItemText::submitText() {
  // Only a truly empty field counts as empty; spaces are text. A refused required field leaves the
  // item's text at its former value, while an optional one clears it.
  if (edit_->text.empty()) {
    if (required) {
      showItemToolTip(*edit_, L"必須項目です");
      return false;
    }
    text.clear();
    return true;
  }
  text = edit_->text;
  return true;
}

bool DialogItemText::submit() { return submitText(); }

void DialogItemText::update() {
  if (edit_) edit_->setText(text);
}

// submitText goes first because checkName tests the text it has just stored. A name refused by
// checkName therefore stays in text.
bool DialogItemNameText::submit() { return submitText() && checkName(text, edit_); }

bool DialogItemMoveFrameText::isValidText(const std::wstring& text) {
  // Accepts "12", "1.5" and "30f"; refuses "1.", ".5", "1.5f" and "-1". The pattern is static so
  // that it is compiled once.
  static const std::wregex pattern(L"^[0-9]+([.]?[0-9]+|f)?$");
  return std::regex_match(text, pattern);
}

bool DialogItemMoveFrameText::submit() {
  if (!submitText()) return false;
  if (isValidText(text)) return true;
  showItemToolTip(*edit_, L"値が不正です");
  return false;
}

// create divides the row by this width, so the row has to be measured first. The 32 is the space
// around the button's text.
void DialogItemFile::measure(const DialogMeasure& m) { buttonWidth = m.textWidth(translateDialog(buttonText)) + 32; }

void DialogItemFile::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The field gets what the button leaves: a row of 300 with a button of 60 has a field of 240 and
  // the button at x + 240.
  DialogItemText::create(dialog, x, y, std::max(1, w - buttonWidth), h);
  auto* button = dialog.make<Control::TextButtonControl>(x + std::max(1, w - buttonWidth), y, buttonWidth, h, 0);
  button->text = translateDialog(buttonText);
  // The id is copied into the click handler, so buttonId must be set before create.
  const int32_t id = buttonId;
  button->onClick = [&dialog, id](Control::ButtonControl&) { dialog.command(id); };
}

// ---- combo boxes ----

void DialogItemComboBox::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The drop button is a square as high as the row, so h is also the width taken from the field.
  DialogItemText::create(dialog, x, y, std::max(1, w - h), h);
  dropButton_ = dialog.make<Control::TextButtonControl>(x + std::max(1, w - h), y, h, h, 0);
  dropButton_->text = L"▼";
  dropButton_->enabled = enabled;
  dropButton_->onClick = [this](Control::ButtonControl&) { openList(); };
}

void DialogItemComboBox::openList() {
  // The list box is shared, so it is emptied, filled and shown in that order for each opening.
  Window::ListBox::initialize();
  for (size_t i = 0; i < choices.size(); ++i) {
    const int32_t index = Window::ListBox::addString(choices[i]);
    Window::ListBox::setCommand(index, [this, i] {
      // The command runs later, when an entry is picked; refreshChoices may have shortened choices
      // by then, so the index is tested again.
      if (edit_ && i < choices.size()) edit_->setText(choices[i]);
    });
    if (edit_ && choices[i] == edit_->text) Window::ListBox::setSelectedIndex(index);
  }
  const Window::MouseRect& r = edit_->controlRect;
  // The list spans the field and its button together, while the button is passed as the owner.
  Window::ListBox::show(edit_->window, r.left, r.top, r.width + dropButton_->controlRect.width, r.height, dropButton_);
}

void DialogItemComboBox::update() {
  // The choices are refreshed before the text is put back, and a list opened afterwards is filled
  // from the new ones.
  if (refreshChoices) refreshChoices(choices);
  DialogItemText::update();
}

bool DialogItemNameComboBox::submit() { return submitText() && checkName(text, edit_); }

bool DialogItemNameFolderComboBox::checkFolderName(const std::wstring& text, Window::WindowControl* control) {
  if (text.empty()) return true;
  // The backslash only separates parts, so "a\b" passes while "\a", "a\" and "a\\b" are refused.
  // An empty path has passed already, which also makes front and back valid here. With a null
  // control the check gives no message.
  if (text.front() == L'\\' || text.back() == L'\\' || text.find(L"\\\\") != std::wstring::npos) {
    if (control) showItemToolTip(*control, L"フォーマットが正しくありません");
    return false;
  }
  if (text.find_first_of(L"/:*?\"'<>|%=,.") == std::wstring::npos) return true;
  if (control) showItemToolTip(*control, L"使用できない文字が含まれています", L"  / :*? \"'<>|%=,.");
  return false;
}

bool DialogItemNameFolderComboBox::submit() { return submitText() && checkFolderName(text, edit_); }

// ---- list box ----

void DialogItemListBox::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  button_ = dialog.make<Control::TextButtonWheelControl>(x, y, w, h, 1);
  hwnd = button_;
  button_->enabled = enabled;
  button_->onClick = [this](Control::ButtonControl&) { openList(); };
  button_->wheelHandler = [this](Control::TextButtonWheelControl& button, int32_t delta) { onWheel(button, delta); };
  // shown is the choice on display and selected the accepted one; they part when the user picks
  // and meet again in submit, so a cancelled dialog leaves selected alone. A selected outside the
  // choices opens the button blank.
  shown = selected >= 0 && selected < static_cast<int32_t>(choices.size()) ? selected : -1;
  showChoice();
}

void DialogItemListBox::showChoice() {
  if (!button_) return;
  button_->text = shown >= 0 && shown < static_cast<int32_t>(choices.size())
                      ? translateDialog(choices[static_cast<size_t>(shown)].c_str())
                      : L"";
  button_->paint();
}

void DialogItemListBox::openList() {
  Window::ListBox::initialize();
  for (size_t i = 0; i < choices.size(); ++i) {
    const int32_t index = Window::ListBox::addString(translateDialog(choices[i].c_str()));
    Window::ListBox::setCommand(index, [this, index] {
      // The list's index is used as the position in choices, which holds because the list was
      // initialized just before and filled in the same order.
      shown = index;
      showChoice();
      if (onChange) onChange(*this);
    });
  }
  Window::ListBox::setSelectedIndex(shown);
  const Window::MouseRect& r = button_->controlRect;
  Window::ListBox::show(button_->window, r.left, r.top, r.width, r.height, button_);
}

void DialogItemListBox::onWheel(Control::TextButtonWheelControl& button, int32_t delta) {
  // While this button's list is open the wheel moves only the highlight; shown changes when an
  // entry is picked.
  if (Window::ListBox::isOpen() && Window::ListBox::owner() == &button) {
    Window::ListBox::moveSelection(delta < 0 ? 1 : -1);
    return;
  }
  if (!button.enabled || choices.empty() || delta == 0) return;
  const int32_t last = static_cast<int32_t>(choices.size()) - 1;
  // Nothing shown: the first step shows the first choice; the ends hold.
  const int32_t next = shown < 0 ? 0 : std::clamp(shown + (delta < 0 ? 1 : -1), 0, last);
  // At either end the clamped step gives the same choice, and onChange must not report a change
  // that did not happen.
  if (next == shown) return;
  shown = next;
  showChoice();
  if (onChange) onChange(*this);
}

bool DialogItemListBox::submit() {
  // With nothing shown, selected keeps its earlier value and does not become -1.
  if (shown >= 0) selected = shown;
  return true;
}

void DialogItemListBox::update() { throw System::makeException("Dialog::DialogItem::update", "not implement."); }

void DialogItemListBox::selectItem(const std::wstring& text) {
  // Compares the untranslated choices, although the button shows them translated. A text that is
  // not among them changes nothing.
  const auto it = std::find(choices.begin(), choices.end(), text);
  if (it == choices.end()) return;
  selected = static_cast<int32_t>(it - choices.begin());
  shown = selected;
  showChoice();
}

// ---- numbers ----

void DialogItemInteger::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The bounds must be set before create, since they decide here which characters can be typed.
  // With a negative bound the field takes any character on one line, and submit does the checking.
  edit_ = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Number, x, y, w, h);
  // A negative bound lets the minus sign be typed.
  if (min < 0 || max < 0) edit_->inputPattern = &kOneLine;
  hwnd = edit_;
  update();
}

bool DialogItemInteger::submit() { return checkIntegerText(*edit_, edit_->text, value, min, max); }

void DialogItemInteger::update() {
  if (edit_) edit_->setText(std::to_wstring(value));
}

void DialogItemNumber::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Uses the Text kind because the digits-only pattern would keep out the point and the minus
  // sign.
  edit_ = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Text, x, y, w, h);
  edit_->takesIme = false;
  hwnd = edit_;
  // The field holds six decimals at most: 0.12345678 opens as "0.123457", and submitting it
  // untouched stores 0.123457. Comparing initialText with submittedText shows whether the text was
  // edited.
  initialText_ = numberText(value);
  edit_->setText(initialText_);
}

bool DialogItemNumber::submit() {
  // Kept before the check, so it also holds a text that was refused.
  submittedText_ = edit_->text;
  return checkNumberText(*edit_, edit_->text, value, min, max);
}

// ---- check box ----

void DialogItemCheckBox::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  box_ = dialog.make<Control::CheckButtonControl>(x, y, h, h);
  hwnd = box_;
  box_->enabled = enabled;
  // The box opens as the value stands, so an untouched OK keeps it.
  box_->checked = checked;
  box_->setOnChange([](Control::CheckButtonControl& b) { b.paint(); });
  // The box is a square of the row's height and the label a control of its own, six units to its
  // right.
  dialog.make<Control::TextControl>(x + h + 6, y, std::max(1, w - h - 6), h, translateDialog(text), 0);
}

bool DialogItemCheckBox::submit() {
  checked = box_->checked;
  return true;
}

void DialogItemCheckBox::update() {
  if (!box_) return;
  box_->checked = checked;
  box_->paint();
}

// ---- statics ----

void DialogItemStatic::measure(const DialogMeasure& m) {
  const std::wstring shownText = translateDialog(text.c_str());
  width = m.textWidth(shownText, bold);
  height = m.textHeight(shownText, bold);
  // The icon follows the text height before the border is added. A text 20 high with a scale of 2
  // gives an icon of 40, so the row grows 46 wider and is 40 high, even if a border has made the
  // text 28.
  iconSize = static_cast<int32_t>(std::lround(static_cast<float>(height) * iconScale));
  if (bordered) height += 8;
  if (icon != Icon::None) {
    width += iconSize + 6;
    height = std::max(height, iconSize);
  }
}

namespace {

constexpr int32_t kBoldWeight = 700;

// The warning sign, drawn by the program: an amber triangle with a dark exclamation mark.
constexpr float kWarningBody[] = {0.5f, 0.04f, 0.98f, 0.94f, 0.02f, 0.94f};
constexpr float kWarningMark[] = {0.445f, 0.34f, 0.555f, 0.66f, 0.445f, 0.72f, 0.555f, 0.84f};
constexpr Media::IconShape kWarningBodyShape{kWarningBody, {}, {}};
constexpr Media::IconShape kWarningMarkShape{nullptr, kWarningMark, {}};

// The control font's family and size at the bold weight.
std::unique_ptr<Resource::TextFormat> makeBoldFormat(const Control::ControlFont& font) {
  Resource::TextFormat& base = font.fontEntry(Control::ControlFont::kControl);
  // Family and size are copied into the creating function, so it does not refer back to the
  // control. The caller must keep the returned format, as the controls get only a plain pointer to
  // it.
  return std::make_unique<Resource::TextFormat>(
      [family = base.getName(), size = base.get()->getFontSize()](std::shared_ptr<Platform::Draw::TextFormat>& format) {
        format = Resource::TextFormat::create(family, size, kBoldWeight);
      });
}

void paintWarningIcon(Control::RectControl& control) {
  static const Platform::Draw::SolidColorBrush body({1.0f, 0.78f, 0.08f, 1.0f});
  static const Platform::Draw::SolidColorBrush mark({0.08f, 0.08f, 0.08f, 1.0f});
  const auto w = static_cast<float>(control.controlRect.width), h = static_cast<float>(control.controlRect.height);
  // The triangle goes first, since the mark is drawn over it. Both are stretched to the control's
  // size.
  control.drawIcon(kWarningBodyShape, 0, 0, w, h, body);
  control.drawIcon(kWarningMarkShape, 0, 0, w, h, mark);
}

}  // namespace

void DialogItemStatic::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (icon != Icon::None) {
    auto* picture = dialog.make<Control::RectControl>(x, y, std::max(1, iconSize), std::max(1, iconSize));
    Control::removeFromMouse(*picture);
    picture->onPaint = paintWarningIcon;
    // The same icon width and gap that measure added are taken off again, which leaves the text
    // the width it was measured with.
    x += iconSize + 6;
    w -= iconSize + 6;
  }
  auto* control =
      dialog.make<Control::TextControl>(x, y, std::max(1, w), std::max(1, h), translateDialog(text.c_str()), 0);
  if (bordered) control->borderBrush = StyleBrushList::Border;
  if (bold) {
    // The item owns the format and the control only points at it, so the item has to live as long
    // as the control can paint.
    boldFormat_ = makeBoldFormat(*control);
    control->ownFormat = boldFormat_.get();
  }
  hwnd = control;
}

void DialogItemStaticText::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* edit = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::MultiLineReadOnly, x, y, w, h);
  edit->setText(text);
  // The scrolling itself is done in DialogEditControl::onWheel, which has a branch for this kind.
  edit->wantsWheel = true;
  hwnd = edit;
}

void DialogItemConfirmButton::measure(const DialogMeasure& m) {
  buttonWidth = m.textWidth(translateDialog(cancelText), true) + 32;
  // The refusing button's width is counted twice, once for the button and once for the gap before
  // it. With texts 100 and 48 wide, buttonWidth is 80 and the row 100 + 160 + 32 = 292; create
  // then puts the accepting button at 0 to 132 and the refusing one at 212 to 292.
  width = m.textWidth(translateDialog(okText), true) + 2 * buttonWidth + 32;
  height = m.textHeight(translateDialog(okText), true) + 16;
}

void DialogItemConfirmButton::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* ok = dialog.make<Control::TextButtonControl>(x, y, std::max(1, w - 2 * buttonWidth), h, 0);
  ok->text = translateDialog(okText);
  ok->onClick = [&dialog](Control::ButtonControl&) { dialog.command(DialogTemplate::kCommandOk); };
  auto* cancel = dialog.make<Control::TextButtonControl>(x + w - buttonWidth, y, buttonWidth, h, 0);
  cancel->text = translateDialog(cancelText);
  boldFormat_ = makeBoldFormat(*ok);
  ok->ownFormat = boldFormat_.get();
  cancel->ownFormat = boldFormat_.get();
  cancel->onClick = [&dialog](Control::ButtonControl&) { dialog.command(DialogTemplate::kCommandCancel); };
  hwnd = ok;
}

void DialogItemSeparator::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Centres a line two units thick: in a row 20 high it covers 9 to 11.
  auto* line = dialog.make<Control::RectControl>(x, y + h / 2 - 1, std::max(1, w), 2);
  line->fillBrush = StyleBrushList::Border;
  Control::removeFromMouse(*line);
  hwnd = line;
}

// ---- key code ----

void DialogItemKeyCode::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  edit_ = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Text, x, y, w, h);
  edit_->takesIme = false;
  // Needed for clearing the key with the right button, which capture does on the release.
  edit_->wantsRightButton = true;
  edit_->cueBanner = translateDialog(L"キーを入力してください");
  hwnd = edit_;
  // The handler is held in the item's subclass and points back at the item, so the item must
  // outlive the field. It sees each message before the item's message hook does.
  subclass.registerProc(edit_, [this](Window::Subclass*, Window::WindowMouse*, uint32_t message, uintptr_t wParam,
                                      intptr_t) { return capture(message, wParam); });
  update();
}

void DialogItemKeyCode::dropFocus() {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  // Gives up the focus only when this field holds it, so another control's focus is not taken
  // away.
  if (mouse && edit_ && mouse->focusTarget == edit_) mouse->releaseFocus(nullptr);
}

bool DialogItemKeyCode::capture(uint32_t message, uintptr_t wParam) {
  switch (message) {
    // The field is emptied while it waits for a key, which brings up the hint; losing the focus
    // writes the name of the current code back. False lets the base control go on with the focus
    // change.
    case Msg::SetFocus: edit_->setText(L""); return false;
    case Msg::KillFocus: update(); return false;
    case Msg::KeyDown:
    case Msg::SysKeyDown:
      // Key presses are consumed here, so they set the code and do not edit the text.
      setKey(static_cast<uint32_t>(wParam), isModifierDown(VK::Control), isModifierDown(VK::Shift),
             isModifierDown(VK::Menu));
      return true;
    // Without this the character of the pressed key would be typed behind the key's name.
    case Msg::Char:
    case Msg::RButtonDown: return true;
    case Msg::LButtonDown:
      // A press on the focused field ends the capture; on an idle one it begins it.
      if (!edit_->focused) return false;
      dropFocus();
      return true;
    case Msg::RButtonUp:
      // Cleared before the focus is dropped, because the focus loss shows the name of whatever
      // code holds then.
      code = 0;
      dropFocus();
      update();
      return true;
    default: return false;
  }
}

void DialogItemKeyCode::setKey(uint32_t key, bool ctrl, bool shift, bool alt) {
  // Code 2 clears the key just as the right button does, while code 1 and Escape below end the
  // capture and keep the key. Escape can therefore not be assigned.
  if (key == 2) {
    code = 0;
    dropFocus();
    update();
    return;
  }
  if (key == 1 || key == VK::Escape) {
    dropFocus();
    return;
  }
  // A modifier pressed alone is ignored; it counts once another key is pressed while it is held.
  if (key == VK::Shift || key == VK::Control || key == VK::Menu) return;
  int32_t value = static_cast<int32_t>(key);
  if (ctrl) value |= kCtrl;
  if (shift) value |= kShift;
  if (alt) value |= kAlt;
  // The name is looked up without the modifier bits. Ctrl+Shift+A gives 0x41 | 0x4000 | 0x2000 =
  // 0x6041; a key without a name stores 0 and so replaces an earlier key by none. The focus stays,
  // so another press can correct the choice.
  code = Window::ShortcutManager::keyName(value & Window::KeyCode::KeyMask).empty() ? 0 : value;
  update();
}

void DialogItemKeyCode::update() {
  if (edit_) edit_->setText(Window::Shortcut::getCodeName(code));
}

// ---- picture size ----

void DialogItemImageSize::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Two equal fields with a gap of 4: a row of 204 gives fields of 100, the second at x + 104.
  const int32_t half = std::max(0, (w - 4) / 2);
  widthEdit = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Number, x, y, half, h);
  heightEdit = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Number, x + half + 4, y, half, h);
  hwnd = widthEdit;
  const auto shownValue = [this](int32_t value) {
    // An optional size of 0 means not given and is shown as an empty field, which lets the hint
    // appear.
    return !required && value == 0 ? std::wstring() : std::to_wstring(value);
  };
  widthEdit->setText(shownValue(widthValue));
  heightEdit->setText(shownValue(heightValue));
  if (!required) setCues(widthCue, heightCue);
}

void DialogItemImageSize::setCues(const std::wstring& widthText, const std::wstring& heightText) {
  widthCue = widthText;
  heightCue = heightText;
  // Before create the hints are only stored, and create passes them on for an optional size. Both
  // fields are made together, so testing one is enough.
  if (!widthEdit) return;
  if (widthEdit->cueBanner != widthCue) {
    widthEdit->cueBanner = widthCue;
    widthEdit->paint();
  }
  if (heightEdit->cueBanner != heightCue) {
    heightEdit->cueBanner = heightCue;
    heightEdit->paint();
  }
}

bool DialogItemImageSize::submit() {
  for (auto [edit, value] : {std::pair{widthEdit, &widthValue}, std::pair{heightEdit, &heightValue}}) {
    // An empty optional field stores 0 without the range check. A typed 0 goes through the check
    // and is refused under the default minimum of 32.
    if (!required && edit->text.empty()) {
      *value = 0;
      continue;
    }
    // Width is checked before height and the first failure ends the loop, so one message appears
    // at a time. A good width is already stored when the height is refused.
    if (!checkIntegerText(*edit, edit->text, *value, min, max)) return false;
  }
  return true;
}

bool DialogItemImageSize::readValues(int32_t* widthOut, int32_t* heightOut) const {
  int32_t w = 0, h = 0;
  // Reads the fields as they stand without the range check. The outputs are written only when both
  // parse, and either pointer may be null.
  if (!widthEdit || !parseIntegerText(widthEdit->text, w) || !parseIntegerText(heightEdit->text, h)) return false;
  if (widthOut) *widthOut = w;
  if (heightOut) *heightOut = h;
  return true;
}

// ---- colour ----

bool DialogItemColor::parseColorText(const std::wstring& text, std::array<float, 4>& out) {
  if (text.empty()) {
    out = {0, 0, 0, 0};
    return true;
  }
  // Testing the length and the digits first keeps out what wcstoul would also take, such as a
  // sign, leading spaces or "0x". A refused text leaves out unchanged.
  if (text.size() != 6 || text.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) return false;
  const unsigned long value = std::wcstoul(text.c_str(), nullptr, 16);
  // Each byte is scaled to 0 to 1: "ff8000" gives 1, 128 / 255 = 0.502 and 0, with full opacity.
  out = {static_cast<float>((value >> 16) & 0xff) / 255.0f, static_cast<float>((value >> 8) & 0xff) / 255.0f,
         static_cast<float>(value & 0xff) / 255.0f, 1.0f};
  return true;
}

std::wstring DialogItemColor::colorText(const std::array<float, 4>& c) {
  // A colour without opacity becomes the empty text, which parseColorText reads back as all zeros.
  // Any other opacity is not written, so it reads back as 1.
  if (!(c[3] > 0)) return {};
  // Clamped first, so a component outside 0 to 1 still gives two digits. 0.5 becomes 127.5, rounds
  // to 128 and is written as "80".
  const auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  wchar_t text[16];
  std::swprintf(text, 16, L"%02x%02x%02x", byte(c[0]), byte(c[1]), byte(c[2]));
  return text;
}

void DialogItemColor::create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The swatch is a square of the row's height at the right edge, with a gap of 4 before it. A row
  // of 200 by 24 has a field of 172 and the swatch at x + 176.
  edit_ = dialog.make<DialogEditControl>(dialog, *this, DialogEditControl::Kind::Text, x, y, std::max(1, w - h - 4), h);
  edit_->takesIme = false;
  hwnd = edit_;
  if (cueBanner) edit_->cueBanner = translateDialog(cueBanner->c_str());
  edit_->setText(colorText(color));
  swatch = dialog.make<Control::RectControl>(x + std::max(1, w - h), y, h, h);
  swatch->enabled = enabled;
}

bool DialogItemColor::parseText() { return edit_ && parseColorText(edit_->text, color); }

bool DialogItemColor::submit() {
  // An empty field passes and stores no colour; after a refusal color still holds the last good
  // value.
  if (parseText()) return true;
  showItemToolTip(*edit_, L"値が不正です");
  return false;
}

}  // namespace Dialog
