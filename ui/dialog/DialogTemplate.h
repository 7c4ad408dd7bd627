#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/RenderTargetWindow.h"
#include "platform/window/WindowTypes.h"
#include "ui/window/WindowControl.h"
#include "ui/window/WindowProcHook.h"

namespace Control {
class EditFocusGroup;
class TextButtonControl;
}  // namespace Control

namespace Window {

// A look at the message records of one control before the control handles them (keys, characters,
// focus and buttons). Several may watch one control; the latest registered looks first, and a true
// answer consumes the message.
class Subclass {
 public:
  using Proc =
      std::function<bool(Subclass* self, WindowMouse* control, uint32_t message, uintptr_t wParam, intptr_t lParam)>;

  Subclass() = default;
  ~Subclass() { removeProc(); }
  Subclass(const Subclass&) = delete;
  Subclass& operator=(const Subclass&) = delete;

  void registerProc(WindowMouse* control, Proc proc);
  void removeProc();
  // Runs the subclasses of the control, latest first; true when one consumed the message.
  static bool dispatch(WindowMouse* control, uint32_t message, uintptr_t wParam, intptr_t lParam);

  Proc proc;
  WindowMouse* hwnd = nullptr;
};

}  // namespace Window

namespace Dialog {

class DialogTemplate;
class DialogItemText;
class DialogItemNameText;
class DialogItemMoveFrameText;
class DialogItemInteger;
class DialogItemNumber;
class DialogItemListBox;
class DialogItemNameComboBox;
class DialogItemNameFolderComboBox;
class DialogItemStatic;
class DialogItemMargin;
class DialogItemSeparator;
class DialogItemConfirmButton;
class DialogItemImageSize;

// What an item measures its texts with during the layout: the control font.
struct DialogMeasure {
  // The pixel width and height of a text in the control font (the bold one when asked).
  int32_t textWidth(const std::wstring& text, bool bold = false) const;
  int32_t textHeight(const std::wstring& text, bool bold = false) const;
  // The line of the edit font, rounded up: what a one-line field shows inside its border.
  int32_t editLineHeight() const;
};

// One row of a dialog: its label, its controls and the value it takes over on submit.
class DialogItem {
 public:
  DialogItem() = default;
  virtual ~DialogItem();
  DialogItem(const DialogItem&) = delete;
  DialogItem& operator=(const DialogItem&) = delete;

  // Makes the controls inside the rectangle of the dialog's client area.
  virtual void create(DialogTemplate& dialog, int32_t x, int32_t y, int32_t width, int32_t height);
  // Reads and checks the control and stores the value; false keeps the dialog open.
  virtual bool submit();
  // Shows the stored value again.
  virtual void update();
  // Sets width and height from the texts, before the rows are sized.
  virtual void measure(const DialogMeasure& measure);

  const wchar_t* label = nullptr;
  int32_t width = 0;
  int32_t height = 0;  // 0: one line
  // The item's main control once made.
  Window::WindowControl* hwnd = nullptr;
  Window::Subclass subclass;
  bool enabled = true;
  // Sees the main control's message records first; true consumes.
  std::function<bool(Window::WindowMouse* control, uint32_t message, uintptr_t wParam, intptr_t lParam)> messageHook;

  // A name is refused when it holds a character that files and keys cannot hold.
  static bool checkName(const std::wstring& text, Window::WindowControl* control);
};

// A dialog laid out from its list of items: one row per item with a label column, then a button row.
// create runs it modally on the UI thread's loop and answers whether it was submitted; a quit request
// of the main loop ends it as cancelled.
// UI thread only.
class DialogTemplate {
 public:
  struct Button {
    const wchar_t* text = nullptr;  // null: no button, the id can still be given to an item's control
    std::function<void()> action;
    int32_t width = 0;  // 0: four line heights
    int32_t id = 0;     // 10000 + index
  };

  static constexpr int32_t kCommandEnter = 1, kCommandCancel = 2, kCommandOk = 6, kFirstButtonId = 10000;

  explicit DialogTemplate(const wchar_t* title = L"");
  virtual ~DialogTemplate();
  DialogTemplate(const DialogTemplate&) = delete;
  DialogTemplate& operator=(const DialogTemplate&) = delete;

  // Runs the dialog; true when it ended by a successful submit. owner null: the main window.
  bool create(int32_t width, Platform::WindowHandle owner = nullptr);

  // Every message the dialog does not consume itself; true consumes.
  virtual bool onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Once at the end of the layout, when every control exists.
  virtual void onInitialize() {}

  DialogItemText* addText(const std::wstring& text, bool required);
  DialogItemNameText* addNameText(const wchar_t* label, const std::wstring& text);
  DialogItemMoveFrameText* addMoveFrameText(const wchar_t* label, const std::wstring& text);
  DialogItemInteger* addInteger(const wchar_t* label, int32_t value, int32_t min, int32_t max);
  DialogItemNumber* addNumber(const wchar_t* label, float value, double min, double max);
  DialogItemNumber* addNumber(const wchar_t* label, double value, double min, double max);
  DialogItemListBox* addListBox(const wchar_t* label, int32_t selected);
  DialogItemNameComboBox* addNameComboBox(const std::wstring& text);
  DialogItemStatic* addStatic(const std::wstring& text);
  DialogItemStatic* addStaticWide(const std::wstring& text);
  DialogItemMargin* addMargin(int32_t height);
  DialogItemSeparator* addSeparator();
  DialogItemConfirmButton* addConfirmButton(const wchar_t* okText, const wchar_t* cancelText);
  DialogItemImageSize* addImageSize(const wchar_t* label, int32_t width, int32_t height);
  // Appends an item made by the dialog and answers it.
  template <class T>
  T* append(std::unique_ptr<T> item) {
    T* raw = item.get();
    items.push_back(std::move(item));
    return raw;
  }

  // Submits every item in order and ends the dialog with OK when all take their values.
  void submitAll();
  // Ends the dialog: true as after a submit, false as cancelled.
  void end(bool submitted);
  // A command as a button, a key or the close box gives it.
  void command(int32_t id);

  // The dialog's window and its controls (while it runs).
  Platform::WindowHandle window() const;
  Window::WindowControlList& controls();
  Media::RenderTargetWindow& target();
  // The Tab cycle of the text fields.
  const std::shared_ptr<std::vector<Control::EditFocusGroup*>>& focusGroup() const { return focusGroup_; }
  // Makes a control in the dialog's list, owned by the dialog's window.
  template <class T, class... Args>
  T* make(Args&&... args) {
    auto control = std::make_unique<T>(controls(), std::forward<Args>(args)...);
    T* raw = control.get();
    keep(std::move(control));
    return raw;
  }
  void keep(std::unique_ptr<Window::WindowControl> control);
  // Gives the keyboard focus to the first text field that takes it.
  void focusFirstField();
  // The OK button while the dialog runs (null without one).
  Control::TextButtonControl* okButton() const { return okButton_; }
  // The innermost dialog running, or null.
  static DialogTemplate* current();
  // The dialog line height as the last layout measured it.
  static int32_t dialogLineHeight();
  // The row line height of this dialog's layout.
  int32_t lineHeight() const { return lineHeight_; }

  // The layout's client rectangle and place, without a window: the sizes of the rows and whether
  // the OK button shows, Enter submits and the dialog is centred (what create uses).
  struct Layout {
    int32_t labelWidth = 0;  // the label column, 0 without labels
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t buttonTop = 0;
    bool buttonRow = false;
  };
  Layout computeLayout(const DialogMeasure& measure);
  // The window's top-left corner: centred on the owner, or at the point kept inside the work area.
  static Platform::Point placeWindow(bool centered, const Platform::Rect& owner, Platform::Point cursor, int32_t width,
                                     int32_t height, const Platform::Rect& workArea);

  const wchar_t* title;
  std::optional<std::wstring> note;
  int32_t width = 0, height = 0;
  bool showOk = false;
  bool ignoreEnter = false;
  bool centered = false;
  int32_t okMode = 0;  // 0 automatic, 1 always OK, 2 never, 3 never and centred and Enter ignored
  std::vector<std::unique_ptr<DialogItem>> items;
  std::vector<Button> buttons;
  // When set, submitting walks these items only (the others are shown for reference).
  std::vector<DialogItem*> submitItems;
  // A toolkit window of other code that the dialog opens from (the save picker's panel): the
  // dialog stays above it, centred on it, and that window takes no input while the dialog runs.
  // Null: owner alone.
  void* toolkitOwner = nullptr;

 private:
  class DialogWindow;
  void layout();

  std::unique_ptr<DialogWindow> window_;
  std::shared_ptr<std::vector<Control::EditFocusGroup*>> focusGroup_;
  Platform::WindowHandle ownerWindow_ = nullptr;
  Control::TextButtonControl* okButton_ = nullptr;
  int32_t lineHeight_ = 0;
  bool running_ = false;
  bool result_ = false;
  DialogTemplate* outer_ = nullptr;
};

// The text and the tooltip shown below a control (translated label, a blank, the detail).
void showItemToolTip(Window::WindowControl& control, const std::wstring& label, const std::wstring& detail = {});
// A text through the "Dialog" table while a language is loaded.
std::wstring translateDialog(const wchar_t* text);

}  // namespace Dialog
