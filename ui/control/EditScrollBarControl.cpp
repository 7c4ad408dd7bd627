/*
 * Links a scroll bar and an edit both ways: the edit's scrollCallback refreshes the bar, and the
 * bar's onScroll writes the edit's scrollY and repaints it.
 */
#include "ui/control/EditScrollBarControl.h"

#include <algorithm>
#include <cmath>

namespace Control {

void EditScrollBarControl::setUp() {
  edit.scrollBar = this;
  step = 2 * static_cast<int32_t>(std::ceil(edit.lineHeight()));
  edit.scrollCallback = [this](EditControl&) { updateFromEdit(); };
  onScroll = [this](ScrollBarControl&, int32_t start) {
    edit.scrollY = start;
    edit.paint();
    updateFromEdit();
  };
  updateFromEdit();
}

EditScrollBarControl::~EditScrollBarControl() {
  // Another bar may have taken over the edit since then; its pointer and callback must stay.
  if (edit.scrollBar == this) {
    edit.scrollBar = nullptr;
    edit.scrollCallback = nullptr;
  }
}

void EditScrollBarControl::updateFromEdit() {
  const EditControl::Frame f = edit.frame();
  const int32_t total = edit.visibleRect.height >= 9 ? edit.textHeight + f.marginY : 0;
  minimum = 0;
  maximum = std::max(total, 0);
  setViewRange(viewStart, viewEnd);
  setViewRange(edit.scrollY, edit.scrollY + f.innerH);
  paint();
}

}  // namespace Control
