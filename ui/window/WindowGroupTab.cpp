/*
 * Draws and runs the strip of tabs above a docked client that belongs to a group. The order of the
 * tabs is not kept in the strip but in the clients' layout.group numbers: collectTabs reads, sorts
 * and renumbers them, and painting, hit tests and dragging work from the resulting list. A drag
 * swaps two of these numbers and collects again. The holder owns the control and places it over
 * its client.
 */
#include "ui/window/WindowGroupTab.h"

#include <algorithm>
#include <cmath>

#include "platform/window/Window.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window::WindowGroupTab {

namespace {

constexpr size_t kUiFont = 0;

}  // namespace

Control::Control(WindowControlList& list, WindowClient& owner)
    : WindowControlRenderTarget(list, 0, 0, 0, 0), owner(owner) {
  wantsContextMenu = true;
}

void Control::collectTabs() {
  tabs.clear();
  for (WindowClient* c : owner.windowService.clientsInOrder()) {
    // Group 0 means not grouped. Floating clients are left out even if they still carry a group
    // number and this area.
    if (c->layout.group != 0 && c->layout.area == owner.layout.area && c->layout.floating == 0) tabs.push_back(c);
  }
  // Stable, so clients with equal numbers stay in the order of clientsInOrder.
  std::stable_sort(tabs.begin(), tabs.end(),
                   [](const WindowClient* a, const WindowClient* b) { return a->layout.group < b->layout.group; });
  // Written back without gaps or duplicates: 2, 5, 5 becomes 1, 2, 3. The swap during a drag
  // relies on the numbers being different.
  for (size_t i = 0; i < tabs.size(); ++i) tabs[i]->layout.group = static_cast<int32_t>(i) + 1;
}

int32_t Control::tabAt(int32_t x) const {
  const auto n = static_cast<int32_t>(tabs.size());
  if (n == 0 || controlRect.width <= 0) return -1;
  // With 3 tabs on a width of 300, x 250 gives tab 2. The clamp matters in a drag, when the
  // pointer may leave the strip: x -5 gives 0 and x 300 gives 2.
  return std::clamp(x * n / controlRect.width, 0, n - 1);
}

WindowClient* Control::hoverAt(int32_t x) {
  // Collected only when empty; otherwise the hit test uses the list that was last collected.
  if (tabs.empty()) collectTabs();
  const int32_t index = tabAt(x);
  return index < 0 ? nullptr : tabs[static_cast<size_t>(index)];
}

void Control::onMouseMove(int32_t x, int32_t) {
  WindowClient* now = hoverAt(x);
  if (now == hoveredTab) return;
  hoveredTab = now;
  paint();
}

void Control::onMouseLeave() {
  hoveredTab = nullptr;
  paint();
}

void Control::onLeftDown(int32_t x, int32_t y) {
  if (!hoveredTab && service) {
    // The press may come before any move over the strip.
    const Platform::Point p = service->system().getCursorPos();
    const Platform::Point client = Platform::screenToClient(window, p);
    // The pointer's place is taken from the screen and brought into the strip's own coordinates
    // before the tab is looked up.
    hoveredTab = hoverAt(client.x - visibleRect.left);
  }
  if (!hoveredTab) {
    hoverAt(x);
    return;
  }
  // Only the owner's own tab can be dragged from this strip.
  if (hoveredTab == &owner) {
    dragging = true;
    if (service) service->beginDrag(0, 0, &WindowMouseService::CursorSystem32653);
    paint();
    (void)y;
    return;
  }
  // The call is a toggle, so the test is needed: without it a press on the tab of a shown client
  // would hide that client.
  if (hoveredTab->hidden()) owner.windowService.switchClientVisible(hoveredTab);
}

void Control::onDragMove(int32_t x, int32_t) {
  if (!dragging || !hoveredTab) return;
  collectTabs();
  const int32_t index = tabAt(x);
  if (index < 0) return;
  WindowClient* under = tabs[static_cast<size_t>(index)];
  if (under == hoveredTab) return;
  // The two tabs trade places and those between stay: dragging the first of 1, 2, 3 over the third
  // gives 3, 2, 1.
  std::swap(under->layout.group, hoveredTab->layout.group);
  // Sorts the list by the swapped numbers, so the dragged tab now lies under the pointer and the
  // next move there changes nothing.
  collectTabs();
  paint();
}

void Control::onPressCancelled() {
  dragging = false;
  if (service) service->requestedCursor = service->defaultCursor;
  paint();
}

void Control::onContextMenu(int32_t x, int32_t) {
  if (!hoveredTab) hoveredTab = hoverAt(x);
  // The area and detach items act on the tab under the pointer, or on the owner if there is none;
  // the move items act on the owner in either case.
  WindowClient* target = hoveredTab ? hoveredTab : &owner;
  PopupMenu menu;
  target->appendAreaItems(menu);
  owner.appendMoveMenu(menu);
  target->appendDetachAndGroupItems(menu);
  menu.show();
}

void Control::paint() {
  // The control is created with no size, so until it has been placed there is nothing to paint.
  if (!visible || controlRect.width <= 0 || controlRect.height <= 0 || !getTarget()) return;
  collectTabs();
  DrawScope scope(*this, visibleRect.left, visibleRect.top, visibleRect.left + visibleRect.width,
                  visibleRect.top + visibleRect.height, true);
  const int32_t w = controlRect.width, h = controlRect.height;
  fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h), brushes[StyleBrushList::Grouping]);
  const auto n = static_cast<int32_t>(tabs.size());
  Platform::Draw::TextFormat& format = *fonts_[kUiFont].get();
  for (int32_t i = 0; i < n; ++i) {
    WindowClient* tab = tabs[static_cast<size_t>(i)];
    // Both edges come from the same division, so neighbours share an edge and the last one ends at
    // the full width: 100 for 3 tabs gives 0, 33, 66, 100.
    const int32_t x0 = i * w / n, x1 = (i + 1) * w / n;
    // A shown client's colour wins over the hover colour, which therefore marks hidden ones only.
    if (!tab->hidden()) {
      fillRectangle(static_cast<float>(x0), 0, static_cast<float>(x1), static_cast<float>(h),
                    brushes[StyleBrushList::GroupingSelect]);
    } else if (tab == hoveredTab) {
      fillRectangle(static_cast<float>(x0), 0, static_cast<float>(x1), static_cast<float>(h),
                    brushes[StyleBrushList::GroupingHover]);
    }
    const std::wstring title = tab->getTabTitle();
    if (!title.empty()) {
      auto layout = Resource::TextLayout::create(format, title.c_str(), static_cast<uint32_t>(title.size()));
      const Platform::Draw::TextMetrics m = layout->getMetrics();
      int32_t dx = (x1 - x0 - static_cast<int32_t>(std::ceil(m.width))) / 2;
      // A title that is too wide starts near the left edge: 40 in a tab of 33 gives -3, which
      // becomes 2, and the width left for it is 31.
      if (dx < 3) dx = 2;
      const int32_t dy = (h - static_cast<int32_t>(std::ceil(m.height))) / 2;
      layout->setMaxWidth(static_cast<float>(std::max(0, x1 - x0 - dx)));
      layout->setMaxHeight(static_cast<float>(h));
      // Limits the drawing to this tab and makes the text position relative to it.
      DrawScope tabScope(*this, x0, 0, x1, h, false);
      drawTextLayout(static_cast<float>(dx), static_cast<float>(dy), *layout,
                     brushes[tab->hidden() ? StyleBrushList::TextDisable : StyleBrushList::Text]);
    }
    if (dragging && tab == hoveredTab) {
      drawRectangle(x0, 0, x1, h, brushes[StyleBrushList::BorderFocus], 2.0f);
    } else {
      drawRectangle(x0, 0, x1, h, brushes[StyleBrushList::WindowBorder], 1.0f);
    }
  }
}

Holder::Holder(WindowClient& client) : client_(client), list_(client) {
  // The list keeps pointers to band_, so this object must stay at its address while the list is in
  // use.
  list_.source = &band_;
  list_.clip = &band_;
  control_ = std::make_unique<Control>(list_, client);
}

void Holder::place(int32_t height) {
  const MouseRect& r = client_.rect();
  // The strip sits directly on top of the client: with a top of 50 and a height of 20 it starts at
  // 30. The band is set before the children are laid out, as they take their place from it.
  band_ = {r.left, r.top - height, r.width, height};
  WindowControl::layoutChildren(list_);
}

void Holder::paint() { control_->paint(); }

}  // namespace Window::WindowGroupTab
