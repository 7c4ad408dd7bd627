/*
 * Stacks items of differing heights in itemContainer and scrolls them. The wheel, a right-button
 * drag and an item dragged past the edge all end in scrollList, which measures the content, clamps
 * the position, updates the bar and stacks the items again. The bar only asks for a position
 * through onScroll; scrollAndRepaint carries it out. Reordering exchanges two order values and
 * then sorts, stacks and paints.
 */
#include "ui/control/ListItemControl.h"

#include <algorithm>
#include <cmath>

#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

using Window::StyleBrushList;

// ---- ListItemBase ----

void ListItemBase::dragItem(int32_t y) {
  if (!dragging) return;
  ListItemControl& owner = *list;
  const int32_t height = owner.controlRect.height;
  int32_t e = y - owner.controlRect.top;
  // Beyond the list, e becomes the distance past the nearer edge, negative above it. With a ratio
  // of 50, a pointer 40 pixels below the list scrolls 20 further on each call.
  if (e < 0 || e > height) {
    if (e > height) e -= height;
    const Setting::SettingService* settings = Setting::SettingService::instance();
    const int32_t ratio = settings ? settings->DragAutoScrollRatio : 50;
    const auto by = static_cast<int32_t>(std::lround(static_cast<float>(e * ratio) / 100.0f));
    owner.scrollAndRepaint(owner.scrollPosition() + by);
  }
  // Tested after the scrolling, so an item that cannot be reordered still scrolls the list.
  if (!canReorder()) return;
  const int32_t index = owner.indexOf(this);
  if (index < 0) return;
  const int32_t own = control->controlRect.height;
  const int32_t d = y - control->controlRect.top;
  const auto last = static_cast<int32_t>(owner.items.size()) - 1;
  if (d < 0 && index > 0) {
    ListItemBase& previous = *owner.items[static_cast<size_t>(index - 1)];
    const int32_t other = previous.control->controlRect.height;
    // Equal heights swap once the pointer is more than 4 pixels above the item. A taller neighbour
    // needs more: own 20 and other 40 need d below -14.
    if (d < std::min((own - other) / 2, 0) - 4) swapWith(previous);
  } else if (d >= 0 && index < last) {
    ListItemBase& next = *owner.items[static_cast<size_t>(index + 1)];
    const int32_t other = next.control->controlRect.height;
    // The limits keep a swap from undoing itself. With own 20 and other 40, d = 35 passes the
    // limit of 34; the item then moves 40 down, d becomes -5, and swapping back would need less
    // than -14.
    if (d > std::min(other, (own + other) / 2) + 4) swapWith(next);
  }
}

void ListItemBase::swapWith(ListItemBase& other) {
  if (!canReorder() || !other.canReorder()) return;
  const int32_t mine = getOrder();
  setOrder(other.getOrder());
  other.setOrder(mine);
  // Stacking follows the order of the vector, so the sort has to come first.
  list->sortItems();
  list->updateItemLayout();
  list->paint();
}

// ---- ListItemControl ----

ListItemControl::ListItemControl(Window::WindowControlList& parent, int32_t y)
    : WindowControlRenderTarget(parent, 0, y, 0, 0),
      barContainer(window, *parent.target, priority, &controlRect, &visibleRect),
      itemContainer(window, *parent.target, priority, &controlRect, &visibleRect),
      scrollBar(barContainer, -Setting::Style::ScrollBarSize, 0, Setting::Style::ScrollBarSize, 0) {
  wantsWheel = true;
  wantsRightButton = true;
  placeBar(false);
  // The bar does not move by itself; scrollList gives it the new view range.
  scrollBar.onScroll = [this](ScrollBarControl&, int32_t start) { scrollAndRepaint(start); };
}

// The items go first: their controls leave the item container, which must still be there.
ListItemControl::~ListItemControl() { items.clear(); }

void ListItemControl::placeBar(bool shown) {
  scrollBar.visible = shown;
  const int32_t size = Setting::Style::ScrollBarSize;
  if (shown) {
    scrollBar.anchorX = -size;
    scrollBar.anchorY = 0;
    scrollBar.anchorW = size;
    scrollBar.anchorH = 0;
  } else {
    scrollBar.anchorX = scrollBar.anchorY = scrollBar.anchorW = scrollBar.anchorH = -1;
  }
  WindowControl::layoutChildren(barContainer);
}

void ListItemControl::updateItemLayout() {
  int32_t y = 0;
  // A negative width ends the items that far short of the right edge, leaving room for the bar.
  const int32_t width = scrollBar.visible ? -Setting::Style::ScrollBarSize : 0;
  for (const auto& item : items) {
    Window::WindowControl& c = *item->control;
    const int32_t height = c.controlRect.height;
    c.anchorX = 0;
    c.anchorY = y;
    c.anchorW = width;
    c.anchorH = height;
    y += height;
  }
  contentHeight = y;
  WindowControl::layoutChildren(itemContainer);
}

void ListItemControl::scrollList(int32_t position) {
  // The content as it is now: items added since the last stacking count at once.
  contentHeight = 0;
  for (const auto& item : items) contentHeight += item->control->controlRect.height;
  const int32_t height = controlRect.height;
  // The inner max keeps the upper limit from falling below 0 when the content is shorter than the
  // list. Content of 500 in a height of 300 allows 0..200.
  position = std::clamp(position, 0, std::max(contentHeight - height, 0));
  scrollBar.minimum = std::min(contentHeight, 0);
  scrollBar.maximum = std::max(contentHeight, 0);
  scrollBar.setViewRange(scrollBar.viewStart, scrollBar.viewEnd);
  scrollBar.setViewRange(position, position + height);
  itemContainer.scrollY = position;
  // The bar is shown or hidden before updateItemLayout, which takes the items' width from its
  // visibility.
  if (height < contentHeight && !scrollBar.visible) {
    placeBar(true);
    // One step is twice the average item height: 10 items in 500 pixels give 100.
    scrollBar.step = items.empty() ? 1 : 2 * contentHeight / static_cast<int32_t>(items.size());
  } else if (height >= contentHeight && scrollBar.visible) {
    placeBar(false);
  }
  updateItemLayout();
}

void ListItemControl::scrollAndRepaint(int32_t position) {
  scrollList(position);
  paint();
}

int32_t ListItemControl::indexOf(const ListItemBase* item) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == item) return static_cast<int32_t>(i);
  }
  return -1;
}

void ListItemControl::sortItems() {
  std::stable_sort(items.begin(), items.end(),
                   [](const std::unique_ptr<ListItemBase>& a, const std::unique_ptr<ListItemBase>& b) {
                     return a->getOrder() < b->getOrder();
                   });
}

void ListItemControl::resize() {
  // Applies the current position again, since a taller list allows less scrolling: with content of
  // 500 at position 200, growing from 300 to 400 moves it to 100.
  scrollList(itemContainer.scrollY);
  WindowControl::layoutChildren(barContainer);
}

void ListItemControl::onWheel(int32_t x, int32_t y, int32_t delta) {
  scrollBar.onWheel(x + controlRect.left - scrollBar.controlRect.left, y + controlRect.top - scrollBar.controlRect.top,
                    delta);
}

void ListItemControl::onRightDown(int32_t x, int32_t y) {
  if (service) service->beginDrag(x, y, &Window::WindowMouseService::CursorSizeAll);
  dragStartScroll = scrollBar.viewStart;
}

// The content follows the pointer: pressed at scroll position 100, a drag 30 down asks for 70.
void ListItemControl::onDragMove(int32_t, int32_t y) { scrollAndRepaint(dragStartScroll - y); }

void ListItemControl::paint() {
  if (!canPaint(*this)) return;
  {
    PaintScope scope(*this);
    // Only the strip below the last item is filled here; when the content reaches the bottom there
    // is none.
    if (contentHeight < controlRect.height) {
      fillRectangle(0, static_cast<float>(contentHeight), static_cast<float>(controlRect.width),
                    static_cast<float>(controlRect.height), brushes[StyleBrushList::Background]);
    }
  }
  paintChildren(itemContainer);
  paintChildren(barContainer);
}

}  // namespace Control
