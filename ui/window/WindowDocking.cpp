// The docking layout of the main window: the clients' places, the separators and their drag,
// and the commands that show, hide, group and move clients.

#include <algorithm>

#include "foundation/StyleValues.h"
#include "platform/window/Window.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowGroupTab.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Window {

// Turns the layout records of the docked clients into places on screen and runs the commands and
// the drag that change them. The arithmetic lies in docking_, which docking() refills with
// pointers to the current records, the area's size and the separator width. Its orientation and
// selection are not refilled, so they carry a separator drag from the press through the moves. The
// show, group and move commands change a record and then call updateLayout, while a drag step lays
// out and paints at once.
DockingLayout& WindowService::docking() {
  // The list points into the clients themselves, so it is rebuilt on every call; a kept one could
  // point to a client that has since left dockedClients.
  docking_.clients.clear();
  for (WindowClient* client : dockedClients) docking_.clients.push_back(&client->layout);
  docking_.width = dockingArea_.width;
  docking_.height = dockingArea_.height;
  docking_.separator = Setting::Style::WindowSeparatorSize;
  return docking_;
}

MouseRect WindowService::dockedRect(const ClientLayout& layout) const {
  // A const method cannot refill docking_, so a temporary without clients does the mapping from
  // the area's size and the separator width alone.
  DockingLayout mapping;
  mapping.width = dockingArea_.width;
  mapping.height = dockingArea_.height;
  mapping.separator = Setting::Style::WindowSeparatorSize;
  return mapping.pixelRect(layout);
}

std::vector<ClientLayout*> WindowService::visibleInArea(int32_t area) { return docking().visibleInArea(area); }

std::vector<WindowClient*> WindowService::clientsInOrder() const {
  std::vector<const WindowClientReference*> references;
  references.reserve(clients_.size());
  for (const auto& [title, reference] : clients_) {
    // An entry can stand without a client, so callers get no null pointers.
    if (reference.client) references.push_back(&reference);
  }
  std::sort(references.begin(), references.end(), [](auto* a, auto* b) { return a->order < b->order; });
  std::vector<WindowClient*> result;
  result.reserve(references.size());
  for (const WindowClientReference* reference : references) result.push_back(reference->client);
  return result;
}

void WindowService::postRebuild(std::function<void()> rebuild) {
  // Queued before the message is posted, and not run here: the caller may be inside the very
  // client that the rebuild replaces.
  rebuilds_.push_back(std::move(rebuild));
  Platform::postMessage(mainWindow_, Platform::Message::User,
                        static_cast<uintptr_t>(Event::EventCommandType::UpdateLayout), 0);
}

void WindowService::normalizeLayout() { docking().normalize(); }

void WindowService::relayoutClients() {
  // Normalising comes first, so that the clients update their rectangles from settled layout
  // values.
  normalizeLayout();
  for (WindowClient* client : dockedClients) client->updateWindowRect(false);
}

void WindowService::paintClients() {
  for (WindowClient* client : dockedClients) {
    if (!client->hidden()) client->paintWithTabs();
  }
}

bool WindowService::allClientsHidden() const {
  // With no docked client at all this is true as well.
  return std::all_of(dockedClients.begin(), dockedClients.end(), [](const WindowClient* c) { return c->hidden(); });
}

void WindowService::updateFloatingWindows() {
  for (WindowClient* client : clientsInOrder()) {
    WindowFloating* floating = client->floatingWindow();
    if (!floating) continue;
    const Platform::WindowHandle handle = floating->window();
    // The window follows the client's hidden state; one that already agrees with it is left alone
    // and not drawn again.
    if (client->hidden()) {
      if (Platform::isVisible(handle)) Platform::showWindow(handle, Platform::ShowCommand::Hide);
      continue;
    }
    if (!Platform::isVisible(handle)) {
      Platform::showWindow(handle,
                           client->layout.zoom != 0 ? Platform::ShowCommand::Maximize : Platform::ShowCommand::Show);
      DrawScope scope(*floating, 0, 0, floating->width, floating->height, true);
      client->updateWindowRect(true);
    }
  }
}

void WindowService::paintSeparators() {
  if (!target) return;
  DrawScope scope(*this, 0, 0, targetWidth_, targetHeight_, true);
  // Two passes: the separators are filled first and the borders drawn after them, since a border
  // lies one pixel outside its client and a neighbour's separator would otherwise paint over it.
  const int32_t s = Setting::Style::WindowSeparatorSize;
  Platform::Draw::Brush& separator = brushes[StyleBrushList::WindowSeparator];
  for (const WindowClient* client : dockedClients) {
    if (client->hidden()) continue;
    const MouseRect& r = client->rect();
    // The tab strip stands above the client's rectangle, so the separator and the border reach up
    // by its height.
    const int32_t t = client->groupTab() ? client->groupTab()->height() : 0;
    // A client at the area's far edge gets no separator. With an area 800 wide and a separator of
    // 4, a right edge at 398 gives a strip from 398 to 402, while one at 796 reaches 800 and gives
    // none.
    if (r.left + r.width + s < dockingArea_.width) {
      fillRectangle(static_cast<float>(r.left + r.width), static_cast<float>(r.top - t),
                    static_cast<float>(r.left + r.width + s), static_cast<float>(r.top + r.height), separator);
    }
    if (r.top + r.height + s < dockingArea_.height) {
      // Runs one separator width past the client's right edge, which fills the corner where the
      // two strips meet.
      fillRectangle(static_cast<float>(r.left), static_cast<float>(r.top + r.height),
                    static_cast<float>(r.left + r.width + s), static_cast<float>(r.top + r.height + s), separator);
    }
  }
  const bool dragging = separatorDragging();
  for (WindowClient* client : dockedClients) {
    if (client->hidden()) continue;
    const MouseRect& r = client->rect();
    const int32_t t = client->groupTab() ? client->groupTab()->height() : 0;
    // A selection counts as selected here only while a drag runs.
    const bool selected = dragging && std::find(docking_.selection.begin(), docking_.selection.end(),
                                                &client->layout) != docking_.selection.end();
    drawRectangle(r.left - 1, r.top - t - 1, r.left + r.width + 1, r.top + r.height + 1,
                  brushes[selected ? StyleBrushList::BorderFocus : StyleBrushList::WindowBorder], 1.0f);
  }
}

// ---- showing, grouping, moving ----

void WindowService::switchClientVisible(WindowClient* client) {
  if (!client) return;
  docking().switchVisible(client->layout);
  // The component hears of it: a shown preview asks for its frame, a hidden one stops asking.
  client->setVisible(client->layout.hide == 0);
  updateLayout();
}

void WindowService::setClientGroup(WindowClient& client, bool grouped) {
  docking().setGroup(client.layout, grouped);
  updateLayout();
}

void WindowService::setClientArea(WindowClient& client, int32_t area) {
  docking().setArea(client.layout, area);
  // A floating client takes no docked place, so its new area is just recorded and the docked
  // clients stay as they are.
  if (!client.isFloating()) updateLayout();
}

// This and the next two methods change layout records without a relayout, which is left to the
// caller.
void WindowService::leaveGroup(WindowClient& client) { docking().leaveGroup(client.layout); }

void WindowService::joinArea(WindowClient& client) { docking().joinArea(client.layout); }

void WindowService::takeGroupPlace(WindowClient& client) { docking().takeGroupPlace(client.layout); }

// The step is a member function of DockingLayout, so one method serves the different moves and
// gives them the same relayout.
void WindowService::moveClient(WindowClient& client, void (DockingLayout::*step)(ClientLayout&)) {
  (docking().*step)(client.layout);
  updateLayout();
}

// ---- the separator drag ----

bool WindowService::findSeparator(int32_t x, int32_t y) { return docking().findSeparator(x, y); }

// Goes on from the state findSeparator left in docking_, so it has to follow a successful search.
bool WindowService::collectSeparatorChain() { return docking_.collectSeparatorChain(); }

void WindowService::onMouseMove(int32_t x, int32_t y) {
  // During a drag no new search is made, as it would disturb the orientation and selection that
  // the drag works with.
  if (separatorDragging() || !findSeparator(x, y)) return;
  if (service) {
    service->requestedCursor =
        docking_.orientation == 0 ? &WindowMouseService::CursorSizeWE : &WindowMouseService::CursorSizeNS;
  }
  // Hovering needs just the orientation for the cursor; the selection is built anew by a press.
  docking_.selection.clear();
}

void WindowService::onLeftDown(int32_t x, int32_t y) {
  // The order matters: the chain is collected from the separator just found. If either fails, the
  // press starts no drag.
  if (!findSeparator(x, y) || !collectSeparatorChain()) {
    docking_.selection.clear();
    return;
  }
  // Set before the painting below, which highlights the selected clients during a drag.
  separatorDrag_ = true;
  if (service) {
    service->beginDrag(
        x, y, docking_.orientation == 0 ? &WindowMouseService::CursorSizeWE : &WindowMouseService::CursorSizeNS);
  }
  paintSeparators();
}

void WindowService::onDragMove(int32_t x, int32_t y) {
  if (!separatorDragging()) return;
  // Orientation 0 is an upright separator, which moves along x; otherwise the drag follows y.
  dragSeparator(docking_.orientation == 0 ? x : y);
}

void WindowService::dragSeparator(int32_t offset) {
  const DockingLayout::DragStep step = docking().dragSeparator(offset);
  const bool vertical = docking_.orientation == 0;
  if (service) {
    if (step.cursor == DockingLayout::DragCursor::Size) {
      service->requestedCursor = vertical ? &WindowMouseService::CursorSizeWE : &WindowMouseService::CursorSizeNS;
    } else if (step.cursor == DockingLayout::DragCursor::Swap) {
      service->requestedCursor =
          vertical ? &WindowMouseService::CursorSystem32653 : &WindowMouseService::CursorSystem32652;
    }
  }
  // After clients have swapped places the old starting point no longer fits: the drag either
  // begins again from the origin given by the step, or ends here with the mouse service's drag
  // state and cursor reset.
  if (step.swapped) {
    if (step.continues) {
      if (service) service->beginDrag(step.originX, step.originY, service->requestedCursor);
    } else {
      separatorDrag_ = false;
      if (service) {
        service->dragging = false;
        service->requestedCursor = service->defaultCursor;
      }
    }
  }
  // The cursor may have changed by now, but without a move or a swap nothing needs laying out or
  // painting.
  if (!step.moved && !step.swapped) return;
  // One scope spans both calls, so the new places and the frame appear as one draw. The layout
  // comes first because the frame is painted from the clients' rectangles.
  DrawScope scope(*this, 0, 0, targetWidth_, targetHeight_, true);
  relayoutClients();
  paintFrame();
}

void WindowService::onPressCancelled() {
  docking_.selection.clear();
  // Remembered before the flag is cleared: the repaint must run after the clearing to remove the
  // highlight, and is needed only if a drag was on.
  const bool was = separatorDrag_;
  separatorDrag_ = false;
  if (was) paintSeparators();
}

}  // namespace Window
