// The object area's rules for one drag step, on fixture scenes: where a moved block lands when it
// collides (the slides, the reduced layer step, the refused move, the scene's limits), and how far
// start edges, end edges and section points may go. Each case presses as the mouse service hands
// a press over and calls the step; Shift is held through XTest.
#include <vector>

#include "tests/ui/timeline/TimelineTestSupport.h"

namespace {

using namespace TimelineTest;

// Frames are inclusive at both ends: 100 to 199 is 100 frames long, and the next object on the
// layer can start at 200.
struct Span {
  int32_t layer, start, end;
};

class ObjectMoveRulesUiTest : public ObjectAreaFixture {
 protected:
  // An empty scene again, with the long object that lets the view scroll.
  void resetScene() {
    // Clearing also drops the fixture's object on layer 90, so it is made again; without it the
    // scene would be too short for the case that scrolls to frame 1000.
    scene->clear();
    make(90, 0, 99999);
    view().refreshAll();
    view().setScrollPosition(0, 0);
    view().paint();
  }
  // A press here lies well away from both ends of the span, so it grabs the block and not an edge:
  // 100 to 199 gives frame 149.
  static int32_t middle(const Span& s) { return (s.start + s.end) / 2; }
};

TEST_F(ObjectMoveRulesUiTest, ABlockThatCollidesSlidesToTheNearerFreePlaceOrTakesBackLayerSteps) {
  // The furthest right slide, by 221, puts the block's start at frame 321.
  ASSERT_GT(view().visibleFrames(), 400) << "the right slides below stay in the view";
  struct Case {
    const char* what;
    // Listed in the order in which the objects are made; every one of them must shift by the same
    // applied pair.
    std::vector<Span> selected;  // the first is pressed
    std::vector<Span> others;
    // The scroll comes after the press because the press point is computed for a view that starts
    // at frame 0.
    int32_t scrollAfterPress;  // -1: none
    // The step asked for, layers before frames, as moveSelection takes and returns them.
    int32_t dy, dx;
    int32_t appliedDy, appliedDx;
  };
  const Span a{1, 100, 199};
  // A slide puts the block flush against the obstacle. With 150 to 249 in the way of 100 to 199,
  // left means ending at 149 (-50) and right means starting at 250 (+150), so -50 wins. Selected
  // objects of one layer count as one envelope, gaps included: 100 to 149 and 180 to 199 act as
  // 100 to 199, so an obstacle at 160 to 170 pushes them to end at 159 (-40), although it would
  // fit between them.
  const Case cases[] = {
      {"a free place", {a}, {}, -1, 1, 20, 1, 20},
      {"the left slide is nearer", {a}, {{2, 150, 249}}, -1, 1, 0, 1, -50},
      {"a tie goes right", {a}, {{2, 120, 179}}, -1, 1, 0, 1, 80},
      {"the left slide would pass frame 0", {a}, {{2, 50, 249}}, -1, 1, 0, 1, 150},
      {"the right slide steps past each obstacle", {a}, {{2, 0, 99}, {2, 150, 249}, {2, 300, 320}}, -1, 1, 0, 1, 221},
      {"a frame step into the next object slides back", {a}, {{1, 220, 299}}, -1, 0, 30, 0, 20},
      {"the gap between selected objects of a layer is taken",
       {{1, 100, 149}, {1, 180, 199}},
       {{2, 160, 170}},
       -1,
       1,
       0,
       1,
       -40},
      {"each source layer has its own envelope", {{1, 100, 199}, {2, 100, 199}}, {{3, 150, 160}}, -1, 1, 0, 1, -50},
      {"no room on the layer asked for: one layer less", {a}, {{3, 0, 5000}}, -1, 2, 0, 1, 0},
      {"no room anywhere in the view: refused", {a}, {{1, 200, 99999}}, 1000, 0, 1, 0, 0},
      {"never above layer 0", {a}, {}, -1, -5, 0, -1, 0},
      {"never before frame 0", {a}, {}, -1, 0, -500, 0, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetScene();
    std::vector<std::shared_ptr<Edit::Object>> moved;
    for (const Span& s : c.selected) moved.push_back(make(s.layer, s.start, s.end));
    for (const Span& s : c.others) make(s.layer, s.start, s.end);
    view().refreshAll();
    for (const auto& o : moved) scene->selection.add(*scene, o);
    const Span& pressed = c.selected.front();
    // At zoom 10000 and scroll 0 a frame number is also the x of its pixel, and 20 pixels down
    // falls inside the 32 pixel row.
    pressAt(middle(pressed), pressed.layer * kRow + 20);
    ASSERT_EQ(area().dragMode(), Component::EditLayerObjectControl::MoveObjects);
    if (c.scrollAfterPress >= 0) view().setScrollPosition(0, c.scrollAfterPress);
    // Read back from the scene, so the later check compares with the position really in force, not
    // with the one asked for.
    const int32_t scrolled = scene->displayFrame;
    EXPECT_EQ(area().moveSelection(c.dy, c.dx), std::make_pair(c.appliedDy, c.appliedDx));
    for (size_t i = 0; i < moved.size(); ++i) {
      EXPECT_EQ(moved[i]->layer, c.selected[i].layer + c.appliedDy) << i;
      EXPECT_EQ(moved[i]->start, c.selected[i].start + c.appliedDx) << i;
      EXPECT_EQ(moved[i]->end, c.selected[i].end + c.appliedDx) << i;
    }
    EXPECT_EQ(scene->displayFrame, scrolled) << "the view stays where it is";
    // Ends the drag before the next case clears the scene under it.
    area().onPressCancelled();
  }
}

TEST_F(ObjectMoveRulesUiTest, ABlockGoesNoFurtherThanTheLastLayer) {
  const auto object = make(1, 100, 199);
  pressAt(150, kRow + 20);
  // The lower of the view's scroll maximum and the scene's own limit counts; layers start at 0,
  // hence the minus one.
  const int32_t last = std::min(view().layerScrollMaximum(), static_cast<int32_t>(Edit::Scene::kLayerLimit)) - 1;
  // Layer 90 is filled by the fixture's long object, so the last layer has to lie beyond it for
  // the block to find room there.
  ASSERT_GT(last, 90);
  // The block starts on layer 1, so the step that reaches the last layer is one less than its
  // number.
  EXPECT_EQ(area().moveSelection(500, 0), std::make_pair(last - 1, 0));
  EXPECT_EQ(object->layer, last);
  area().onPressCancelled();
}

TEST_F(ObjectMoveRulesUiTest, EdgesAndPointsStopAtTheirNeighboursAndKeepEachSectionLongEnough) {
  // Between an object ending at 79 and one starting at 260, with points at frames 110 and 130.
  make(1, 50, 79);
  make(1, 260, 300);
  // With the neighbours at 79 and 260, the object can reach from 80 to 259 at most.
  const auto object = make(1, 100, 199);
  using Mode = Component::EditLayerObjectControl::DragMode;
  struct Case {
    const char* what;
    // The object is pressed at its first or last frame for an edge; its points lie at x 110 and
    // 130, and 129 and 131 are the two sides of the second.
    int32_t x;  // where the press is: an edge, or a point (right of it or left)
    int32_t mode;
    bool shift;
    int32_t d, applied;
    int32_t start, end;
    // Offsets count from the object's start, so a point that keeps its frame changes its offset
    // when the start moves: with the start at 109, the points at 110 and 130 become 1 and 21.
    std::vector<int32_t> offsets;
  };
  // Without Shift only the grabbed edge or point moves. With Shift on an edge the whole object
  // shifts and its offsets stay. With Shift on a point, everything on the pressed side goes along:
  // from 131 the point and the end move by 60, giving offset 90 and end 259, while from 129 the
  // start and both points move by -20, so the offsets stay and only the last section grows.
  const Case cases[] = {
      {"the start stops a frame before the first point", 100, Mode::MoveStartEdges, false, 50, 9, 109, 199, {1, 21}},
      {"the start stops after the object before", 100, Mode::MoveStartEdges, false, -50, -20, 80, 199, {30, 50}},
      {"the end leaves the last section two frames", 199, Mode::MoveEndEdges, false, -100, -68, 100, 131, {10, 30}},
      {"the end stops before the next object", 199, Mode::MoveEndEdges, false, 100, 60, 100, 259, {10, 30}},
      {"the first point stays a frame after the start",
       110,
       Mode::MoveSectionPoints,
       false,
       -50,
       -9,
       100,
       199,
       {1, 30}},
      {"the first point stays a frame before the next",
       110,
       Mode::MoveSectionPoints,
       false,
       50,
       19,
       100,
       199,
       {29, 30}},
      {"the last point stays a frame after the one before",
       131,
       Mode::MoveSectionPoints,
       false,
       -50,
       -19,
       100,
       199,
       {10, 11}},
      {"the last point leaves the last section two frames",
       131,
       Mode::MoveSectionPoints,
       false,
       100,
       68,
       100,
       199,
       {10, 98}},
      {"Shift moves the object by its start, to the object before",
       100,
       Mode::MoveStartEdges,
       true,
       -100,
       -20,
       80,
       179,
       {10, 30}},
      {"Shift moves the object by its end, to the next object",
       199,
       Mode::MoveEndEdges,
       true,
       100,
       60,
       160,
       259,
       {10, 30}},
      {"Shift right of a point moves the end along, to the next object",
       131,
       Mode::MoveSectionPoints,
       true,
       100,
       60,
       100,
       259,
       {10, 90}},
      {"Shift left of a point moves the start along, to the object before",
       129,
       Mode::MoveSectionPoints,
       true,
       -100,
       -20,
       80,
       199,
       {10, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One object serves all cases, so whatever the previous step changed is put back, and the
    // layout is renewed because the fields are written directly.
    object->start = 100;
    object->end = 199;
    object->sectionOffsets = {10, 30};
    scene->relayoutObjects();
    view().paint();
    pressAt(c.x, kRow + 20);
    ASSERT_EQ(area().dragMode(), c.mode);
    // Shift goes down only after the press, so the drag begins as a plain one and the step itself
    // has to heed the key.
    if (c.shift) holdKey(kShiftKeysym, Platform::VirtualKey::Shift);
    int32_t applied = 0;
    switch (c.mode) {
      case Mode::MoveStartEdges: applied = area().moveStartEdges(c.d); break;
      case Mode::MoveEndEdges: applied = area().moveEndEdges(c.d); break;
      default: applied = area().moveObjectSectionFrame(c.d); break;
    }
    if (c.shift) Input::key(kShiftKeysym, false);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(object->start, c.start);
    EXPECT_EQ(object->end, c.end);
    EXPECT_EQ(object->sectionOffsets, c.offsets);
    area().onPressCancelled();
  }
}

// Two objects without a gap share one boundary: dragging either side of it moves both, and b's
// section point limits how far it goes.
TEST_F(ObjectMoveRulesUiTest, TheTouchingNeighbourFollowsEitherEdgeBothWaysWithinItsOwnRoom) {
  const auto a = make(1, 100, 199);
  const auto b = make(1, 200, 299);
  b->sectionOffsets = {30};  // b's point at 230 keeps its frame when b's start moves
  using Mode = Component::EditLayerObjectControl::DragMode;
  struct Case {
    const char* what;
    int32_t x, mode, d, applied;
    // The end of a and the start of b stay one frame apart, and b's offset is 230 minus its new
    // start.
    int32_t aEnd, bStart, bOffset;
  };
  // Going right, b's start may reach 229, one frame before its point at 230, so a step of 50 is
  // cut to 29 whichever edge was pressed, and a ends at 228.
  const Case cases[] = {
      {"a's end out: b's start first", 199, Mode::MoveEndEdges, 20, 20, 219, 220, 10},
      {"a's end in: b's start after", 199, Mode::MoveEndEdges, -10, -10, 189, 190, 40},
      {"b's start out: a's end first", 200, Mode::MoveStartEdges, -20, -20, 179, 180, 50},
      {"b's start in: a's end after", 200, Mode::MoveStartEdges, 10, 10, 209, 210, 20},
      // b's start stops a frame before its point, and a's end with it.
      {"b's start in up to its point", 200, Mode::MoveStartEdges, 50, 29, 228, 229, 1},
      // a's end pushes b's start only as far as b's point allows.
      {"a's end out up to b's point", 199, Mode::MoveEndEdges, 50, 29, 228, 229, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the shared boundary and b's offset are put back; a's start and b's end must never move,
    // which the checks below confirm.
    a->end = 199;
    b->start = 200;
    b->sectionOffsets = {30};
    scene->relayoutObjects();
    view().paint();
    // Neighbouring pixels choose the edge: 199 is a's last frame and 200 is b's first.
    pressAt(c.x, kRow + 20);
    ASSERT_EQ(area().dragMode(), c.mode);
    ASSERT_EQ(scene->selection.objects.size(), 2u) << "the neighbour joins the drag";
    const int32_t applied = c.mode == Mode::MoveEndEdges ? area().moveEndEdges(c.d) : area().moveStartEdges(c.d);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(a->end, c.aEnd);
    EXPECT_EQ(b->start, c.bStart);
    EXPECT_EQ(b->end, 299);
    EXPECT_EQ(b->sectionOffsets, std::vector<int32_t>{c.bOffset});
    area().onPressCancelled();
  }
}

}  // namespace
