#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "graphics/ResourceText.h"
#include "platform/draw/ParagraphLayout.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Window {
class PopupMenu;
}

namespace Control {

class EditScrollBarControl;

// A member of a Tab cycle of edits: the members share one list, in the order they joined.
class EditFocusGroup {
 public:
  using Members = std::vector<EditFocusGroup*>;

  EditFocusGroup() = default;
  // Empties the whole shared list: the members of a group go together, and a group whose first
  // member is gone no longer cycles.
  virtual ~EditFocusGroup();
  EditFocusGroup(const EditFocusGroup&) = delete;
  EditFocusGroup& operator=(const EditFocusGroup&) = delete;

  virtual void setFocus(bool on) = 0;
  virtual bool canFocus() = 0;

  // Joins the list (leaving any previous one); the owner calls it on each member in Tab order.
  void setGroup(std::shared_ptr<Members> members);

  std::shared_ptr<Members> group;
};

// A regular expression (ECMAScript) compiled once per pattern text and shared by every edit that
// uses that text. UI thread only.
const std::wregex& compiledPattern(const std::wstring& pattern);

// Every CR LF pair and every remaining CR becomes one LF.
void normaliseLineEnds(std::wstring& text);

// The program's text entry field: a text with a caret, a selection and a scroll position, drawn
// inside its control rectangle, edited with the keyboard, the mouse, the clipboard and the input
// method while it holds the keyboard focus. One wchar_t is one character: positions count
// characters. Every edit ends with changeCallback. UI thread only.
class EditControl : public Window::WindowControlRenderTarget, public EditFocusGroup, public ControlFont {
 public:
  // The parent's whole rectangle.
  template <class Parent>
  explicit EditControl(Parent& parent) : WindowControlRenderTarget(parent, 0, 0, 0, 0) {
    setUp();
  }
  // A column of the parent at x of the given width anchor, over its full height.
  template <class Parent>
  EditControl(Parent& parent, int32_t x, int32_t w) : WindowControlRenderTarget(parent, x, 0, w, 0) {
    setUp();
  }
  ~EditControl() override;

  // Mouse and keys.
  void onMouseMove(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  bool onKeyDown(uint32_t virtualKey) override;
  bool onChar(wchar_t character) override;
  void onImeText(const std::wstring& text) override;
  void onFocusLost(Window::WindowMouse* newTarget) override;
  bool onImeStart(Window::ImeState& state) override { return procFocusIme(state); }
  void onHover() override;

  void paint() override;
  void resize() override {}

  // The context menu's items; subclasses may add more.
  virtual void buildContextMenu(Window::PopupMenu& menu);

  // Focus group.
  void setFocus(bool on) override;
  bool canFocus() override { return visible && enabled; }

  // Makes this edit the keyboard focus target, with the input method when takesIme is set.
  void takeFocus();
  void restartCaret();

  // Editing.
  void deleteRange(int32_t from, int32_t to);
  void insertText(const std::wstring& insert);
  void selectWord(int32_t position);
  int32_t findWordEnd(int32_t position) const;
  int32_t getLineStart(int32_t position) const;
  int32_t getLineEnd(int32_t position) const;
  void setCursorPosition(int32_t position);
  bool hasSelection() const { return selectStart < selectEnd; }
  int32_t length() const { return static_cast<int32_t>(text.size()); }

  // Layout, scrolling and drawing. The layout follows the text: updateTextLayout lays out again
  // only the lines an edit changed.
  void updateTextLayout();
  void updateScroll();
  int32_t getTextPosition(int32_t x, int32_t y) const;
  void editCursorUp(int32_t lines);
  void editCursorDown(int32_t lines);
  void dragScroll(int32_t x, int32_t y);
  void drawSelectRange();
  void drawCursor(bool on);
  bool procFocusIme(Window::ImeState& state);
  void updateImePosition();

  // The numbers the scrolling follows, from the visible rectangle and the line height.
  struct Frame {
    int32_t innerW, innerH, marginX, marginY, maxScrollX, maxScrollY;
  };
  Frame frame() const;
  // The line height of the text format.
  float lineHeight() const;

  int32_t selectStart = 0, selectEnd = 0;
  int32_t scrollX = 0, scrollY = 0;
  Resource::TextFormat* textFormat = nullptr;
  std::wstring text;
  int32_t cursor = 0;
  int32_t anchor = 0;
  int32_t textWidth = 0, textHeight = 0;
  int32_t hitTestCapacity = 0;
  bool centerX = false, centerY = false;
  System::Timer caretTimer;
  bool caretOn = false;
  bool contextMenuEnabled = false;
  // Typed text goes through the input method; numeric edits clear it.
  bool takesIme = true;
  EditScrollBarControl* scrollBar = nullptr;
  std::unique_ptr<Platform::Draw::ParagraphLayout> textLayout;
  BrushSlot backgroundBrush = Window::StyleBrushList::Background;
  std::function<void(EditControl&)> changeCallback;
  std::function<void(EditControl&)> scrollCallback;
  std::function<bool(uint32_t virtualKey)> keyCallback;
  std::function<void()> hoverCallback;
  // What typed and inserted text must match; none accepts everything.
  const std::wstring* inputPattern = nullptr;
  // The most characters the text may hold; 0 or less: no limit. Typing stops there, an insertion is cut.
  int32_t maxLength = 0;

 protected:
  void afterEdit();
  void afterMove();
  // With Shift the selection runs from the anchor to the cursor; without, it is cleared.
  void selectFromAnchor(bool shift);
  // A point of the mouse service (local to the visible rectangle) in control coordinates.
  int32_t localX(int32_t x) const { return x + visibleRect.left - controlRect.left; }
  int32_t localY(int32_t y) const { return y + visibleRect.top - controlRect.top; }
  bool keyHeld(uint32_t virtualKey) const;

 private:
  void setUp();
  void typeCharacter(wchar_t character);
  bool cycleFocus();
  void hideCursor();
  // The caret cell: the box of the cursor position in layout coordinates.
  Platform::Draw::HitTestMetrics caretCell() const;
  void placeImeWindow(const Platform::Draw::HitTestMetrics& cell);
  // Draws the lines that meet the band of window rows [top, bottom), origin at the text's corner.
  void drawTextBetween(int32_t top, int32_t bottom, Platform::Draw::Brush& brush);
  // The selected glyphs over the selection boxes that drawSelectRange filled.
  void drawSelectedText();
};

// An edit box that stands in for its owner control while a value is typed: the focus arriving from
// a group begins the owner's editing, Enter and Escape end it by releasing the focus, and so does
// losing the focus.
class InlineEditControl : public EditControl {
 public:
  template <class Parent>
  InlineEditControl(Parent& parent, Window::WindowMouse& owner) : EditControl(parent), owner_(owner) {}
  ~InlineEditControl() override = default;

  bool onKeyDown(uint32_t virtualKey) override;
  void onFocusLost(Window::WindowMouse* newTarget) override;
  void setFocus(bool on) override;
  bool canFocus() override { return owner_.visible && owner_.enabled; }

  // Shows the box with the value all selected and takes the keyboard focus.
  void open(const std::wstring& value);
  // Hides the box and gives the focus back.
  void close();

 protected:
  virtual void setOwnerEditing(bool begin) = 0;

 private:
  Window::WindowMouse& owner_;
};

}  // namespace Control
