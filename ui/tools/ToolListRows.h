#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/control/ControlPaint.h"
#include "ui/control/ListItemControl.h"

namespace Platform::Draw {
class Bitmap;
class Brush;
}  // namespace Platform::Draw

namespace Component {

// The rows a list replaced while one of their own handlers may still be running (a click that
// switched the scene, a key that deleted it): they leave the mouse service and the list at once
// and are destroyed by a task posted to the UI thread, or with the holder.
// UI thread only.
class RetiredListRows {
 public:
  RetiredListRows() = default;
  RetiredListRows(const RetiredListRows&) = delete;
  RetiredListRows& operator=(const RetiredListRows&) = delete;

  // Takes every item out of the list.
  void retire(Control::ListItemControl& list);
  size_t size() const { return rows_.size(); }

 private:
  void release();

  std::vector<std::unique_ptr<Control::ListItemBase>> rows_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool posted_ = false;
};

// One row of the object and scene lists, L = "ListItemHeight": the background over the top L
// pixels, the picture in the square (3, 3)-(L - 3, L - 3), the text from x = L centred in the
// band and cut with the trimming sign to textWidth, and the "Grouping" strip below the band.
// Paints in the control's own coordinates inside its paint scope.
struct ListRowLook {
  Platform::Draw::Brush* background = nullptr;
  Platform::Draw::Bitmap* picture = nullptr;
  const std::wstring* text = nullptr;
  float textWidth = 0;
  bool enabled = true;
};
void paintListRow(Window::WindowControlRenderTarget& row, Control::ControlFont& font, Control::TextLayoutCache& layout,
                  const ListRowLook& look);

// The row height of both lists: "ListItemHeight" + 2.
int32_t listRowHeight();

}  // namespace Component
