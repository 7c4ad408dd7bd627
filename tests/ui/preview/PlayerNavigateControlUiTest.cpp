// The edit preview's navigation strip without a player: the places of its children, the enabled
// states of the step buttons, the selection buttons, the context menu, the track bar drag, the
// counter, the play button's state, and the zoom button's drags.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ResourceText.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "project/CommandHooks.h"
#include "project/EditHooks.h"
#include "project/Scene.h"
#include "tests/ui/preview/PreviewTestSupport.h"
#include "ui/preview/PlayerNavigateControl.h"
#include "ui/preview/PreviewControl.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"

namespace {

using namespace PreviewTest;
using Component::NavigateControlBase;
using Component::PlayerNavigateControl;
using Component::ZoomButtonControl;

// Drives a real strip and picture with synthetic mouse messages and fired events, then reads back
// the scene, the controls and the recorded notifications. The fixture lays both controls out in a
// 900 x 300 window. The tests change the cursor through the edit service, press buttons at their
// centres, or fire the event service's listeners directly. The strip, the picture and the tests
// share one zoom value and the service's current scene, so a change made through one shows in the
// others. Layout has to run before a rectangle is read or a click is aimed.
constexpr int32_t kHeight = 30;

// A picture above a strip 30 pixels high across a window of the given width.
class NavigateFixture : public PreviewFixture {
 protected:
  // The picture and the strip are built last, in the body, once the toolkit, the shared text
  // formats and the listeners are in place. In a window 300 high the picture gets the upper 270
  // pixels and the strip the rest.
  explicit NavigateFixture(int32_t width = 900) : PreviewFixture(width, 300) {
    EXPECT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    Resource::SharedTextFormats::setList(&fonts);
    // Counts repaint requests for the ruler. The hook object is a singleton that outlives the
    // test, so the destructor has to take this lambda out again.
    Edit::CommandHooks::instance().repaintTimeGauge = [this] { ++gaugeRepaints; };
    // The null owner is the key under which the destructor removes this listener, which captures
    // the fixture.
    eventService.frameSelectionListeners.add(nullptr, [this](int32_t s, int32_t e) { selections.emplace_back(s, e); });
    // A width of 0 takes the list's whole width, and a negative height stops that many pixels
    // short of the bottom: 300 - 30 = 270.
    picture.emplace(list, &zoom, 0, 0, 0, -kHeight, service(), *undo);
    // A negative top counts from the bottom edge, so the strip starts at 300 - 30 = 270. It refers
    // to the picture, which must therefore exist first and go last.
    strip.emplace(*picture, list, -kHeight, kHeight, nullptr);
    Window::WindowControl::layoutChildren(list);
  }
  // Tears down in reverse: the strip before the picture it refers to, and both before the shared
  // formats are withdrawn. The hook and listener go too, since they would otherwise call into a
  // dead fixture.
  ~NavigateFixture() override {
    strip.reset();
    picture.reset();
    eventService.frameSelectionListeners.remove(nullptr);
    Edit::CommandHooks::instance().repaintTimeGauge = nullptr;
    Resource::SharedTextFormats::setList(nullptr);
  }

  // Looks the scene up through the service at each call instead of keeping a reference.
  Edit::Scene& scene() { return *service().currentScene; }
  // An object over [start, end] on layer 0, which makes the scene that long.
  std::shared_ptr<Edit::Object> lengthen(int32_t start, int32_t end) {
    auto object = addObject(0, start, end);
    // Lets the strip take up the new scene length before a test clicks or drags. The object's end
    // becomes the last frame, so an end of 100 gives frames 0 to 100.
    strip->updateFrame();
    return object;
  }

  // Feeds one message straight to the mouse service, in window coordinates. The result is whatever
  // the service returns; the helpers below ignore it.
  bool send(uint32_t message, int32_t x, int32_t y, uintptr_t wParam = 0) {
    return (*mouse)->dispatchMessage(kWindow, message, wParam, Platform::makeLParam(x, y));
  }
  // A press at (x, y), a move by (dx, dy) after the double-click time and the release.
  void drag(int32_t x, int32_t y, int32_t dx, int32_t dy, bool right = false) {
    // The move before the press puts the pointer over the control, as a real mouse would.
    send(Platform::Message::MouseMove, x, y);
    send(right ? Platform::Message::RButtonDown : Platform::Message::LButtonDown, x, y,
         right ? Platform::MouseKey::Right : Platform::MouseKey::Left);
    // Advances the fake desktop's clock, so no test has to wait in real time.
    desktop->now += 1000;
    send(Platform::Message::MouseMove, x + dx, y + dy, right ? Platform::MouseKey::Right : Platform::MouseKey::Left);
    send(right ? Platform::Message::RButtonUp : Platform::Message::LButtonUp, x + dx, y + dy);
    // Moves the clock on again so that the next press at the same place does not count as a
    // double-click.
    desktop->now += 1000;
  }
  // Aims at the middle of the control's rectangle, which is already in window coordinates. It
  // needs a finished layout, and a disabled button would not act on the click.
  void click(const Window::WindowControl& c) {
    const int32_t x = c.controlRect.left + c.controlRect.width / 2, y = c.controlRect.top + c.controlRect.height / 2;
    send(Platform::Message::MouseMove, x, y);
    send(Platform::Message::LButtonDown, x, y, Platform::MouseKey::Left);
    send(Platform::Message::LButtonUp, x, y);
    desktop->now += 1000;
  }

  Event::EventService& eventService = Event::EventService::get();
  Resource::TextFormatList fonts;
  // Shared by address with the picture, so tests can set it directly and read back what the zoom
  // button wrote. 0 means fit to the window, other values are percentages.
  int32_t zoom = 0;
  int32_t gaugeRepaints = 0;
  // Start and end of each selection announced, in order, so a test can also show that nothing was
  // announced.
  std::vector<std::pair<int32_t, int32_t>> selections;
  std::optional<Component::PreviewControl> picture;
  std::optional<PlayerNavigateControl> strip;
};

class PlayerNavigateControlUiTest : public NavigateFixture {};

// Zero and negative values in the expected rows are measured from the container's right or bottom
// edge. Eight buttons need 7 * 24 + 18 = 186 pixels, which is the span from -218 to -32; the side
// group's two need 16 + 10 = 26, hence -26 to 0. Four and three buttons give 90 and 42 in the same
// way. The track bar ends 6 pixels before the group: -218 - 6 = -224.
TEST(NavigateGeometryTest, TheGroupsFollowTheStripHeightAndTheirButtonCounts) {
  struct Case {
    int32_t buttons, sideButtons;
    NavigateControlBase::Geometry expected;
  };
  // H = 30: the edit preview's strip (8 buttons, volume and zoom) and the scene preview's (4
  // buttons, volume, zoom and scene).
  const Case cases[] = {
      {8, 2, {8, -224, -218, 6, -32, -6, -26, 10, 0, -10, 24, 18, 16, 10}},
      {4, 3, {8, -144, -138, 6, -48, -6, -42, 10, 0, -10, 24, 18, 16, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttons << " + " << c.sideButtons);
    const NavigateControlBase::Geometry g = NavigateControlBase::computeGeometry(kHeight, c.buttons, c.sideButtons);
    const NavigateControlBase::Geometry& e = c.expected;
    EXPECT_EQ(g.trackBarGap, e.trackBarGap);
    EXPECT_EQ(g.trackBarW, e.trackBarW);
    EXPECT_EQ(std::vector({g.groupX, g.groupY, g.groupW, g.groupH}),
              std::vector({e.groupX, e.groupY, e.groupW, e.groupH}));
    EXPECT_EQ(std::vector({g.sideX, g.sideY, g.sideW, g.sideH}), std::vector({e.sideX, e.sideY, e.sideW, e.sideH}));
    EXPECT_EQ(std::vector({g.buttonPitch, g.buttonSize, g.sidePitch, g.sideSize}),
              std::vector({e.buttonPitch, e.buttonSize, e.sidePitch, e.sideSize}));
  }
}

// Checks the same geometry as absolute window positions. From the right: 900 - 6 = 894 ends the
// side group, which starts at 868; the button group ends 6 pixels before that, at 862, and starts
// at 676.
TEST_F(PlayerNavigateControlUiTest, TheChildrenLieWhereTheGeometryPutsThem) {
  const PlayerNavigateControl& s = *strip;
  EXPECT_EQ(s.controlRect.top, 300 - kHeight);
  EXPECT_EQ(s.controlRect.height, kHeight);
  EXPECT_EQ(s.container.controlRect.left, 6);
  EXPECT_EQ(s.container.controlRect.width, 900 - 12);
  EXPECT_EQ(s.counter.controlRect.left, 6);
  EXPECT_EQ(s.counter.controlRect.height, kHeight);
  // The counter's width comes from the control itself, so the expected position is derived from it
  // and not written as a number.
  EXPECT_EQ(s.trackBar.controlRect.left, 6 + s.counter.controlRect.width + 8);
  const Window::MouseRect& group = s.buttonGroup.controlRect;
  EXPECT_EQ(group.width, 186);
  EXPECT_EQ(group.top, s.controlRect.top + 6);
  EXPECT_EQ(group.height, 18);
  EXPECT_EQ(s.trackBar.controlRect.left + s.trackBar.controlRect.width + 6, group.left) << "6 pixels before the group";
  const Window::MouseRect& side = s.sideGroup.controlRect;
  EXPECT_EQ(side.left, group.left + group.width + 6);
  EXPECT_EQ(side.left + side.width, 900 - 6);
  EXPECT_EQ(side.top, s.controlRect.top + 10);
  EXPECT_EQ(side.height, 10);
  const Window::WindowControl* buttons[] = {&s.playButton,
                                            &s.stopButton,
                                            &s.previousFrameButton,
                                            &s.nextFrameButton,
                                            &s.previousSectionButton,
                                            &s.nextSectionButton,
                                            &s.selectionStartButton,
                                            &s.selectionEndButton};
  // The array order is the order on screen. The last button starts 7 * 24 = 168 pixels into the
  // group and ends at 186, flush with its right edge.
  for (int32_t k = 0; k < 8; ++k) {
    const Window::MouseRect& r = buttons[k]->controlRect;
    EXPECT_EQ(std::vector({r.left, r.top, r.width, r.height}), std::vector({group.left + 24 * k, group.top, 18, 18}))
        << "button " << k;
  }
  EXPECT_EQ(std::vector({s.volumeButton.controlRect.left, s.volumeButton.controlRect.width}),
            std::vector({side.left, 10}));
  EXPECT_EQ(std::vector({s.zoomButton.controlRect.left, s.zoomButton.controlRect.width}),
            std::vector({side.left + 16, 10}));
  EXPECT_EQ(s.playButton.toolTipText, L"プレビュー再生");
  EXPECT_EQ(s.volumeButton.toolTipText, L"プレビュー再生の音量を変更");
  EXPECT_EQ(s.zoomButton.toolTipText, L"プレビュー表示の拡大率を変更");
}

// The frame buttons depend on the scene's limits, 0 and 100. The section buttons need a focus
// object and compare the cursor with its ends, 10 and 60: back needs a cursor past 10, forward one
// before 60. A cursor exactly on an end disables the button leading to it.
TEST_F(PlayerNavigateControlUiTest, StepButtonsAreEnabledByTheCursorAndTheFocusObject) {
  lengthen(0, 100);
  // Goes on layer 1 because layer 0 is occupied from 0 to 100. It ends at 60, so the scene keeps
  // its length.
  const std::shared_ptr<Edit::Object> focus = addObject(1, 10, 60);
  struct Case {
    int32_t cursor;
    bool focused;
    bool previousFrame, nextFrame, previousSection, nextSection;
  };
  const Case cases[] = {
      {0, false, false, true, false, false}, {100, false, true, false, false, false},
      {50, false, true, true, false, false}, {10, true, true, true, false, true},
      {60, true, true, true, true, false},   {30, true, true, true, true, true},
      {0, true, false, true, false, true},   {100, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << (c.focused ? " focused" : ""));
    service().setFocusObject(c.focused ? focus : nullptr);
    service().setCursorFrame(c.cursor);
    EXPECT_EQ(strip->previousFrameButton.enabled, c.previousFrame);
    EXPECT_EQ(strip->nextFrameButton.enabled, c.nextFrame);
    EXPECT_EQ(strip->previousSectionButton.enabled, c.previousSection);
    EXPECT_EQ(strip->nextSectionButton.enabled, c.nextSection);
  }
  // The buttons move the cursor: a frame back, to the focus object's start and end.
  service().setCursorFrame(30);
  // The last row left the object in focus, so the section buttons work here. The cursor runs 30,
  // 29, 30, 10, 60, and each step starts where the one before ended.
  click(strip->previousFrameButton);
  EXPECT_EQ(scene().cursorFrame, 29);
  click(strip->nextFrameButton);
  EXPECT_EQ(scene().cursorFrame, 30);
  click(strip->previousSectionButton);
  EXPECT_EQ(scene().cursorFrame, 10);
  click(strip->nextSectionButton);
  EXPECT_EQ(scene().cursorFrame, 60);
  EXPECT_EQ(strip->trackBar.position, 60) << "the track bar follows the cursor";
}

// Setting one end must never leave a half-open or reversed range, so the other end is filled in
// with the scene's first or last frame when it is unset or on the wrong side.
TEST_F(PlayerNavigateControlUiTest, TheSelectionButtonsCompleteTheRangeAndTellTheTimeline) {
  lengthen(0, 100);
  service().setCursorFrame(40);
  click(strip->selectionStartButton);
  EXPECT_EQ(std::pair(scene().rangeStart, scene().rangeEnd), std::pair(40, 100)) << "no end: the last frame";
  service().setCursorFrame(20);
  click(strip->selectionEndButton);
  EXPECT_EQ(std::pair(scene().rangeStart, scene().rangeEnd), std::pair(0, 20)) << "the start after the end: 0";
  click(strip->selectionEndButton);  // nothing changes: nobody is told
  // Three clicks but two entries: the repeated click finds the range already at 0 to 20.
  EXPECT_EQ(selections, (std::vector<std::pair<int32_t, int32_t>>{{40, 100}, {0, 20}}));
  EXPECT_EQ(gaugeRepaints, 2);
  EXPECT_EQ(std::pair(strip->trackBar.grooveStart, strip->trackBar.grooveEnd), std::pair(0, 20));

  // A start before a set end keeps it; one after it takes the last frame.
  service().setCursorFrame(10);
  // 10 lies before the end at 20, so only the start changes.
  click(strip->selectionStartButton);
  EXPECT_EQ(std::pair(scene().rangeStart, scene().rangeEnd), std::pair(10, 20));
  service().setCursorFrame(50);
  // 50 lies past the end at 20, so the end moves to frame 100.
  click(strip->selectionStartButton);
  EXPECT_EQ(std::pair(scene().rangeStart, scene().rangeEnd), std::pair(50, 100));
}

TEST_F(PlayerNavigateControlUiTest, TheContextMenuGreysWhatCannotRunAndClearsTheSelection) {
  lengthen(0, 100);
  // Reads the menu back by position, separators included; a separator comes back with an empty
  // text.
  const auto build = [this](Window::PopupMenu& menu) {
    strip->buildContextMenu(menu);
    std::vector<std::pair<std::wstring, bool>> items;  // text, greyed
    for (int32_t i = 0; i < Platform::getMenuItemCount(menu.menu()); ++i) {
      std::wstring text;
      Platform::getMenuItemTextByPosition(menu.menu(), i, text);
      items.emplace_back(text, (Platform::getMenuItemStateByPosition(menu.menu(), i) & Platform::MenuGrayed) != 0);
    }
    return items;
  };
  struct Case {
    int32_t start, end;
    bool clearGreyed;
  };
  // -1 marks an end that is not set. Clearing is offered only when both ends are set, so a single
  // end leaves the item grey.
  for (const Case& c : {Case{-1, -1, true}, Case{5, -1, true}, Case{-1, 9, true}, Case{5, 9, false}}) {
    scene().rangeStart = c.start;
    scene().rangeEnd = c.end;
    Window::PopupMenu menu;
    const auto items = build(menu);
    // Stops the test here on a wrong count, because the loop below indexes the items by position.
    ASSERT_EQ(items.size(), 8u);
    const std::vector<std::pair<std::wstring, bool>> expected = {{L"再生", false},
                                                                 {L"一時停止", true},
                                                                 {L"停止", true},
                                                                 {L"", false},
                                                                 {L"再生バッファの最大まで取得して再生", false},
                                                                 {L"", false},
                                                                 {L"指定時間に移動", false},
                                                                 {L"フレーム範囲選択を解除", c.clearGreyed}};
    for (size_t i = 0; i < expected.size(); ++i) {
      if (expected[i].first.empty()) continue;  // separators
      EXPECT_EQ(items[i], expected[i]) << c.start << ", " << c.end << " item " << i;
    }
  }
  // Clearing: both ends -1, the ruler repainted and list 2 told once.
  Window::PopupMenu menu;
  // The last case left the range at 5 to 9, so the clear item is enabled in this menu.
  strip->buildContextMenu(menu);
  // Command ids skip the separators: the clear item is at position 7 of the menu but is command 5,
  // and the time jump at position 6 is command 4.
  menu.runCommand(Window::PopupMenu::kFirstCommandId + 5);
  EXPECT_EQ(std::pair(scene().rangeStart, scene().rangeEnd), std::pair(-1, -1));
  EXPECT_EQ(selections, (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}}));
  // The loop above wrote the range fields directly, which notifies nobody, so the one repaint
  // comes from the clear command.
  EXPECT_EQ(gaugeRepaints, 1);

  // The time jump asks with the length dialog and moves the cursor to the frame entered.
  std::vector<int32_t> shown;
  // Plays the user: records the length the dialog opens with, enters 77 and accepts by returning
  // true.
  Edit::EditHooks::instance().lengthDialog = [&shown](const wchar_t*, Edit::LengthDialogValues& v) {
    shown.push_back(v.length);
    v.length = 77;
    return true;
  };
  service().setCursorFrame(12);
  menu.runCommand(Window::PopupMenu::kFirstCommandId + 4);
  // The dialog opens with the current cursor frame, 12.
  EXPECT_EQ(shown, std::vector<int32_t>{12});
  EXPECT_EQ(scene().cursorFrame, 77);
}

TEST_F(PlayerNavigateControlUiTest, TheCounterShowsTheCursorTimeAndThePlayButtonFollowsEditPlaybackOnly) {
  lengthen(0, 100);
  service().setCursorFrame(45);
  // 45 frames read as 1.50 seconds, so the scene runs at 30 frames per second.
  EXPECT_EQ(strip->counter.text(), L"00:00:01.50");
  // Sent while the button still shows the play icon, so a strip that ignored the task type would
  // switch to pause here.
  eventService.playbackListeners.fire(Render::RenderTaskType::ScenePlayback, true);
  EXPECT_EQ(strip->playButton.icon, &Media::Icons::Play) << "the scene preview's playback";
  eventService.playbackListeners.fire(Render::RenderTaskType::EditPlayback, true);
  EXPECT_EQ(strip->playButton.icon, &Media::Icons::Pause);
  EXPECT_EQ(strip->playButton.toolTipText, L"プレビュー一時停止");
  eventService.playbackListeners.fire(Render::RenderTaskType::EditPlayback, false);
  EXPECT_EQ(strip->playButton.icon, &Media::Icons::Play);
  EXPECT_EQ(strip->playButton.toolTipText, L"プレビュー再生");
}

TEST_F(PlayerNavigateControlUiTest, TheTimelineViewAndTheSelectionShowOnTheTrackBar) {
  lengthen(0, 1000);
  // The second value is a number of frames, not an end: 200 + 300 marks up to 500. The selection
  // event below carries a start and an end.
  eventService.timelineRangeListeners.fire(200, 300);
  EXPECT_EQ(std::pair(strip->trackBar.markedStart, strip->trackBar.markedEnd), std::pair(200, 500));
  eventService.frameSelectionListeners.fire(10, 20);
  EXPECT_EQ(std::pair(strip->trackBar.grooveStart, strip->trackBar.grooveEnd), std::pair(10, 20));
  // A cursor move keeps the scene's ranges in the bar (the view from the scene, clamped).
  scene().displayFrame = 900;
  scene().visibleFrameCount = 300;
  service().setCursorFrame(5);
  // The view would reach 900 + 300 = 1200 and is cut at the last frame, 1000.
  EXPECT_EQ(std::pair(strip->trackBar.markedStart, strip->trackBar.markedEnd), std::pair(900, 1000));
  EXPECT_EQ(strip->trackBar.maximum, 1000);
  EXPECT_EQ(strip->trackBar.position, 5);
}

// A strip whose track is 500 pixels long over a scene of 1001 frames: 50 pixels are 100 frames.
class TrackDragTest : public NavigateFixture {
 protected:
  // Works backwards from a 509-pixel track bar: 12 for the container's two margins, the counter,
  // the gap of 8, the bar, and 224 for the button groups and their gaps. 509 - 9 leaves a track of
  // 500.
  TrackDragTest() {
    // The thumb of a 30-pixel bar is 9 wide; the track is the bar less the thumb.
    source.width = 12 + strip->counter.controlRect.width + 8 + 509 + 224;
    // The base constructor laid the controls out for 900 pixels, so the new width needs a second
    // pass.
    Window::WindowControl::layoutChildren(list);
  }
};

// The cursor moves by 50 * 1000 / 500 = 100 frames, from 300 to 400.
TEST_F(TrackDragTest, DraggingTheThumbMovesTheCursorByTheRangeOverTheTrackLength) {
  lengthen(0, 1000);
  ASSERT_EQ(strip->trackBar.trackLength, 500);
  service().setCursorFrame(300);
  // A copy, because the thumb's own rectangle moves during the drag.
  const Window::MouseRect thumb = strip->trackBar.thumb.rect;
  drag(thumb.left + thumb.width / 2, thumb.top + thumb.height / 2, 50, 0);
  EXPECT_EQ(scene().cursorFrame, 400);
  EXPECT_EQ(strip->trackBar.position, 400);
}

// Every full two pixels multiply or divide by 1.01, and the result is rounded: 50 dragged down 40
// gives 50 / 1.01^20 = 40.98, so 41. An odd pixel does not count, so 3 acts like 2. From 10, one
// step up would round back to 10, so it is forced to 11. Results stay within 10 and 4000.
TEST(ZoomButtonTest, DragsZoomOnePercentEveryTwoPixelsAndAtLeastOneUnit) {
  struct Case {
    int32_t z0, dy, expected;
  };
  const Case cases[] = {
      {100, -1, 100}, {100, -2, 101}, {100, -20, 110},    {100, 2, 99}, {100, 3, 99},
      {10, -2, 11},   {10, 2, 10},    {3000, -200, 4000}, {50, 40, 41}, {20, 400, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomButtonControl::dragZoom(c.z0, c.dy), c.expected) << c.z0 << " by " << c.dy;
  }
  EXPECT_EQ(ZoomButtonControl::zoomText(0), L"WindowSize");
  EXPECT_EQ(ZoomButtonControl::zoomText(150), L"150%");
}

TEST_F(PlayerNavigateControlUiTest, TheZoomButtonTurnsTheFitZoomIntoItsPercentageAndPansWithTheRightButton) {
  // 1000 x 1000 in a 900 x 270 picture: the fit zoom is 27 %.
  auto frame = Media::ImageBuffer::create(28, 1000, 1000, Media::ImageBuffer::getDefaultPitchSize(28, 1000));
  // Gives the picture its image size, without which there is no fit zoom to start from: 270 / 1000
  // is 27 %.
  picture->updateFrameWithoutAnchors(*frame);
  ASSERT_EQ(picture->getFitZoom(), 27);
  const Window::MouseRect& r = strip->zoomButton.controlRect;
  const int32_t x = r.left + r.width / 2, y = r.top + r.height / 2;
  // Dragging up enlarges. The stored zoom is still 0 here, so the drag has to start from the fit
  // percentage.
  drag(x, y, 0, -20);
  EXPECT_EQ(zoom, 30) << "27 % by 1.01^10";
  drag(x, y, 0, -2);
  // 30 * 1.01 = 30.3 would round back to 30, so the one-unit minimum applies.
  EXPECT_EQ(zoom, 31);

  zoom = 400;
  // Called for its side effect: it brings the scroll bars up to date with the new zoom, so that
  // the scroll below has a range to move in.
  picture->getImageRect();
  picture->scrollTo(1000, 500);
  const int32_t startX = picture->horizontal.viewStart, startY = picture->vertical.viewStart;
  // The image is 4000 pixels wide and high at 400 %, so the view is far from its limits and the
  // pan is not clamped. The image follows the mouse, which moves the view the opposite way: -30
  // becomes +30.
  drag(x, y, -30, -40, true);
  // The mode is still set after the button has been released.
  EXPECT_TRUE(strip->zoomButton.panMode());
  EXPECT_EQ(picture->horizontal.viewStart, startX + 30);
  EXPECT_EQ(picture->vertical.viewStart, startY + 40);
  EXPECT_EQ(zoom, 400) << "panning leaves the zoom";
}

}  // namespace
