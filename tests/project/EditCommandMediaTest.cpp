// The media commands: keyboard steps of the focus object, fitting a picture to the scene frame and
// separating a movie's sound onto objects of its own.
#include "project/EditCommandMedia.h"

#include <gtest/gtest.h>

#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementCatalog.h"
#include "project/CommandHooks.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;
using Table = std::vector<std::string>;
using Values = std::vector<int32_t>;
namespace Command = Edit::EditCommand;

// The standard drawing output as the media commands see it: a position effect with the items of
// the drawing outputs (its "X" is the test effect's).
class DrawOutput : public ProjectTest::TestEffect {
 public:
  // Carries the name of the standard output, so registering it under that name makes objects drawn
  // by that output get this class.
  DrawOutput() : TestEffect({L"標準描画", 2, 1, 1}) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<DrawOutput>(); }

  // The last number is what one stored unit is worth. With 0.1 a move by 5 is stored as 50; with
  // 0.01, as for the zoom, 100 is stored as 10000. The tests compare stored values.
  Effect::EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.1};
  // Ties X, Y and Z together as one position, which is why a movement set on X alone also gives Y
  // a value for each section boundary.
  Effect::EffectItemNumberGroup xyz{items, L"座標", {&x, &y, &z}};
  Effect::EffectItemNumber centerX{items, L"中心X", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber centerY{items, L"中心Y", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber centerZ{items, L"中心Z", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber rotateX{items, L"X軸回転", 0, -3600, 3600, 0.01};
  Effect::EffectItemNumber rotateY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
  Effect::EffectItemNumber rotateZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
  Effect::EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  Effect::EffectItemNumber zoom{items, L"拡大率", 100, 0, 5000, 0.01};
  Effect::EffectItemNumber alpha{items, L"透明度", 0, 0, 100, 0.1};
};

// A media input that reports a picture size and sound tracks and records its item events.
class MediaInput : public ProjectTest::TestEffect {
 public:
  explicit MediaInput(const ProjectTest::EffectSpec& spec) : TestEffect(spec) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<MediaInput>(spec); }
  // Width sits in the low 16 bits and height in the high 16 bits, so one number carries both.
  uint32_t getSourceSize() override { return size; }
  // Query 0 asks whether the sound is in use; any other query gets the number of tracks.
  int32_t getTrackInfo(int32_t query) override { return query == 0 ? soundInUse : tracks; }
  bool onItemEvent(Effect::EffectItemEvent& event) override {
    events.emplace_back(event);
    return true;
  }

  // These three are static, so a test can change what already placed objects report. They outlive
  // a test, and the fixture constructor sets them again. The events below belong to each instance,
  // so a test can tell which object was told what.
  static inline uint32_t size = 0;
  static inline int32_t soundInUse = 1;
  static inline int32_t tracks = 1;
  std::vector<ProjectTest::RecordedEvent> events;
};

// Expects the output as the second effect. An object with a shorter chain, or with another output
// such as a movie's, makes this throw instead of returning a wrong effect.
DrawOutput& drawOutputOf(const Object& o) { return dynamic_cast<DrawOutput&>(*o.effects.at(1)); }

class EditCommandMediaTest : public ProjectTest::CommandFixture {
 protected:
  EditCommandMediaTest() {
    // Prototypes have to be replaced before a test places anything, since the tests cast the
    // effects of placed objects to these classes.
    registry.prototypes[L"標準描画"] = std::make_shared<DrawOutput>();
    for (const ProjectTest::EffectSpec& spec :
         {ProjectTest::EffectSpec{L"画像ファイル", 1, 1, 1}, ProjectTest::EffectSpec{L"動画ファイル", 1, 3, 3}}) {
      registry.prototypes[spec.name] = std::make_shared<MediaInput>(spec);
    }
    Edit::CommandHooks& hooks = Edit::CommandHooks::instance();
    // Stands in for the lookup of position, zoom and rotation items. Returning false marks an
    // effect as having no position, which is how sound objects are left out of the move commands.
    hooks.getPositionItems = [](Effect::EffectBase& effect, Edit::PositionItems& items) {
      auto* draw = dynamic_cast<DrawOutput*>(&effect);
      if (!draw) return false;
      items = {&draw->xyz, &draw->zoom, &draw->rotateZ};
      return true;
    };
    // The cast's pointer turns into the bool result: null, for any other effect, means it is not
    // the standard output.
    hooks.isBasicOutput = [](const Effect::EffectBase& effect) { return dynamic_cast<const DrawOutput*>(&effect); };
    MediaInput::size = 0;
    MediaInput::soundInUse = 1;
    MediaInput::tracks = 1;
    scene().width = 1920;
    scene().height = 1080;
  }
  // The hooks are one shared instance, so they are emptied here to keep these lambdas from
  // answering in later tests.
  ~EditCommandMediaTest() override { Edit::CommandHooks::instance() = Edit::CommandHooks{}; }

  // An image object, drawn by the standard output.
  ObjectPtr placeDrawn(int32_t layer, int32_t start, int32_t end) { return place(layer, start, end, L"画像ファイル"); }
  size_t historySize() { return scene().undoGroups.size(); }
};

// The focus object is one of three selected objects, yet only its values may change. Each step
// adds direction times MediaMoveDelta to every stored value: 1 times 5 is 50 units, so 0, 100, 200
// become 50, 150, 250.
TEST_F(EditCommandMediaTest, MoveStepsEveryEditableValueOfTheFocusObjectOnly) {
  edit->MediaMoveDelta = 5;
  ObjectPtr focus = placeDrawn(0, 0, 100);
  ObjectPtr other = placeDrawn(1, 0, 100);
  // One mid-point makes two sections, and a moving item then holds three values: start, mid-point
  // and end.
  focus->setSectionOffsets({50});
  DrawOutput& draw = drawOutputOf(*focus);
  draw.x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *focus);
  draw.x.values = {0, 100, 200};  // Y, linked with X, moves linearly too
  select({other, focus, placeDrawn(2, 0, 10)});
  scene().setFocusObject(focus);

  Command::moveFocusObjectPosition(1, 0);  // "メディアを右に移動"
  EXPECT_EQ(draw.x.values, (Values{50, 150, 250}));
  EXPECT_EQ(draw.y.values, (Values{0, 0, 0}));
  EXPECT_EQ(drawOutputOf(*other).x.values, (Values{0}));
  // Up is the negative direction of Y. Y was never set by hand, but its three values show that it
  // follows the movement of X.
  Command::moveFocusObjectPosition(0, -1);  // "メディアを上に移動"
  EXPECT_EQ(draw.y.values, (Values{-50, -50, -50}));
  EXPECT_TRUE(lines.empty());  // the value steps log nothing
  EXPECT_EQ(historySize(), 2u);
  undo->undo();
  undo->undo();
  EXPECT_EQ(draw.x.values, (Values{0, 100, 200}));
  EXPECT_EQ(draw.y.values, (Values{0, 0, 0}));
}

// A zoom of 100 is stored as 10000, and a step of 10 down leaves 9000. A rotation step of 45 is
// stored as 4500.
TEST_F(EditCommandMediaTest, ZoomAndRotationStepsStopAtTheLimits) {
  edit->MediaZoomDelta = 10;
  edit->MediaRotateDelta = 45;
  ObjectPtr focus = placeDrawn(0, 0, 100);
  scene().setFocusObject(focus);
  DrawOutput& draw = drawOutputOf(*focus);
  Command::changeFocusObjectZoom(-1);  // "メディアを縮小"
  EXPECT_EQ(draw.zoom.values, (Values{9000}));
  Command::changeFocusObjectRotation(1);  // "メディアを右回転"
  EXPECT_EQ(draw.rotateZ.values, (Values{4500}));
  EXPECT_EQ(historySize(), 2u);
  // At the maximum nothing changes and no undo step is left.
  draw.zoom.values = {500000};
  // 500000 is the item's maximum of 5000 in stored units. The step is cut back to the same value,
  // so the history must stay at two entries.
  Command::changeFocusObjectZoom(1);
  EXPECT_EQ(draw.zoom.values, (Values{500000}));
  EXPECT_EQ(historySize(), 2u);
}

TEST_F(EditCommandMediaTest, ObjectsWithoutAPositionEffectAreNotMoved) {
  ObjectPtr sound = place(0, 0, 100, L"音声ファイル");
  ObjectPtr drawn = placeDrawn(1, 0, 100);
  // The edit counter is compared at the end, which catches a command that opens an edit and then
  // changes nothing.
  const uint64_t edits = Edit::EditService::editCounter();
  select({drawn});
  Command::moveFocusObjectPosition(1, 1);  // no focus object: the selection does not count
  EXPECT_EQ(drawOutputOf(*drawn).x.values, (Values{0}));
  // Now there is a focus object, but it has no effect with position items, so both commands must
  // give up before opening an edit.
  scene().setFocusObject(sound);
  Command::moveFocusObjectPosition(1, 1);
  Command::changeFocusObjectZoom(1);
  EXPECT_EQ(Edit::EditService::editCounter(), edits);  // no scope opened
  EXPECT_EQ(sound->getMoveEffect(), nullptr);
  EXPECT_EQ(drawn->getMoveEffect(), drawn->effects[1]);
  EXPECT_EQ(historySize(), 0u);
}

TEST_F(EditCommandMediaTest, FitScalesThePictureIntoTheSceneFrame) {
  struct Case {
    uint32_t width, height;
    int32_t zoom;  // stored in units of 0.01
  };
  // The zoom is the smaller of 1920 / width and 1080 / height. 3840x1080 gives 0.5, so 50 percent,
  // stored as 5000; 960x540 gives 2, stored as 20000. 1920x2160 is limited by its height. 1x1
  // would need 1080 times and stops at the maximum of 5000 percent, stored as 500000.
  const Case cases[] = {{3840, 1080, 5000}, {960, 540, 20000}, {1920, 2160, 5000}, {1, 1, 500000}};
  for (const Case& c : cases) {
    MediaInput::size = c.width | (c.height << 16);
    ObjectPtr o = placeDrawn(0, 0, 100);
    o->setSectionOffsets({40});
    DrawOutput& draw = drawOutputOf(*o);
    draw.x.setMovement(Effect::MovementCatalog::current().findMovement(L"直線移動"), *o);
    // Position, rotation, transparency and zoom all start away from their defaults, so the checks
    // can tell what the fit resets from what it leaves.
    draw.x.values = {10, 20, 30};
    draw.rotateY.values = {900};
    draw.alpha.values = {500};
    draw.zoom.values = {3};
    scene().setFocusObject(o);
    ASSERT_TRUE(Command::canFitMediaToScreen());
    Command::fitMediaToScreen();  // "メディアを画面にフィット"
    EXPECT_EQ(draw.zoom.values, (Values{c.zoom})) << c.width << "x" << c.height;
    // The movement is taken off too, so the three values shrink to a single zero. The undo has to
    // bring all three back.
    EXPECT_EQ(draw.x.values, (Values{0}));
    EXPECT_EQ(draw.x.movement, &Effect::MovementCatalog::current().findMovement(L"移動無し"));
    EXPECT_EQ(draw.rotateY.values, (Values{0}));
    EXPECT_EQ(draw.alpha.values, (Values{500}));  // transparency is left alone
    undo->undo();
    EXPECT_EQ(draw.x.values, (Values{10, 20, 30}));
    EXPECT_EQ(draw.zoom.values, (Values{3}));
    // Each round places its object on layer 0 over the same frames, so the layer has to be emptied
    // first.
    scene().clear();
  }
}

TEST_F(EditCommandMediaTest, FitNeedsAPictureDrawnByTheStandardOutput) {
  EXPECT_FALSE(Command::canFitMediaToScreen());  // no targets
  ObjectPtr o = placeDrawn(0, 0, 100);
  scene().setFocusObject(o);
  EXPECT_FALSE(Command::canFitMediaToScreen());  // no media size
  // The largest height that fits sets the top bit of the packed number. It must still count as a
  // size and not as a negative, invalid one.
  MediaInput::size = 640 | (65535u << 16);
  EXPECT_TRUE(Command::canFitMediaToScreen());
  MediaInput::size = 640;  // no height
  EXPECT_FALSE(Command::canFitMediaToScreen());
  MediaInput::size = 640 | (480 << 16);
  // The size is valid by now, so the refusal can come only from the movie's output effect.
  ObjectPtr movie = place(1, 0, 100, L"動画ファイル");  // drawn by "映像再生", no standard output
  scene().setFocusObject(movie);
  EXPECT_FALSE(Command::canFitMediaToScreen());
  const uint64_t edits = Edit::EditService::editCounter();
  // The command makes the same check itself: called without asking first, it opens no edit.
  Command::fitMediaToScreen();
  EXPECT_EQ(Edit::EditService::editCounter(), edits);
  // The first target decides.
  select({movie, o});
  EXPECT_FALSE(Command::canFitMediaToScreen());
}

// The movie covers 100-200 on layer 2. Layer 3 is busy at 150-160, layer 4 is empty and layer 5
// ends at 99, just before the movie, so the two tracks go to layers 4 and 5. Layer 6 is not
// needed.
TEST_F(EditCommandMediaTest, SeparateAudioGoesToTheFirstFreeLayersBelow) {
  MediaInput::tracks = 2;
  ObjectPtr movie = place(2, 100, 200, L"動画ファイル");
  movie->name = L"clip";
  place(3, 150, 160);  // busy over the movie's frames
  place(5, 0, 99);     // free over them
  place(6, 201, 300);
  select({movie});
  ASSERT_TRUE(Command::canSeparateAudioObject());
  const Table before = layers();
  Command::separateAudioObject();
  EXPECT_EQ(infoLines(), (Table{"Edit::EditCommand::separateAudioObject: separate audio layer=2"}));
  // The line is logged before anything is changed, so the layers noted with it are still the old
  // ones.
  EXPECT_EQ(lines[0].layersAtLog, before);
  expectUndoRedo(before, Table{"", "", "100-200", "150-160", "100-200", "0-99 100-200", "201-300"});
  // The movie keeps its place and input, but its output changes from the one playing picture and
  // sound to the standard drawing.
  EXPECT_EQ(ProjectTest::chainNames(*movie), (std::vector<std::wstring>{L"動画ファイル", L"標準描画"}));
  int32_t track = 0;
  for (int32_t layer : {4, 5}) {
    const ObjectPtr& sound = scene().layerEntry(layer).objectAtFrame(150);
    ASSERT_TRUE(sound) << layer;
    EXPECT_EQ(sound->name, L"clip");
    // A sound object is made from the same movie input, with the audio output in place of the
    // video one.
    EXPECT_EQ(ProjectTest::chainNames(*sound), (std::vector<std::wstring>{L"動画ファイル", L"音声再生"}));
    auto& input = dynamic_cast<MediaInput&>(*sound->effects[0]);
    ASSERT_EQ(input.events.size(), 1u);
    EXPECT_EQ(input.events[0].kind, Effect::ItemEventKind::AudioSeparated);
    // Tracks are numbered from 0 going down the layers: layer 4 gets track 0 and layer 5 gets
    // track 1.
    EXPECT_EQ(input.events[0].value, track++);
    EXPECT_EQ(input.events[0].object.lock(), sound);
  }
  // The output swap belongs to the same undo step as the new objects.
  undo->undo();
  EXPECT_EQ(ProjectTest::chainNames(*movie), (std::vector<std::wstring>{L"動画ファイル", L"映像再生"}));
}

// With a single track there is nothing to choose, so the sound object is made on the next layer
// but its input hears no event.
TEST_F(EditCommandMediaTest, OneTrackNeedsNoTrackEvent) {
  ObjectPtr movie = place(0, 0, 50, L"動画ファイル");
  scene().setFocusObject(movie);
  Command::separateAudioObject();
  ASSERT_EQ(layers(), (Table{"0-50", "0-50"}));
  EXPECT_TRUE(dynamic_cast<MediaInput&>(*scene().layers[1]->objects[0]->effects[0]).events.empty());
}

TEST_F(EditCommandMediaTest, SeparateAudioWithNoFreeLayerLeftChangesNothing) {
  MediaInput::tracks = 2;
  constexpr int32_t kLast = Edit::Scene::kLayerLimit - 1;
  // One layer is left under the movie while two tracks need two. Room for all tracks must be found
  // before the edit begins, or the first sound object would be left behind alone.
  ObjectPtr movie = place(kLast - 1, 0, 50, L"動画ファイル");
  scene().setFocusObject(movie);
  const uint64_t edits = Edit::EditService::editCounter();
  Command::separateAudioObject();  // one track fits on the last layer, the other would not
  EXPECT_TRUE(scene().layerEntry(kLast).objects.empty());
  EXPECT_EQ(Edit::EditService::editCounter(), edits);
  EXPECT_EQ(ProjectTest::chainNames(*movie), (std::vector<std::wstring>{L"動画ファイル", L"映像再生"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().type, "WARN");
}

TEST_F(EditCommandMediaTest, SeparateAudioNeedsOneMovieWithSoundInUse) {
  ObjectPtr a = place(0, 0, 50, L"動画ファイル");
  ObjectPtr b = place(1, 0, 50, L"動画ファイル");
  ObjectPtr picture = placeDrawn(2, 0, 50);
  EXPECT_FALSE(Command::canSeparateAudioObject());  // no targets
  select({a, b});
  EXPECT_FALSE(Command::canSeparateAudioObject());  // two movies
  // With the selection empty the focus object becomes the target, so the checks below each see
  // exactly one object.
  scene().selection.clear();
  scene().setFocusObject(picture);
  EXPECT_FALSE(Command::canSeparateAudioObject());
  scene().setFocusObject(a);
  EXPECT_TRUE(Command::canSeparateAudioObject());
  // The static value also changes what the placed movie reports, so the same target now fails only
  // for its unused sound.
  MediaInput::soundInUse = 0;
  EXPECT_FALSE(Command::canSeparateAudioObject());
  const Table before = layers();
  // Called in spite of the refusal, the command must leave the layers alone and log nothing at
  // all.
  Command::separateAudioObject();
  EXPECT_EQ(layers(), before);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
