#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/RenderTarget.h"
#include "graphics/ResourceText.h"
#include "platform/draw/TextLayout.h"
#include "ui/window/WindowControl.h"

namespace Control {

// The text formats of a control that draws text: the graphics registry's list, or while there is
// no registry the shared one (Resource::SharedTextFormats).
class ControlFont : public Resource::FontResource {
 public:
  static constexpr size_t kControl = 0, kControlSmall = 1, kEditControl = 2;

  // An entry of the list; a logic error when there is none.
  Resource::TextFormat& fontEntry(size_t index) const;
  // The format of "Control" and its small entry.
  Platform::Draw::TextFormat& controlFormat() const { return *fontEntry(kControl).get(); }
  Platform::Draw::TextFormat& smallFormat() const { return *fontEntry(kControlSmall).get(); }
};

// A brush a control paints with: one of its window's style brushes (made when first painted, so a
// control may choose it before its window has a target), any other brush, or none.
class BrushSlot {
 public:
  BrushSlot() = default;
  BrushSlot(Window::StyleBrushList::Index style) : style_(style), set_(true) {}       // NOLINT: a brush by name
  BrushSlot(Platform::Draw::Brush* brush) : brush_(brush), set_(brush != nullptr) {}  // NOLINT

  explicit operator bool() const { return set_; }
  bool operator==(const BrushSlot& other) const {
    return set_ == other.set_ && brush_ == other.brush_ && (brush_ || style_ == other.style_);
  }
  // The brush; a logic error on an empty slot.
  Platform::Draw::Brush& get(Window::StyleBrushList& brushes) const;

 private:
  Platform::Draw::Brush* brush_ = nullptr;
  Window::StyleBrushList::Index style_ = Window::StyleBrushList::Background;
  bool set_ = false;
};

// The drawing region of one control's paint: its visible part, with the origin at the control's
// unclipped top-left corner, so that everything inside is drawn in control coordinates.
class PaintScope {
 public:
  explicit PaintScope(Window::WindowControlRenderTarget& control);
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  Media::RenderTarget::DrawScope scope_;
};

// Whether a control has anything to paint: visible, with a visible part, on a created target.
bool canPaint(const Window::WindowControlRenderTarget& control);

// The background of a button in its state: disabled, pressed, hovered or at rest.
Platform::Draw::Brush& stateBrush(Window::WindowControlRenderTarget& control);
Platform::Draw::Brush& stateBrush(Window::WindowControlRenderTarget& control, const Window::WindowMouse& state);

// The whole control filled, and the frame of the given width along its edges.
void fillControl(Window::WindowControlRenderTarget& control, const Platform::Draw::Brush& brush);
void drawFrame(Window::WindowControlRenderTarget& control, const Platform::Draw::Brush& brush, float width);

// The layout of a control's text, laid out again only when the text, its format or its cut width
// changed, so that a repaint reuses it.
class TextLayoutCache {
 public:
  // trimWidth: cut with the format's ellipsis sign to that width; negative: not cut.
  Platform::Draw::TextLayout& get(Resource::TextFormat& format, const std::wstring& text, float trimWidth = -1);

 private:
  std::shared_ptr<Platform::Draw::TextLayout> layout_;
  const Platform::Draw::TextFormat* format_ = nullptr;
  std::wstring text_;
  float trimWidth_ = -1;
};

// The pixel size of a laid-out text, each side rounded up.
struct TextSize {
  int32_t width;
  int32_t height;
};
TextSize textSize(const Platform::Draw::TextLayout& layout);

// The value kept inside [low, high]; high wins when the range is empty.
inline int32_t clampInto(int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); }

// The draggable thumb of a bar: its own hit rectangle, hit before the bar, and a repaint of the
// bar whenever its state shows differently.
class BarThumb : public Window::WindowMouse {
 public:
  static constexpr int32_t kPriority = 300;

  explicit BarThumb(Window::WindowControl& bar) : WindowMouse(bar.window, &rect, kPriority), bar_(bar) {}
  ~BarThumb() override = default;

  void onMouseEnter() override { bar_.paint(); }
  void onMouseLeave() override { bar_.paint(); }
  void onPressCancelled() override { bar_.paint(); }

  Window::MouseRect rect;

 private:
  Window::WindowControl& bar_;
};

// Hides a control out of reach: not shown, and laid out with no width at its reference's right edge.
void hideOutOfReach(Window::WindowControl& control);

// Leaves the mouse service: the object takes no input and lets the pointer reach what lies below.
void removeFromMouse(Window::WindowMouse& object);

// Shows a hint at the pointer, below the cursor, until the pointer moves or a button is pressed.
void showCursorToolTip(const std::wstring& text);

}  // namespace Control
