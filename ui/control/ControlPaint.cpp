#include "ui/control/ControlPaint.h"

#include <cmath>

#include "foundation/Exception.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace Draw = Platform::Draw;
using Window::StyleBrushList;

Resource::TextFormat& ControlFont::fontEntry(size_t index) const {
  Resource::TextFormatList* formats = textFormatList ? textFormatList : Resource::SharedTextFormats::list();
  if (!formats) throw System::makeException("Control::ControlFont::fontEntry", "font list not created.");
  return (*formats)[index];
}

Draw::Brush& BrushSlot::get(StyleBrushList& brushes) const {
  if (!set_) throw System::makeException("Control::BrushSlot::get", "brush not set.");
  return brush_ ? *brush_ : brushes[style_];
}

PaintScope::PaintScope(Window::WindowControlRenderTarget& control)
    : scope_(control, control.visibleRect.left, control.visibleRect.top,
             control.visibleRect.left + control.visibleRect.width, control.visibleRect.top + control.visibleRect.height,
             true) {
  control.originX = control.controlRect.left;
  control.originY = control.controlRect.top;
}

bool canPaint(const Window::WindowControlRenderTarget& control) {
  return control.visible && control.visibleRect.width > 0 && control.visibleRect.height > 0 && control.getTarget();
}

Draw::Brush& stateBrush(Window::WindowControlRenderTarget& control) { return stateBrush(control, control); }

Draw::Brush& stateBrush(Window::WindowControlRenderTarget& control, const Window::WindowMouse& state) {
  if (!state.enabled) return control.brushes[StyleBrushList::ButtonBodyDisable];
  if (state.pressed) return control.brushes[StyleBrushList::ButtonBodyPress];
  if (state.hovered) return control.brushes[StyleBrushList::ButtonBodyHover];
  return control.brushes[StyleBrushList::ButtonBody];
}

void fillControl(Window::WindowControlRenderTarget& control, const Draw::Brush& brush) {
  control.fillRectangle(0, 0, static_cast<float>(control.controlRect.width),
                        static_cast<float>(control.controlRect.height), brush);
}

void drawFrame(Window::WindowControlRenderTarget& control, const Draw::Brush& brush, float width) {
  control.drawRectangle(0, 0, control.controlRect.width, control.controlRect.height, brush, width);
}

Draw::TextLayout& TextLayoutCache::get(Resource::TextFormat& format, const std::wstring& text, float trimWidth) {
  Draw::TextFormat* made = format.get();
  if (!layout_ || made != format_ || text != text_ || trimWidth != trimWidth_) {
    layout_ = Resource::TextLayout::create(*made, text.c_str(), static_cast<uint32_t>(text.size()));
    if (trimWidth >= 0) Resource::TextLayout::setTrimming(*layout_, trimWidth, format.getTrimmingSign());
    format_ = made;
    text_ = text;
    trimWidth_ = trimWidth;
  }
  return *layout_;
}

TextSize textSize(const Draw::TextLayout& layout) {
  const Draw::TextMetrics m = layout.getMetrics();
  return {static_cast<int32_t>(std::ceil(m.width)), static_cast<int32_t>(std::ceil(m.height))};
}

void hideOutOfReach(Window::WindowControl& control) {
  control.visible = false;
  control.anchorX = -1;
  control.anchorW = -1;
  control.updateLayout();
}

void removeFromMouse(Window::WindowMouse& object) {
  if (object.service) object.service->removeMouse(&object);
  object.service = nullptr;
}

void showCursorToolTip(const std::wstring& text) { Window::ToolTips::showAtCursor(text, -1); }

}  // namespace Control
