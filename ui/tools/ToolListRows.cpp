/*
 * Holds what the tool lists share: the drawing of a row and the delayed destruction of replaced
 * rows. retire() detaches the rows at once and posts a task, whose release() destroys them later.
 */
#include "ui/tools/ToolListRows.h"

#include <cmath>

#include "foundation/EventService.h"
#include "foundation/StyleValues.h"

namespace Component {

void RetiredListRows::retire(Control::ListItemControl& list) {
  // Without a task on its way (no loop took the last one), the rows of the rebuild before go now.
  if (!posted_) rows_.clear();
  // Every control of the rows (their switches too) lives in the item container.
  for (Window::WindowControl* control : list.itemContainer.controls) {
    Control::removeFromMouse(*control);
    control->visible = false;
  }
  // The container holds plain pointers, so this destroys no control.
  list.itemContainer.controls.clear();
  for (std::unique_ptr<Control::ListItemBase>& row : list.items) rows_.push_back(std::move(row));
  list.items.clear();
  // One task serves several rebuilds: rows retired before it runs join those already waiting.
  if (rows_.empty() || posted_) return;
  // The holder may be gone before the task runs; the expired pointer then stops it from touching
  // this.
  const std::weak_ptr<int> alive = alive_;
  posted_ = Event::EventService::runOnUiThread([this, alive] {
    if (alive.lock()) release();
  });
}

void RetiredListRows::release() {
  posted_ = false;
  rows_.clear();
}

// The 2 extra pixels are the strip: a height of 24 gives a row of 26, with the strip from 24 to
// 26.
int32_t listRowHeight() { return Setting::Style::ListItemHeight + 2; }

void paintListRow(Window::WindowControlRenderTarget& row, Control::ControlFont& font, Control::TextLayoutCache& layout,
                  const ListRowLook& look) {
  const int32_t L = Setting::Style::ListItemHeight;
  const auto l = static_cast<float>(L);
  const auto w = static_cast<float>(row.controlRect.width);
  if (look.background) row.fillRectangle(0, 0, w, l, *look.background);
  if (look.picture) row.drawBitmap(*look.picture, 3, 3, l - 3, l - 3, 1.0f, Platform::Draw::Interpolation::Linear);
  if (look.text && !look.text->empty()) {
    const Platform::Draw::TextLayout& text =
        layout.get(font.fontEntry(Control::ControlFont::kControl), *look.text, std::max(look.textWidth, 0.0f));
    const Control::TextSize size = Control::textSize(text);
    const auto brush = look.enabled ? Window::StyleBrushList::Text : Window::StyleBrushList::TextDisable;
    // Centred in the band: with L = 24, a text 14 high starts at y = 5.
    row.drawTextLayout(l, static_cast<float>((L - size.height) / 2), text, row.brushes[brush]);
  }
  row.fillRectangle(0, l, w, static_cast<float>(row.controlRect.height), row.brushes[Window::StyleBrushList::Grouping]);
}

}  // namespace Component
