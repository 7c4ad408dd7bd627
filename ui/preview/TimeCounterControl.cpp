#include "ui/preview/TimeCounterControl.h"

#include "foundation/Text.h"
#include "graphics/ResourceText.h"

namespace Component {

int32_t TimeCounterControl::counterWidth() {
  Control::ControlFont fonts;
  return Resource::TextLayout::getSize(*fonts.fontEntry(kPreviewTimeFont).get(), L"00:00:00.00") + 2;
}

TimeCounterControl::TimeCounterControl(Window::WindowControl& parent, int32_t x)
    : WindowControlRenderTarget(parent, x, 0, counterWidth(), 0) {}

TimeCounterControl::TimeCounterControl(Window::WindowControlList& list, int32_t x)
    : WindowControlRenderTarget(list, x, 0, counterWidth(), 0) {}

void TimeCounterControl::paint() {
  if (!Control::canPaint(*this)) return;
  wchar_t buffer[16];
  System::formatTime(buffer, source_ ? source_() : 0.0);
  text_.assign(buffer);
  Control::PaintScope scope(*this);
  Control::fillControl(*this, brushes[Window::StyleBrushList::Background]);
  const Platform::Draw::TextLayout& layout = layout_.get(fontEntry(kPreviewTimeFont), text_);
  const Control::TextSize size = Control::textSize(layout);
  drawTextLayout(static_cast<float>((controlRect.width - size.width) / 2),
                 static_cast<float>((controlRect.height - size.height) / 2), layout,
                 brushes[Window::StyleBrushList::Text]);
}

}  // namespace Component
