#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/control/ButtonControl.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/EditControl.h"
#include "ui/window/Icons.h"

namespace Control {

// The user settings the sliders follow (section "Setting" of the settings panel), with their
// defaults. The settings panel binds the shared record to its section; the five display values
// are copied by each slider's owner into the slider.
struct SliderSettings {
  // 0: one unit per pixel; 1: the range over the screen width; other values: over the control width.
  int32_t sliderMoveMode = 1;
  int32_t sliderMoveRatio = 100;  // percent
  float sliderButtonStep = 0.001f;
  float sliderWheelStep = 1.0f;
  int32_t slideMouseHidden = 0;
  int32_t sliderButtonHidden = 0;
  int32_t sliderCursorHidden = 0;
  int32_t sliderThumb = 0;
  int32_t sliderDirectMove = 0;

  // The record every slider reads. UI thread only.
  static SliderSettings& shared();
};

// The numeric input: a bar showing a number that changes by dragging, the wheel (with Ctrl), two
// auto-repeating step buttons and arrow keys during a drag, and that turns into an edit box when
// clicked, where a number or (when enabled) an arithmetic expression is typed. The value is a count
// of steps; owners see it as a double, optionally through conversion functions.
// UI thread only.
class SliderInputControl : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  // The bar itself: drags the value and opens the edit box on a click.
  class SliderButton : public ButtonControl {
   public:
    SliderButton(Window::WindowControlList& parent, SliderInputControl& owner);
    ~SliderButton() override = default;

    void onMouseMove(int32_t x, int32_t y) override;
    void onLeftDown(int32_t x, int32_t y) override;
    void onDragMove(int32_t x, int32_t y) override;
    bool onDragKey(uint32_t virtualKey) override;
    void onLeftUp(int32_t x, int32_t y) override;
    void onPressCancelled() override;
    void onWheel(int32_t x, int32_t y, int32_t delta) override;
    bool acceptsWheel() override;
    void paint() override;

    // The thumb's x in the bar; 0 on an empty range.
    int32_t thumbX() const;
    // Reads Shift and Alt into the three modes; true when they changed.
    bool updateModes(bool atPress);

    SliderInputControl& owner;
    int32_t dragStartPosition = 0;
    int32_t dragStartX = 0;
    bool fineMode = false, pointMode = false, thumbMode = false;
    bool nearThumb = false;

   private:
    void jumpTo(int32_t x);
    TextLayoutCache layoutCache_;
  };

  // The edit box: single-line numbers, no input method; Enter and Escape end the editing.
  class SliderEdit : public InlineEditControl {
   public:
    SliderEdit(Window::WindowControlList& parent, SliderInputControl& owner);
    ~SliderEdit() override = default;

    void onWheel(int32_t x, int32_t y, int32_t delta) override;

    SliderInputControl& owner;
    std::wstring pattern = L"[0-9+-.]";

   protected:
    void setOwnerEditing(bool begin) override { owner.setEditing(begin); }
  };

  static constexpr const wchar_t* kExpressionPattern = L"[0-9+-.*/%^()]";

  // From x to the parent's right edge, at y with height h.
  template <class Parent>
  SliderInputControl(Parent& parent, int32_t x, int32_t y, int32_t h)
      : WindowControlRenderTarget(parent, x, y, 0, h),
        children(window, *list->target, priority, &controlRect, &visibleRect),
        buttonBack(children, &Media::Icons::MinusBold),
        buttonForward(children, &Media::Icons::PlusBold),
        sliderButton(children, *this),
        sliderEdit(children, *this) {
    setUp();
  }
  ~SliderInputControl() override = default;

  void paint() override;
  void resize() override;

  void setRange(double defaultValue, double minimum, double maximum, double step);
  // Takes the cursor, hidden-pointer, button, thumb and direct-move options of the shared record.
  void applySharedOptions();
  void setConversion(std::function<double(double, bool)> to, std::function<double(double, bool)> from, double step);
  double getValue() const;
  void setValue(double value);
  void updateText();
  // The typed text plus offset steps; the input path of the edit.
  void applyText(const std::wstring& typed, int32_t offset);
  void setEditing(bool begin);

  void beginChange();
  void endChange();
  // A change by the user: clamped into the range; a request equal to the position does nothing.
  void changePosition(int64_t requested);
  // The steps of a wheel notch: delta 0 or less adds, a positive delta subtracts.
  int32_t wheelStep(int32_t delta) const;
  void updateDragParameters();
  // The flag the conversion functions get: right-marked and not left-marked.
  bool conversionFlag() const { return rightMarked && !leftMarked; }

  const SliderSettings& settings() const { return SliderSettings::shared(); }

  int32_t minWidthForButtons = 0;
  int32_t position = 2147483647;
  int32_t defaultPosition = 0;
  int32_t minPosition = 0, maxPosition = 0;
  int32_t scale = 1;
  int32_t decimals = 0;
  float unitsPerPixel = 1.0f;
  int32_t coarseStep = 1;
  int32_t fineStep = 1;
  bool endlessDrag = false;
  bool buttonsHidden = false;
  bool buttonsAlways = false;
  bool showThumb = false;
  bool directMove = false;
  std::wstring text;
  std::wstring zeroText;
  Resource::TextFormat* textFormat = nullptr;
  bool leftMarked = false, rightMarked = false;
  bool showCursor = false;
  bool changing = false;
  bool evaluateExpressions = false;
  bool converted = false;
  double convertedStep = 0;
  std::function<double(double value, bool flag)> toSlider;
  std::function<double(double value, bool flag)> fromSlider;
  std::function<void(SliderInputControl&)> onChange, onBeginChange, onEndChange;

  Window::WindowControlList children;
  RepeatClickButtonControl buttonBack;
  RepeatClickButtonControl buttonForward;
  SliderButton sliderButton;
  SliderEdit sliderEdit;

 private:
  void setUp();
  void stepButton(int32_t direction);
  void copyTextToEdit();
  // Stores a clamped position and tells onChange, without touching the edit's text.
  void changePositionQuietly(int64_t requested);
  // The typed text as a number; false when it is none. An expression that did not evaluate is
  // kept with the reason, for the one warning when the editing ends.
  bool evaluate(const std::wstring& typed, double& value);

  std::wstring failedExpression_;
  std::string expressionFailure_;
};

}  // namespace Control
