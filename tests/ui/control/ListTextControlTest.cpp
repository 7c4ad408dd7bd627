// The list of items (stacking, the bar that shows when they do not fit, wheel and right-drag
// scrolling, reordering by drag and the automatic scroll), the static text's placement, the
// layout node and the tool windows' title header.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StyleValues.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/ListItemControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/window/Icons.h"

namespace {

using namespace ControlTest;
using Control::ListItemControl;

// An item of the list: a coloured row with an order value.
class Row : public Window::WindowControlRenderTarget, public Control::ListItemBase {
 public:
  // The row is a child of the list's item container. Its width of 0 stretches it over that
  // container, so the tests see 320 pixels without the scroll bar and 300 beside it.
  Row(ListItemControl& owner, int32_t height, int32_t order, bool reorder = true)
      : WindowControlRenderTarget(owner.itemContainer, 0, 0, 0, height),
        ListItemBase(owner, *this),
        order(order),
        reorder(reorder) {}
  int32_t getOrder() override { return order; }
  // The list writes through this when two rows change places: it exchanges their order values and
  // sorts by them again, so a row must keep what it is given.
  void setOrder(int32_t value) override { order = value; }
  // A row that answers false holds its place against its neighbours too, since a swap would have
  // to change its order value as well.
  bool canReorder() override { return reorder; }
  void paint() override {
    if (!Control::canPaint(*this)) return;
    Control::PaintScope scope(*this);
    // The title header colour differs from the background, so a single pixel tells whether a row
    // covers a point.
    Control::fillControl(*this, brushes[Window::StyleBrushList::TitleHeader]);
  }
  int32_t order;
  bool reorder;
};

// Each test fills the list through add() and then drives it by mouse messages, by scrollList() or
// by calling dragItem() on a row directly. The rows belong to items.items, and a test keeps plain
// references to them.
class ListTest : public ControlTest::ControlFixture {
 protected:
  // The list below y = 160: 80 pixels high.
  ListTest() : items(list, 160) {}
  // Appends without sorting, then scrolls to the position the list already has, so that stacking,
  // content height and the bar are up to date when the caller reads them. The returned reference
  // outlives later calls: the vector moves its unique_ptrs as it grows, not the rows.
  Row& add(int32_t height, int32_t order, bool reorder = true) {
    items.items.push_back(std::make_unique<Row>(items, height, order, reorder));
    items.scrollList(items.scrollPosition());
    return static_cast<Row&>(*items.items.back());
  }
  // Gives the order values in the list's present sequence. The cast holds because add() puts
  // nothing but Row objects into the list.
  std::vector<int32_t> orders() {
    std::vector<int32_t> result;
    for (const auto& item : items.items) result.push_back(static_cast<Row&>(*item).order);
    return result;
  }
  ListItemControl items;
};

// Three rows of 25 make 75 and fit into 80 pixels, while the fourth makes 100 and brings up the
// bar, which takes its 20 pixels from the width of every row.
TEST_F(ListTest, TheBarShowsOnceTheItemsNoLongerFitAndNarrowsThem) {
  ASSERT_EQ(Setting::Style::ScrollBarSize, 20);
  for (int i = 0; i < 3; ++i) add(25, i);
  EXPECT_FALSE(items.scrollBar.visible);
  EXPECT_EQ(items.contentHeight, 75);
  EXPECT_EQ(items.items[2]->control->controlRect.width, 320);
  EXPECT_EQ(items.items[2]->control->controlRect.top, 160 + 50);
  items.paint();
  // The third row covers y 210 to 234, so 230 lies on it and 237 lies in the 5 pixels left free
  // under it.
  expectPixel(10, 160 + 70, kTitleHeader, "the last item");
  expectPixel(10, 160 + 77, kBackground, "below the items");
  add(25, 3);
  EXPECT_TRUE(items.scrollBar.visible);
  EXPECT_EQ(items.scrollBar.step, 50) << "twice the average height of 100 / 4";
  for (const auto& item : items.items) EXPECT_EQ(item->control->controlRect.width, 300);
  EXPECT_EQ(items.scrollBar.controlRect.left, 300);
  EXPECT_EQ(items.scrollBar.controlRect.height, 80);
}

// The wheel test first walks to the end of the content, and the drag then starts from there, so
// that both ends of the range 0..120 are reached.
TEST_F(ListTest, TheWheelAndARightDragScrollWithinTheContent) {
  for (int i = 0; i < 8; ++i) add(25, i);  // 200 in 80: positions 0..120
  wheel(10, 200, -120);
  EXPECT_EQ(items.scrollPosition(), 50) << "one step of the bar";
  EXPECT_EQ(items.items[0]->control->controlRect.top, 160 - 50);
  EXPECT_EQ(items.scrollBar.viewStart, 50);
  // From 50 the two further steps would lead to 100 and 150, and the last is held at 200 - 80 =
  // 120.
  wheel(10, 200, -120);
  wheel(10, 200, -120);
  EXPECT_EQ(items.scrollPosition(), 120) << "clamped at the end";
  send(Platform::Message::RButtonDown, 10, 200, Platform::MouseKey::Right);
  later();
  // The press was at y 200 with the list at 120. Moving to 230 gives 120 - 30 = 90 and 260 gives
  // 60, while 180 would give 140 and is held at 120, and 330 would fall below 0 and is held there.
  const struct { int32_t y, position; } drags[] = {{230, 90}, {260, 60}, {180, 120}, {330, 0}};
  for (const auto& d : drags) {
    move(10, d.y);
    EXPECT_EQ(items.scrollPosition(), d.position) << "the content follows the pointer to " << d.y;
  }
  send(Platform::Message::RButtonUp, 10, 330);
}

// The distance is counted from the dragged row's own top, and the limit itself does not swap yet:
// 34 leaves the rows alone and 35 exchanges them. The same holds upwards with -14 and -15.
TEST_F(ListTest, AnItemSwapsOnlyPastTheNeighboursThreshold) {
  Row& a = add(20, 1);
  Row& b = add(40, 2);
  // Set by hand in place of a mouse press, because dragItem() does nothing while this is false, as
  // the end of the test shows.
  a.dragging = true;
  const int32_t top = a.controlRect.top;
  a.dragItem(top + 34);
  EXPECT_EQ(orders(), (std::vector<int32_t>{1, 2})) << "min(40, 30) + 4 pixels is not past";
  a.dragItem(top + 35);
  EXPECT_EQ(orders(), (std::vector<int32_t>{1, 2})) << "sorted again: b (now 1) first";
  // The order values are exchanged before the sort, so orders() reads {1, 2} both before and after
  // the swap. Only the identity of the first row shows that it happened.
  EXPECT_EQ(items.items[0].get(), &b);
  EXPECT_EQ(b.order, 1);
  EXPECT_EQ(a.order, 2);
  // The dragged row now lies under the 40 pixel row. Its top has moved, so the way back is
  // measured from the new top of 200 and not from where the drag began.
  EXPECT_EQ(a.controlRect.top, 160 + 40);
  // Back up: t = min((20 - 40) / 2, 0) - 4 = -14 above the item's top.
  a.dragItem(a.controlRect.top - 14);
  EXPECT_EQ(items.items[0].get(), &b);
  a.dragItem(a.controlRect.top - 15);
  EXPECT_EQ(items.items[0].get(), &a);
  a.dragging = false;
  // With the row back at the top of the list, 70 pixels is far past the limit of 34, so only the
  // cleared flag can keep it in place.
  a.dragItem(160 + 70);
  EXPECT_EQ(items.items[0].get(), &a) << "only while dragging";
}

// Covers the three reasons for a row to stay: no neighbour below, no neighbour above, and a
// neighbour that refuses to be reordered.
TEST_F(ListTest, ItemsThatCannotReorderAndASingleItemStay) {
  Row& only = add(20, 1);
  only.dragging = true;
  only.dragItem(only.controlRect.top + 60);
  only.dragItem(only.controlRect.top - 60);
  EXPECT_EQ(items.items[0].get(), &only);
  Row& fixed = add(20, 2, false);
  only.dragItem(only.controlRect.top + 30);
  EXPECT_EQ(items.items[0].get(), &only) << "the neighbour does not reorder";
  EXPECT_EQ(fixed.order, 2);
  EXPECT_EQ(items.indexOf(&fixed), 1);
  // This row names the list as its owner but is never put into items.items, so indexOf() must
  // answer -1 rather than rely on the owner it was built with.
  Row stray(items, 10, 9);
  EXPECT_EQ(items.indexOf(&stray), -1);
}

// Each call of dragItem() with the pointer outside the list scrolls by half the distance to the
// nearer edge, so repeating the same position goes on scrolling.
TEST_F(ListTest, DraggingAboveTheListScrollsItUpByTheRatio) {
  for (int i = 0; i < 8; ++i) add(25, i);
  items.scrollList(40);
  // The reference stays good even if the drag moves this row to another place, since the list
  // rearranges pointers and not rows.
  Row& row = static_cast<Row&>(*items.items[3]);
  row.dragging = true;
  // The list spans y 160 to 240. At 150 the pointer is 10 above, so 40 becomes 35 and then 30; at
  // 140 it is 20 above and takes off 10. At 250 it is 10 below and adds 5, and at 240 it is just
  // on the edge and adds nothing.
  const struct { int32_t y, position; } moves[] = {{150, 35}, {150, 30}, {140, 20}, {160 + 90, 25}, {160 + 80, 25}};
  for (const auto& m : moves) {
    row.dragItem(m.y);
    EXPECT_EQ(items.scrollPosition(), m.position) << m.y;
  }
}

TEST_F(ListTest, SortingKeepsItemsOfEqualOrderInPlace) {
  std::vector<Row*> rows;
  // rows remembers the sequence of adding, so the expected indices below refer to it however the
  // list is arranged later.
  for (int32_t order : {2, 1, 2, 1, 2, 1, 2, 1}) rows.push_back(&add(10, order));
  items.sortItems();
  // The rows with order 1 were added at the odd indices and those with order 2 at the even ones.
  // Both groups must come out in rising index, which a sort that is not stable would not promise.
  const std::vector<size_t> expected = {1, 3, 5, 7, 0, 2, 4, 6};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(items.items[i].get(), rows[expected[i]]) << i;
}

// Checks text placement by comparing pixels with the same text drawn at a known point, so no glyph
// shapes or font measures have to be written into the tests.
class TextTest : public ControlTest::ControlFixture {
 protected:
  // The text drawn by hand into a second back buffer at a point of the control.
  void expectTextAt(const Control::TextControl& control, int32_t dx, int32_t dy, const char* where) {
    // The second window is 320 x 240 as well, so one pair of coordinates means the same pixel in
    // both buffers.
    DrawTest::TestWindow reference(320, 240);
    Media::RenderTargetWindow other;
    other.createRenderTarget(reference);
    {
      // Drawing is relative to the scope's rectangle, so dx and dy count from the control's
      // corner. The surrounding block ends the scope before any pixel is read.
      Media::RenderTarget::DrawScope scope(other, control.controlRect.left, control.controlRect.top,
                                           control.controlRect.left + control.controlRect.width,
                                           control.controlRect.top + control.controlRect.height, true);
      const auto layout = Resource::TextLayout::create(*fonts[0].get(), control.text.c_str(), 0);
      other.drawTextLayout(static_cast<float>(dx), static_cast<float>(dy), *layout, ink);
    }
    int inked = 0;
    // Inside the frame: the border's own pixels are left out.
    for (int32_t y = control.controlRect.top + 2; y < control.controlRect.top + control.controlRect.height - 2; ++y) {
      for (int32_t x = control.controlRect.left + 2; x < control.controlRect.left + control.controlRect.width - 2;
           ++x) {
        const Color expected = reference.buffer->readPixel(x, y), actual = at(x, y);
        if (expected.a > 0.5f) ++inked;
        // Only coverage is compared, as both buffers are transparent where no text lies. The
        // tolerance is one step of an 8-bit channel.
        if (std::fabs(expected.a - actual.a) > 1.0f / 255) {
          ADD_FAILURE() << where << ": pixel " << x << "," << y;
          // Stops at the first difference, since text that is off by one pixel would otherwise
          // report hundreds of failures.
          return;
        }
      }
    }
    // Without this count two empty buffers would agree and the test would pass with no text drawn
    // at all.
    EXPECT_GT(inked, 20) << where << ": the text shows";
  }
  Platform::Draw::SolidColorBrush ink{rgb(kText)};
};

TEST_F(TextTest, AlignmentPlacesTheText) {
  Control::TextControl text(list, 10, 10, 200, 40, L"Kinelo 123", 0);
  const auto layout = Resource::TextLayout::create(*fonts[0].get(), text.text.c_str(), 0);
  const auto m = layout->getMetrics();
  const int32_t tw = static_cast<int32_t>(std::ceil(m.width)), th = static_cast<int32_t>(std::ceil(m.height));
  // A border moves the text by 2 pixels both ways. Alignment 3 has an inset of 2 of its own, so it
  // gives 4 with the border, while alignment 7 has none and gets its 2 from the border alone.
  // Alignments 0 and 1 centre the text vertically.
  const struct {
    int32_t alignment;
    bool border;
    int32_t x, y;
  } cases[] = {
      {0, false, 0, (40 - th) / 2},
      {0, true, 2, 2 + (40 - th) / 2},
      {1, false, (200 - tw) / 2, (40 - th) / 2},
      {3, true, 4, 4},
      {3, false, 2, 2},
      {7, true, 2, 2},
  };
  for (const auto& c : cases) {
    {
      // The same control is painted again for each case, so the target is emptied first; the text
      // of the case before would otherwise count as ink in the wrong place.
      Media::RenderTarget::DrawScope scope(target, 0, 0, 320, 240, true);
      target.getTarget()->clear({0, 0, 0, 0});
    }
    text.alignment = c.alignment;
    text.borderBrush = c.border ? Control::BrushSlot(Window::StyleBrushList::Border) : Control::BrushSlot();
    text.paint();
    const std::string where = "alignment " + std::to_string(c.alignment) + (c.border ? " with border" : "");
    expectTextAt(text, c.x, c.y, where.c_str());
    // x 10 is the control's leftmost column, which expectTextAt() leaves out of its comparison.
    if (c.border) expectPixel(10, 30, kBorder, where.c_str());
  }
  // A new text is laid out again, not drawn from the layout of the last paint.
  {
    Media::RenderTarget::DrawScope scope(target, 0, 0, 320, 240, true);
    target.getTarget()->clear({0, 0, 0, 0});
  }
  text.text = L"別の文字 456";
  text.paint();
  expectTextAt(text, 2, 2, "a changed text");
}

TEST_F(TextTest, ATextControlTakesNoInput) {
  Control::TextControl text(list, 0, 0, 100, 20, L"x", 0);
  EXPECT_EQ(text.service, nullptr);
  // The point lies well inside the control's 100 x 20 pixels, so the null result comes from the
  // control taking no input and not from a miss.
  EXPECT_EQ(mouse->hitTest(kWindow, 5, 5), nullptr);
  // The flag is static and outlives the fixture, so it is put back by hand after hitTest() was
  // called outside a message.
  Window::WindowMouseService::mouseDispatchBusy = false;
}

// The fractions apply to the node's own rectangle and not to the window: left is 20 + 0.25 * 200 =
// 70 and the width is (0.75 - 0.25) * 200 = 100. The bottom fraction keeps its default, and the
// height of 50 shows that it reaches down to the full 100.
TEST_F(TextTest, ALayoutNodeTakesItsFractionsAndMovesItsChildren) {
  Control::LayoutControl node(list, 20, 20, 200, 100);
  node.fractionLeft = 0.25f;
  node.fractionTop = 0.5f;
  node.fractionRight = 0.75f;
  Control::TextControl child(node, 0, 0, 0, 0, L"", 0);
  // The fractions were set after the constructor had run, so the layout has to be worked out again
  // before the rectangles are read.
  Window::WindowControl::layoutChildren(list);
  EXPECT_EQ(node.controlRect.left, 70);
  EXPECT_EQ(node.controlRect.top, 70);
  EXPECT_EQ(node.controlRect.width, 100);
  EXPECT_EQ(node.controlRect.height, 50);
  // The child's sizes are all 0, so it fills the node and moves along with it.
  EXPECT_EQ(child.controlRect.left, 70);
  EXPECT_EQ(child.controlRect.width, 100);
  EXPECT_EQ(node.service, nullptr);
}

TEST_F(TextTest, TheTitleHeaderPlacesItsButtons) {
  ASSERT_EQ(Setting::Style::TitleHeaderHeight, 22);
  Control::TitleHeaderControl header(list, L"ヘッダー");
  EXPECT_EQ(header.controlRect.height, 24);
  EXPECT_EQ(header.controlRect.width, 320);
  // These are references to the live rectangles and not copies, so they show the layout at the
  // time of each check.
  const Window::MouseRect& menu = header.menuButton.controlRect;
  const Window::MouseRect& close = header.closeButton.controlRect;
  EXPECT_EQ(menu.left, 2);
  EXPECT_EQ(menu.top, 2);
  EXPECT_EQ(menu.width, 20);
  EXPECT_EQ(menu.height, 20);
  EXPECT_EQ(close.left, 320 - 24);
  EXPECT_EQ(close.top, 2);
  EXPECT_EQ(close.width, 20);
  EXPECT_EQ(close.height, 20);
  Control::IconButtonControl* first = header.addIconButton(&Media::Icons::Plus);
  EXPECT_EQ(first->controlRect.left, 320 - 48) << "the first added sits 48 pixels from the right";
  // The pointer from the first call is used again after this one, so adding a button must leave
  // the earlier buttons where they are in memory and change only their rectangles, by 24 pixels
  // each.
  Control::IconButtonControl* second = header.addIconButton(&Media::Icons::Minus);
  EXPECT_EQ(second->controlRect.left, 320 - 48) << "the newest sits next to the close button";
  EXPECT_EQ(first->controlRect.left, 320 - 72) << "the earlier ones move left";
  EXPECT_EQ(first->controlRect.width, 20);
  EXPECT_EQ(first->controlRect.top, 2);
  EXPECT_EQ(first->controlRect.height, 20);
  EXPECT_EQ(mouse->hitTest(kWindow, 100, 10), nullptr) << "the band itself takes no input";
  Window::WindowMouseService::mouseDispatchBusy = false;
  header.paint();
  // The button is painted by a call of its own, and the pixels at (3, 3) and (8, 8) lie within its
  // rectangle.
  header.menuButton.paint();
  expectPixel(100, 10, kTitleHeader, "the band");
  // The control is 24 pixels high, yet its row 23 keeps the background: the band does not fill the
  // whole control.
  expectPixel(100, 23, kBackground, "below the band");
  expectPixel(3, 3, kTitleHeader, "the menu button at rest");
  expectPixel(2 + 6, 2 + 6, kText, "its grid");
}

}  // namespace
