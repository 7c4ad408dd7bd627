#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/EditControl.h"
#include "ui/control/TextControl.h"
#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

// The text field of the dialog items: one line (Enter and Escape are the dialog's OK and Cancel),
// its grey hint while empty, and the item's message hook and subclasses before every key,
// character, press and focus change.
class DialogEditControl : public Control::EditControl {
 public:
  enum class Kind { Text, Number, MultiLineReadOnly };

  DialogEditControl(Window::WindowControlList& list, DialogTemplate& dialog, DialogItem& item, Kind kind, int32_t x,
                    int32_t y, int32_t w, int32_t h);
  ~DialogEditControl() override = default;

  bool onKeyDown(uint32_t virtualKey) override;
  bool onChar(wchar_t character) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onRightUp(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onFocusLost(Window::WindowMouse* newTarget) override;
  void setFocus(bool on) override;
  void paint() override;

  // Replaces the text (no change notice), the cursor at its end.
  void setText(const std::wstring& value);
  // Called after every edit by the user.
  std::function<void(DialogEditControl&)> onTextChanged;
  // The grey hint shown while the field is empty.
  std::wstring cueBanner;

  DialogTemplate& dialog;
  DialogItem& item;
  Kind kind;

 private:
  bool filter(uint32_t message, uintptr_t wParam, intptr_t lParam);
  Control::TextLayoutCache cueLayout_;
};

// A text: an empty required text is refused with "必須項目です".
class DialogItemText : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;
  void update() override;

  DialogEditControl* edit() const { return edit_; }

  std::wstring text;
  std::optional<std::wstring> cueBanner;
  bool required = false;

 protected:
  // The edit's text taken into text; false (with the message) when required and empty.
  bool submitText();
  DialogEditControl* edit_ = nullptr;
};

class DialogItemNameText : public DialogItemText {
 public:
  bool submit() override;
};

// A frame count or a time: digits, optionally a fraction or an "f".
class DialogItemMoveFrameText : public DialogItemText {
 public:
  bool submit() override;
  static bool isValidText(const std::wstring& text);
};

// A text field with a browse button whose clicks run the button record of buttonId.
class DialogItemFile : public DialogItemText {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  void measure(const DialogMeasure& measure) override;

  const wchar_t* buttonText = L"...";
  int32_t buttonWidth = 0;
  int32_t buttonId = 0;
};

// An editable text with a drop-down list of choices.
class DialogItemComboBox : public DialogItemText {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  void update() override;

  std::vector<std::wstring> choices;
  std::function<void(std::vector<std::wstring>&)> refreshChoices;
  // The button that opens the list (while the dialog runs).
  Control::TextButtonControl* dropButton() const { return dropButton_; }

 private:
  void openList();
  Control::TextButtonControl* dropButton_ = nullptr;
};

class DialogItemNameComboBox : public DialogItemComboBox {
 public:
  bool submit() override;
};

// A label folder path with "\" between the parts.
class DialogItemNameFolderComboBox : public DialogItemComboBox {
 public:
  bool submit() override;
  static bool checkFolderName(const std::wstring& text, Window::WindowControl* control);
};

// A choice from a fixed list, shown on a button that opens the list. The wheel over the closed
// button steps the choice by one entry (a turn towards the user to the next one), as the toolkit's
// own drop-downs do; over the open list's button it moves the list's highlight.
class DialogItemListBox : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;
  void update() override;

  void addItem(const std::wstring& text) { choices.push_back(text); }
  // The first choice equal to the text; nothing when none is.
  void selectItem(const std::wstring& text);

  int32_t selected = 0;
  std::vector<std::wstring> choices;
  // After the user picked a choice from the list (shown holds it).
  std::function<void(DialogItemListBox&)> onChange;

  // The choice the control shows (-1: none).
  int32_t shown = -1;

 private:
  void openList();
  void showChoice();
  void onWheel(Control::TextButtonWheelControl& button, int32_t delta);
  Control::TextButtonWheelControl* button_ = nullptr;
};

class DialogItemInteger : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;
  void update() override;

  DialogEditControl* edit() const { return edit_; }

  int32_t value = 0, min = 0, max = 0;

 private:
  DialogEditControl* edit_ = nullptr;
};

class DialogItemNumber : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;

  DialogEditControl* edit() const { return edit_; }
  // The text the field opened with, and the one the last submit read.
  const std::wstring& initialText() const { return initialText_; }
  const std::wstring& submittedText() const { return submittedText_; }

  double value = 0, min = 0, max = 0;

 private:
  DialogEditControl* edit_ = nullptr;
  std::wstring initialText_, submittedText_;
};

class DialogItemCheckBox : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;
  void update() override;

  Control::CheckButtonControl* box() const { return box_; }

  const wchar_t* text = L"";
  bool checked = false;

 private:
  Control::CheckButtonControl* box_ = nullptr;
};

// A static text, framed when bordered, in the bold control font when bold, and with an icon
// before it: a square of iconScale text lines at the row's top.
class DialogItemStatic : public DialogItem {
 public:
  enum class Icon { None, Warning };

  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override { return true; }
  void update() override {}
  void measure(const DialogMeasure& measure) override;

  int32_t iconSize = 32;
  float iconScale = 1.0f;
  std::wstring text;
  bool bordered = false;
  Icon icon = Icon::None;
  bool bold = false;

 private:
  std::unique_ptr<Resource::TextFormat> boldFormat_;
};

// A read-only text of several lines that scrolls with the wheel.
class DialogItemStaticText : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override { return true; }
  void update() override {}

  std::wstring text;
};

// Two buttons in the bold control font: the first (command 6) submits, the second (command 2)
// cancels.
class DialogItemConfirmButton : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override { return true; }
  void measure(const DialogMeasure& measure) override;

  int32_t buttonWidth = 64;
  const wchar_t* okText = L"OK";
  const wchar_t* cancelText = L"Cancel";

 private:
  std::unique_ptr<Resource::TextFormat> boldFormat_;
};

class DialogItemSeparator : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override { return true; }
  void update() override {}
};

class DialogItemMargin : public DialogItem {
 public:
  void create(DialogTemplate&, int32_t, int32_t, int32_t, int32_t) override {}
  bool submit() override { return true; }
  void update() override {}
};

// A shortcut key taken by pressing it: the key code with the modifier bits.
class DialogItemKeyCode : public DialogItem {
 public:
  static constexpr int32_t kCtrl = 0x4000, kShift = 0x2000, kAlt = 0x1000;

  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override { return true; }
  void update() override;

  // A key pressed in the field (or a mouse button code); the modifiers as they are held.
  void setKey(uint32_t key, bool ctrl, bool shift, bool alt);

  int32_t code = 0;

 private:
  bool capture(uint32_t message, uintptr_t wParam);
  void dropFocus();
  DialogEditControl* edit_ = nullptr;
};

// A picture size as two numbers side by side.
class DialogItemImageSize : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;

  // Both fields as numbers; false when one is empty or not a number.
  bool readValues(int32_t* widthOut, int32_t* heightOut) const;
  // The hints shown while a field is empty (not required only).
  void setCues(const std::wstring& widthText, const std::wstring& heightText);

  int32_t widthValue = 0, heightValue = 0;
  int32_t min = 32, max = 16384;
  DialogEditControl* widthEdit = nullptr;
  DialogEditControl* heightEdit = nullptr;
  std::wstring widthCue, heightCue;
  bool required = true;
};

// A colour as six hexadecimal digits with a swatch beside it; an empty text is no colour.
class DialogItemColor : public DialogItem {
 public:
  void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool submit() override;

  // Reads the field: empty stores the all-zero colour, six hexadecimal digits an opaque one.
  bool parseText();
  static bool parseColorText(const std::wstring& text, std::array<float, 4>& color);
  static std::wstring colorText(const std::array<float, 4>& color);

  DialogEditControl* edit() const { return edit_; }

  std::array<float, 4> color{0, 0, 0, 0};
  std::optional<std::wstring> cueBanner;
  Control::RectControl* swatch = nullptr;

 private:
  DialogEditControl* edit_ = nullptr;
};

// The checks of the number fields: a message under the control when they fail.
bool checkIntegerText(Window::WindowControl& edit, const std::wstring& text, int32_t& value, int32_t min, int32_t max);
bool checkNumberText(Window::WindowControl& edit, const std::wstring& text, double& value, double min, double max);
// Parsing without the message: what the checks accept.
bool parseIntegerText(const std::wstring& text, int32_t& value);
bool parseNumberText(const std::wstring& text, double& value);
// The shortest decimal text of a number ("%f" without trailing zeros and point).
std::wstring numberText(double value);

}  // namespace Dialog
