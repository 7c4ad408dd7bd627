#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control/ButtonControl.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/EditControl.h"

namespace Control {

// A text value shown as a button; a click on it (or the focus arriving from its focus group)
// turns it into an edit box, whose text is taken when it matches the pattern.
// UI thread only.
class ButtonInputControl : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  // The button face: a press begins the editing.
  class Button : public ButtonControl {
   public:
    Button(Window::WindowControlList& parent, ButtonInputControl& owner);
    ~Button() override = default;

    void onLeftDown(int32_t x, int32_t y) override;
    void paint() override;

    ButtonInputControl& owner;

   private:
    TextLayoutCache layoutCache_;
  };

  // The edit box: Enter and Escape end the editing, and so does losing the focus.
  class Edit : public InlineEditControl {
   public:
    Edit(Window::WindowControlList& parent, ButtonInputControl& owner);
    ~Edit() override = default;

    ButtonInputControl& owner;

   protected:
    void setOwnerEditing(bool begin) override { owner.setEditing(begin); }
  };

  // At x with width anchor w over the parent's full height.
  template <class Parent>
  ButtonInputControl(Parent& parent, int32_t x, int32_t w)
      : WindowControlRenderTarget(parent, x, 0, w, 0),
        children(window, *list->target, priority, &controlRect, &visibleRect),
        button(children, *this),
        edit(children, *this) {
    setUp();
  }
  ~ButtonInputControl() override = default;

  void paint() override;
  void resize() override { WindowControl::layoutChildren(children); }

  // Takes the pattern's first group of a whole match, else the default text; always true.
  bool inputText(const std::wstring& input, bool updateEdit, bool notify);
  void setEditing(bool begin);

  std::wstring text;
  std::wstring defaultText;
  std::wstring placeholderText;
  Resource::TextFormat* textFormat = nullptr;
  bool changing = false;
  // A regular expression (ECMAScript); none takes any text as it is.
  const std::wstring* pattern = nullptr;
  std::function<void(ButtonInputControl&)> onChange, onBeginChange, onEndChange;

  Window::WindowControlList children;
  Button button;
  Edit edit;

 private:
  void setUp();
  // The edit's changeCallback.
  void input();
};

}  // namespace Control
