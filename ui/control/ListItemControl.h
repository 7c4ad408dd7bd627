#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/control/ScrollBarControl.h"
#include "ui/window/WindowControl.h"

namespace Control {

class ListItemControl;

// What an item of a list is: its control (placed in the list's item container) and its place in
// the list's order. Items that answer canReorder can be dragged to another place.
class ListItemBase {
 public:
  ListItemBase(ListItemControl& list, Window::WindowControl& control) : list(&list), control(&control) {}
  virtual ~ListItemBase() = default;
  ListItemBase(const ListItemBase&) = delete;
  ListItemBase& operator=(const ListItemBase&) = delete;

  virtual int32_t getOrder() { return 0; }
  virtual void setOrder(int32_t /*order*/) {}
  virtual bool canReorder() { return false; }

  // From the item's drag handler while `dragging`, with the pointer's y in window coordinates:
  // scrolls the list when the pointer is beyond it and swaps the item with a neighbour it passed.
  void dragItem(int32_t y);
  // Exchanges the order values with another reorderable item and sorts the list again.
  void swapWith(ListItemBase& other);

  ListItemControl* list;
  Window::WindowControl* control;
  bool dragging = false;
};

// A vertically scrolled stack of items with a scroll bar that shows only while they do not fit;
// the wheel and a right-button drag scroll it. It owns its items.
class ListItemControl : public Window::WindowControlRenderTarget {
 public:
  // Below y to the parent's bottom, over its whole width.
  ListItemControl(Window::WindowControlList& parent, int32_t y);
  ~ListItemControl() override;

  void paint() override;
  void resize() override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;

  // Stacks the items from the top, each its own height, narrowed by the bar while it shows.
  void updateItemLayout();
  // Clamps and applies a scroll position, shows or hides the bar and stacks the items again.
  void scrollList(int32_t position);
  int32_t indexOf(const ListItemBase* item) const;
  // Orders the items by getOrder; items of equal order keep their places.
  void sortItems();
  // Scrolls to the position and repaints.
  void scrollAndRepaint(int32_t position);
  int32_t scrollPosition() const { return itemContainer.scrollY; }

  int32_t contentHeight = 0;
  int32_t dragStartScroll = 0;
  Window::WindowControlList barContainer;
  Window::WindowControlList itemContainer;
  std::vector<std::unique_ptr<ListItemBase>> items;
  ScrollBarControl scrollBar;

 private:
  void placeBar(bool shown);
};

}  // namespace Control
