/*
 * Shows one popup list of text entries and runs the command stored under the index of the chosen
 * entry. The static functions of ListBox share one ListBoxState: a caller empties the list with
 * initialize(), adds entries, commands and a selected index, then calls show(), which sizes and
 * places the window and grabs the input. From then on onMessage() changes current and top and
 * calls back into invokeSelection() and close(). Closing empties the entries and commands, so a
 * list has to be filled again before it is shown again.
 */
#include "ui/window/ListBox.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "graphics/ResourceText.h"
#include "platform/window/Window.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/WindowService.h"

namespace Window {

namespace Msg = Platform::Message;

namespace {

// The frame on one side, 4 / 2 = 2 pixels: rows start at y 2 and end 2 pixels above the bottom.
constexpr int32_t kInset = ListBox::kFrame / 2;
constexpr int32_t kTextIndent = 2;
// Keeps the thumb large enough to grab when the list is very long.
constexpr int32_t kMinimumThumb = 8;

class ListBoxWindow final : public PopupWindow {
 public:
  // An empty text is laid out just to measure the font's line height. It is rounded up and given 2
  // pixels of room: a line of 15.2 makes rows of 18.
  ListBoxWindow() : PopupWindow(Platform::StylePopup, "Window::ListBox::initialize") {
    const float line = Resource::TextLayout::create(font(), L"", 0)->getMetrics().height;
    itemHeight = static_cast<int32_t>(std::ceil(line)) + 2;
  }

  int32_t count() const { return static_cast<int32_t>(items.size()); }
  // Counts whole rows only: an outer height of 260 with rows of 18 gives 256 / 18 = 14. At least
  // 1, so that paging moves even in a very low window.
  int32_t visibleRows() const { return std::max(1, (outerHeight - ListBox::kFrame) / itemHeight); }
  bool scrolls() const { return count() > visibleRows(); }
  // The last top index that still fills the window: 20 entries in 14 rows give 6, and 0 when
  // everything fits.
  int32_t maxTop() const { return std::max(0, count() - visibleRows()); }
  // The first x to the right of the rows. The scroll bar takes its strip only while the list
  // scrolls, so this edge moves with the number of entries.
  int32_t rowsRight() const { return width() - kInset - (scrolls() ? ListBox::kScrollBarWidth : 0); }

  // Limits the index itself, so callers may pass values such as top - 2 or -1 unchecked. It
  // repaints only on a real change.
  void setTop(int32_t index) {
    const int32_t t = std::clamp(index, 0, maxTop());
    if (t == top) return;
    top = t;
    Platform::invalidateWindow(window());
  }
  // Unlike setTop(), this does not limit the index: callers pass a valid entry or -1 for none.
  void setCurrent(int32_t index) {
    if (index == current) return;
    current = index;
    Platform::invalidateWindow(window());
  }
  // Scrolls as little as needed to show the entry.
  void reveal(int32_t index) {
    if (index < top) {
      setTop(index);
    } else if (index >= top + visibleRows()) {
      // Makes the entry the last whole row: with top 0 and 14 rows, index 14 gives top 1.
      setTop(index - visibleRows() + 1);
    }
  }
  // The layouts have to go together with the items, or a new entry would be drawn with the old
  // text kept under its index.
  void clear() {
    items.clear();
    layouts.clear();
    current = -1;
    top = 0;
    thumbDrag = false;
  }

  // The outer width that shows the widest entry whole, the frame and a scroll bar included.
  int32_t widestEntry();

  std::vector<std::wstring> items;
  int32_t current = -1;
  int32_t top = 0;
  int32_t itemHeight = 16;
  int32_t outerHeight = 0;  // as placed by the last show, before the toolkit reports it

 protected:
  void paint() override;
  intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  struct Thumb {
    int32_t top, bottom;
  };
  // The thumb takes the same share of the track as the visible rows take of the entries, and its
  // offset follows top. With a track of 256, 14 rows, 28 entries and top 7, the size is 128 and y
  // is 2 + 128 * 7 / 14 = 66.
  Thumb thumb() const {
    const int32_t track = std::max(1, height() - ListBox::kFrame);
    const int32_t size = std::clamp(track * visibleRows() / std::max(1, count()), kMinimumThumb, track);
    const int32_t y = kInset + (maxTop() > 0 ? (track - size) * top / maxTop() : 0);
    return {y, y + size};
  }
  // The entry under a client point of the rows, or -1.
  int32_t rowAt(int32_t x, int32_t y) const {
    if (x < kInset || x >= rowsRight() || y < kInset || y >= height() - kInset) return -1;
    const int32_t index = top + (y - kInset) / itemHeight;
    // The room below the last entry belongs to no row.
    return index < count() ? index : -1;
  }
  // The inverse of thumb(): with the numbers there, a thumb top dragged to 66 gives (66 - 2) * 14
  // / 128 = 7. A thumb that fills the track leaves nothing to divide by, so it does not scroll.
  void dragThumb(int32_t y) {
    const int32_t track = std::max(1, height() - ListBox::kFrame);
    const Thumb t = thumb();
    const int32_t free = track - (t.bottom - t.top);
    if (free > 0) setTop((y - thumbGrip - kInset) * maxTop() / free);
  }
  Platform::Draw::TextLayout& layoutOf(int32_t index);

  // Runs parallel to items; a slot stays null until layoutOf() first needs it.
  std::vector<std::shared_ptr<Platform::Draw::TextLayout>> layouts;
  // While set, pointer moves scroll instead of picking entries; releasing the button or clear()
  // ends it.
  bool thumbDrag = false;
  int32_t thumbGrip = 0;  // where in the thumb the drag took it
};

// The list's window is owned here, the control and the opening window are only pointed to. The
// commands are keyed by entry index, and owner stays set after the list closes.
struct ListBoxState {
  std::unique_ptr<ListBoxWindow> list;
  bool open = false;
  WindowControl* owner = nullptr;
  Platform::WindowHandle ownerWindow = nullptr;
  int32_t selected = -1;
  std::unordered_map<int32_t, std::function<void()>> commands;
};

// Never destroyed: the window goes with release(), and nothing is left for the end of the process.
ListBoxState& state() {
  static auto* s = new ListBoxState();
  return *s;
}

// Makes the layout on first use and keeps it for later paints.
Platform::Draw::TextLayout& ListBoxWindow::layoutOf(int32_t index) {
  if (layouts.size() < items.size()) layouts.resize(items.size());
  auto& layout = layouts[static_cast<size_t>(index)];
  if (!layout) {
    const std::wstring& text = items[static_cast<size_t>(index)];
    layout = Resource::TextLayout::create(font(), text.c_str(), static_cast<uint32_t>(text.size()));
  }
  // Set on every call, because the row width changes with the window and the scroll bar, and
  // widestEntry() leaves a much larger limit behind.
  layout->setMaxWidth(static_cast<float>(std::max(0, rowsRight() - kInset - kTextIndent)));
  return *layout;
}

int32_t ListBoxWindow::widestEntry() {
  float widest = 0;
  for (int32_t i = 0; i < count(); ++i) {
    Platform::Draw::TextLayout& layout = layoutOf(i);
    // A limit this wide keeps long entries from wrapping, which would make them measure too
    // narrow.
    layout.setMaxWidth(65536.0f);
    widest = std::max(widest, layout.getMetrics().widthIncludingTrailingWhitespace);
  }
  // Indent, frame and scroll bar add 4 + 4 + 14 = 22, so a text 99.4 wide needs 122. The scroll
  // bar's room is added even when the list will not scroll.
  return static_cast<int32_t>(std::ceil(widest)) + 2 * kTextIndent + ListBox::kFrame + ListBox::kScrollBarWidth;
}

void ListBoxWindow::paint() {
  fillArea(brushes[StyleBrushList::Background]);
  drawRectangle(0, 0, width(), height(), brushes[StyleBrushList::Border], 1.0f);
  const int32_t right = rowsRight();
  // One row more than fits whole, so that an entry cut off by the bottom edge is still drawn.
  for (int32_t row = 0; row < visibleRows() + 1; ++row) {
    const int32_t index = top + row;
    const int32_t y = kInset + row * itemHeight;
    if (index >= count() || y >= height() - kInset) break;
    const bool chosen = index == current;
    if (chosen) {
      // The highlight of a cut-off row stops at the frame instead of painting over it.
      fillRectangle(kInset, static_cast<float>(y), static_cast<float>(right),
                    static_cast<float>(std::min(y + itemHeight, height() - kInset)),
                    brushes[StyleBrushList::TextSelect]);
    }
    const Platform::Draw::TextLayout& layout = layoutOf(index);
    const auto textHeight = static_cast<int32_t>(std::ceil(layout.getMetrics().height));
    drawTextLayout(static_cast<float>(kInset + kTextIndent), static_cast<float>(y + (itemHeight - textHeight) / 2),
                   layout, brushes[chosen ? StyleBrushList::Background : StyleBrushList::Text]);
  }
  if (scrolls()) {
    drawRectangle(right, kInset - 1, width() - kInset + 1, height() - kInset + 1, brushes[StyleBrushList::Border],
                  1.0f);
    const Thumb t = thumb();
    fillRectangle(static_cast<float>(right + 2), static_cast<float>(t.top), static_cast<float>(width() - kInset - 2),
                  static_cast<float>(t.bottom), brushes[StyleBrushList::Border]);
  }
}

intptr_t ListBoxWindow::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const int32_t x = Platform::pointX(lParam), y = Platform::pointY(lParam);
  switch (message) {
    case Msg::KeyDown:
      switch (wParam) {
        case Platform::VirtualKey::Escape: ListBox::close(); break;
        case Platform::VirtualKey::Return:
          // Return and the keypad's Enter choose the entry the keys or the pointer picked.
          ListBox::invokeSelection();
          // Last, since closing drops the commands and resets current.
          ListBox::close();
          break;
        case Platform::VirtualKey::Up:
          if (count()) {
            // With no current entry (-1) this picks the first one, as Down does through -1 + 1 =
            // 0.
            setCurrent(std::max(0, current - 1));
            reveal(current);
          }
          break;
        case Platform::VirtualKey::Down:
          if (count()) {
            setCurrent(std::min(count() - 1, current + 1));
            reveal(current);
          }
          break;
        case Platform::VirtualKey::Prior:
          if (count()) {
            setCurrent(std::max(0, current - visibleRows()));
            reveal(current);
          }
          break;
        case Platform::VirtualKey::Next:
          if (count()) {
            // Without a current entry the page is counted from the first one: 0 + 14 rather than
            // -1 + 14.
            setCurrent(std::min(count() - 1, std::max(0, current) + visibleRows()));
            reveal(current);
          }
          break;
        case Platform::VirtualKey::Home:
          if (count()) {
            setCurrent(0);
            reveal(0);
          }
          break;
        case Platform::VirtualKey::End:
          if (count()) {
            setCurrent(count() - 1);
            reveal(current);
          }
          break;
        default: break;
      }
      return 0;
    case Msg::MouseMove:
      if (thumbDrag) {
        dragThumb(y);
      } else if (const int32_t index = rowAt(x, y); index >= 0) {
        setCurrent(index);
      }
      return 0;
    case Msg::LButtonDown: {
      // The grab also delivers presses outside the window; they close the list and run nothing.
      if (x < 0 || y < 0 || x >= width() || y >= height()) {
        ListBox::close();
        return 0;
      }
      if (scrolls() && x >= rowsRight()) {
        const Thumb t = thumb();
        if (y < t.top) {
          // A press above or below the thumb moves by one page; setTop() stops at the ends.
          setTop(top - visibleRows());
        } else if (y >= t.bottom) {
          setTop(top + visibleRows());
        } else {
          thumbDrag = true;
          thumbGrip = y - t.top;
        }
        return 0;
      }
      if (const int32_t index = rowAt(x, y); index >= 0) setCurrent(index);
      ListBox::invokeSelection();
      // With Ctrl held the list stays open, so several entries can be applied in turn.
      if (!(wParam & Platform::MouseKey::Control)) ListBox::close();
      return 0;
    }
    case Msg::LButtonUp: thumbDrag = false; return 0;
    case Msg::MouseWheel:
      // Only the sign of the turn counts: each message scrolls two rows, downwards for a negative
      // delta.
      setTop(top + (Platform::wheelDelta(wParam) < 0 ? ListBox::kWheelRows : -ListBox::kWheelRows));
      return 0;
    case Msg::SetFocus:
      // A focus change the grab caused that arrives after the list closed goes back to its owner.
      if (!ListBox::isOpen()) ListBox::restoreFocus();
      return 0;
    case Msg::CaptureChanged:
      // The grab went to another window or program.
      if (Platform::getCapture() != window()) ListBox::close();
      return 0;
    default: return PopupWindow::onMessage(message, wParam, lParam);
  }
}

// Answers a list whose window exists and belongs to the present main window, making one if needed.
ListBoxWindow& requireList() {
  ListBoxState& s = state();
  const WindowService* service = WindowService::instance();
  // A list made for a main window that has gone is replaced.
  if (s.list && (!Platform::isWindow(s.list->window()) || !service || s.list->owner() != service->mainWindow())) {
    s.list.reset();
    // The old window took its open state with it; left set, the flag would make show() return at
    // once.
    s.open = false;
  }
  if (!s.list) s.list = std::make_unique<ListBoxWindow>();
  return *s.list;
}

}  // namespace

void ListBox::initialize() {
  requireList();
  // Before the resets below, because closing sets the selected index to 0. The entries are then
  // cleared again, since close() does nothing for a list that was filled but never shown.
  close();
  ListBoxState& s = state();
  s.list->clear();
  s.commands.clear();
  s.selected = -1;
}

int32_t ListBox::addString(const std::wstring& text) {
  ListBoxWindow& list = requireList();
  list.items.push_back(text);
  return list.count() - 1;
}

void ListBox::setCommand(int32_t index, std::function<void()> command) {
  state().commands.emplace(index, std::move(command));
}

void ListBox::setSelectedIndex(int32_t index) { state().selected = index; }
int32_t ListBox::selectedIndex() { return state().selected; }

// With a main window 1200 high the limit is 300: 40 rows of 18 give 304 with the frame, 5 rows
// give 94.
int32_t ListBox::listHeight(int32_t mainWindowHeight, int32_t count, int32_t itemHeight) {
  return std::min(std::max(mainWindowHeight / 4, kMinimumHeight), count * itemHeight) + kFrame;
}

// At y 1000 with an anchor of 20 and a height of 94, the list would end at 1114; on a screen
// ending at 1080 it goes to 906 instead.
int32_t ListBox::listTop(int32_t screenY, int32_t anchorHeight, int32_t height, int32_t screenBottom) {
  return screenY + anchorHeight + height > screenBottom ? screenY - height : screenY + anchorHeight;
}

void ListBox::show(Platform::WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t anchorHeight,
                   WindowControl* owner) {
  ListBoxState& s = state();
  if (s.open) return;
  ListBoxWindow& list = requireList();
  s.open = true;
  s.owner = owner;
  s.ownerWindow = window;
  const Platform::Point screen = Platform::clientToScreen(window, {x, y});
  const WindowService* service = WindowService::instance();
  const int32_t mainHeight = service ? Platform::getWindowRect(service->mainWindow()).height() : 0;
  const int32_t height = listHeight(mainHeight, list.count(), list.itemHeight);
  const int32_t top = listTop(screen.y, anchorHeight, height, Platform::getVirtualScreen().bottom);
  // Needed before setTop() below, whose limit depends on the number of visible rows.
  list.outerHeight = height;
  // As wide as its widest entry (never narrower than what opened it), within the screen.
  const Platform::Rect area = Platform::getWorkArea(screen);
  const int32_t outerWidth = std::min(std::max(width, list.widestEntry()), area.width());
  // Shifts the list left when it would pass the right edge: x 1800 and width 300 in an area from 0
  // to 1920 give 1620. The width was limited first, so the clamp's range is never reversed.
  const int32_t left = std::clamp(screen.x, area.left, area.right - outerWidth);
  Platform::moveWindow(list.window(), left, top, outerWidth, height);
  // An index past the last entry opens the list with none current.
  list.setCurrent(s.selected < list.count() ? s.selected : -1);
  // Puts the selected entry in the top row as far as the end of the list allows; -1 becomes 0.
  list.setTop(s.selected);
  Platform::showWindow(list.window(), Platform::ShowCommand::Show);
  Platform::updateWindow(list.window());
  // The grab stands for the keyboard focus: every key and press is the list's until it closes.
  Platform::grabInput(list.window());
}

void ListBox::close() {
  ListBoxState& s = state();
  if (!s.open) return;
  // Closed first: what the hiding sends (the lost focus and grab) finds the list closed.
  s.open = false;
  ListBoxWindow& list = *s.list;
  // Released only while it is still the list's, so a grab that another window has taken is left
  // alone.
  if (Platform::getCapture() == list.window()) Platform::releaseCapture();
  Platform::showWindow(list.window(), Platform::ShowCommand::Hide);
  Platform::updateWindow(list.window());
  restoreFocus();
  list.clear();
  s.commands.clear();
  s.selected = 0;
}

void ListBox::restoreFocus() {
  // The desktop may have handed the keyboard focus to the list with the grab.
  ListBoxState& s = state();
  // Acts only when the list itself has the focus and the opener still exists, so focus that has
  // moved elsewhere is not pulled back.
  if (s.list && Platform::getFocus() == s.list->window() && Platform::isWindow(s.ownerWindow)) {
    Platform::setFocus(s.ownerWindow);
  }
}

void ListBox::invokeSelection() {
  ListBoxState& s = state();
  // Nothing runs without a current entry, and an entry with no command or an empty one is passed
  // over.
  if (!s.open || !s.list || s.list->current < 0) return;
  auto it = s.commands.find(s.list->current);
  if (it == s.commands.end() || !it->second) return;
  // A copy: the command may close the list, which drops the commands.
  const std::function<void()> command = it->second;
  command();
}

// The result is held within the entries: delta 3 from entry 8 of 10 gives 9.
void ListBox::moveSelection(int32_t delta) {
  ListBoxState& s = state();
  if (!s.list || s.list->count() == 0) return;
  ListBoxWindow& list = *s.list;
  const int32_t moved = list.current >= 0 ? list.current + delta : 0;
  list.setCurrent(std::clamp(moved, 0, list.count() - 1));
  list.reveal(list.current);
  invokeSelection();
}

void ListBox::release() {
  close();
  state().list.reset();
  // Needed as well as close(), which returns early and keeps the commands when the list is not
  // open.
  state().commands.clear();
}

bool ListBox::isOpen() { return state().open; }
WindowControl* ListBox::owner() { return state().owner; }
// The queries from here on also work while no list exists, answering 0, -1 or null.
int32_t ListBox::count() { return state().list ? state().list->count() : 0; }
int32_t ListBox::currentIndex() { return state().list ? state().list->current : -1; }
int32_t ListBox::topIndex() { return state().list ? state().list->top : 0; }
int32_t ListBox::itemHeight() { return state().list ? state().list->itemHeight : 0; }
Platform::WindowHandle ListBox::window() { return state().list ? state().list->window() : nullptr; }

}  // namespace Window
