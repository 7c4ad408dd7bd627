#pragma once

#include <cstdint>

#include "ui/control/EditControl.h"
#include "ui/control/ScrollBarControl.h"

namespace Control {

// A vertical scroll bar over the parent's full height that follows an edit's vertical scrolling
// and scrolls it; it becomes the edit's scrollBar and its scrollCallback.
class EditScrollBarControl : public ScrollBarControl {
 public:
  template <class Parent>
  EditScrollBarControl(Parent& parent, EditControl& edit, int32_t x, int32_t w)
      : ScrollBarControl(parent, x, 0, w, 0), edit(edit) {
    setUp();
  }
  ~EditScrollBarControl() override;

  // The range from the edit's text height, the view from its scroll position; paints the bar.
  void updateFromEdit();

  EditControl& edit;

 private:
  void setUp();
};

}  // namespace Control
