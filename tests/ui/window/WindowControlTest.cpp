// Controls in a control list of a window's back buffer (no display): anchors, clipping, nesting,
// the list's order, and the leave tracking.
#include "ui/window/WindowControl.h"

#include <gtest/gtest.h>

#include "foundation/SettingService.h"
#include "platform/window/Window.h"
#include "tests/graphics/DrawTestSupport.h"
#include "tests/ui/window/MouseTestSupport.h"

namespace {

using Window::MouseRect;
using Window::WindowControl;
using Window::WindowControlList;
using Window::WindowControlRenderTarget;

// Counts the calls it gets, so a test can tell whether a layout pass reached the control.
class Box : public WindowControlRenderTarget {
 public:
  using WindowControlRenderTarget::WindowControlRenderTarget;
  void paint() override { ++paints; }
  void resize() override { ++resizes; }
  int paints = 0, resizes = 0;
};

bool same(const MouseRect& a, const MouseRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

class WindowControlTest : public DrawTest::ServiceTest {
 protected:
  // The list starts at priority 100 and keeps pointers to source and clip. A test changes the
  // reference or the clip by assigning those members, then lays the list out again.
  WindowControlTest() : window(300, 200), list(nullptr, target, 100, &source, &clip) {
    mouse->setSystem(std::make_unique<MouseTest::FakeMouseSystem>(*mouse));
    target.createRenderTarget(window);
    WindowControl::layoutChildren(list);
  }
  // The fake refers to the mouse service, so it is removed before the members are destroyed.
  ~WindowControlTest() override { mouse->setSystem(nullptr); }

  // One hit test as one message's dispatch makes it.
  Window::WindowMouse* hit(int32_t x, int32_t y) {
    Window::WindowMouse* found = mouse->hitTest(nullptr, x, y);
    // The flag is static and outlives the call, so it is put back to false before the next hit
    // test.
    Window::WindowMouseService::mouseDispatchBusy = false;
    return found;
  }

  System::Singleton<Setting::SettingService> settings;
  System::Singleton<Window::WindowMouseService> mouse;
  DrawTest::TestWindow window;
  Media::RenderTargetWindow target;
  MouseRect source{0, 0, 300, 200};
  MouseRect clip{0, 0, 300, 200};
  WindowControlList list;
};

TEST_F(WindowControlTest, AnchorsPlaceTheControlInItsReference) {
  struct Case {
    MouseRect reference;
    // Offsets and size as given to the control. A negative left or top counts from the far edge:
    // 300 - 100 = 200. A size of 0 or less reaches to the far edge less that margin: 300 - 4 - 4 =
    // 292. With a reference at top 20 and 200 high, -30 gives top 190 and height 30.
    int32_t ax, ay, aw, ah;
    MouseRect rect;
  } cases[] = {
      {{0, 0, 300, 200}, -100, 4, 96, 20, {200, 4, 96, 20}},
      {{0, 0, 300, 200}, 4, 4, -4, -4, {4, 4, 292, 192}},
      {{10, 20, 300, 200}, 0, -30, 0, 0, {10, 190, 300, 30}},
      // Narrower than the margins: no negative size.
      {{0, 0, 6, 6}, 4, 4, -4, -4, {4, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    source = c.reference;
    clip = c.reference;
    // Built inside the loop, so each box leaves the list before the next reference is tried.
    Box box(list, c.ax, c.ay, c.aw, c.ah);
    WindowControl::layoutChildren(list);
    EXPECT_TRUE(same(box.controlRect, c.rect)) << box.controlRect.left << "," << box.controlRect.top << ","
                                               << box.controlRect.width << "," << box.controlRect.height;
    EXPECT_EQ(box.priority, 101);
    // The base constructor cannot reach Box::resize, so this one call comes from layoutChildren.
    EXPECT_EQ(box.resizes, 1);
  }
}

TEST_F(WindowControlTest, TheVisibleRectangleIsClippedAndAControlBeyondTheClipIsNeverHit) {
  Box beyond(list, 310, 10, 50, 50);
  // The constructor alone already places and clips the control. Its left of 310 is drawn back to
  // the clip's edge at 300 with width 0, and an empty rectangle must not take the mouse.
  EXPECT_TRUE(same(beyond.visibleRect, {300, 10, 0, 50}));
  EXPECT_EQ(hit(305, 20), nullptr);
  Box half(list, 280, 190, 50, 50);
  // From 280 to 330 only 20 pixels lie before 300, and from 190 to 240 only 10 lie before 200.
  EXPECT_TRUE(same(half.visibleRect, {280, 190, 20, 10}));
  EXPECT_EQ(hit(290, 195), &half);
}

TEST_F(WindowControlTest, ANestedControlFollowsItsParentAndIsClippedToItsVisiblePart) {
  Box parent(list, 250, 10, 100, 100);  // 50 pixels of it lie outside the list's clip
  Box child(parent, 10, 10, 80, 20);
  EXPECT_EQ(child.priority, parent.priority + 1);
  // The child's offsets count from the parent: 250 + 10 and 10 + 10. Its full width of 80 stays in
  // controlRect, while visibleRect ends at the clip's edge, 300 - 260 = 40.
  EXPECT_TRUE(same(child.controlRect, {260, 20, 80, 20}));
  EXPECT_TRUE(same(child.visibleRect, {260, 20, 40, 20}));
  // A nested control is entered in the same list as its parent, after it, and not in a list of the
  // parent's own.
  ASSERT_EQ(list.controls.size(), 2u);
  EXPECT_EQ(list.controls[1], &child);
  // Where both lie, the nested one wins the mouse.
  EXPECT_EQ(hit(270, 25), &child);
  // The scroll offset moves everything placed in the list, and the child with its parent.
  list.scrollY = 5;
  // A changed scroll offset takes effect only with the next layout: the parent's top goes from 10
  // to 5 and the child's from 20 to 15.
  WindowControl::layoutChildren(list);
  EXPECT_EQ(parent.controlRect.top, 5);
  EXPECT_EQ(child.controlRect.top, 15);
}

TEST_F(WindowControlTest, AControlLeavesItsListEvenWhenAppendedTwice) {
  Box keep1(list, 0, 0, 10, 10);
  {
    Box twice(list, 0, 0, 10, 10);
    list.controls.push_back(&twice);
    Box keep2(list, 0, 0, 10, 10);
    // The list holds keep1, twice, twice and keep2. Locals are destroyed in reverse order, and a
    // destructor that removed just one entry would leave a pointer to a dead control behind.
    ASSERT_EQ(list.controls.size(), 4u);
    // keep2 goes first here, then twice with both its entries.
  }
  ASSERT_EQ(list.controls.size(), 1u);
  EXPECT_EQ(list.controls[0], &keep1);
  EXPECT_EQ(hit(5, 5), &keep1);
}

TEST_F(WindowControlTest, OnlyTheHoveredControlAsksForLeaveTracking) {
  // The cast holds because the fixture's constructor installed this fake.
  auto& system = static_cast<MouseTest::FakeMouseSystem&>(mouse->system());
  Box box(list, 0, 0, 10, 10);
  box.trackMouseLeave();
  EXPECT_TRUE(system.tracked.empty());
  // Set by hand in place of a real hover; the same call that was ignored before must now reach the
  // mouse system once.
  mouse->hoverTarget = &box;
  box.trackMouseLeave();
  ASSERT_EQ(system.tracked.size(), 1u);
  EXPECT_EQ(system.tracked[0], static_cast<uint32_t>(Platform::TrackHover | Platform::TrackLeave));
  // Cleared before box goes out of scope, so the service does not keep a pointer to it.
  mouse->hoverTarget = nullptr;
}

TEST_F(WindowControlTest, AControlDrawsOnItsWindowsTargetWithItsBrushes) {
  Box box(list, 0, 0, 10, 10);
  // The control takes its target from the list. The addresses are compared because brushes and
  // bitmaps must be the target's own sets, not copies.
  EXPECT_EQ(box.owner, &target);
  EXPECT_EQ(&box.brushes, &target.brushes);
  EXPECT_EQ(&box.bitmaps, &target.bitmaps);
}

}  // namespace
