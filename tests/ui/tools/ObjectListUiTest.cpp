// The object list in a real main window under Xvfb: which objects it lists, the pictures and names
// of its rows, the click that focuses and selects, and the switches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "platform/window/SyntheticInput.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/tools/ToolListTestSupport.h"
#include "ui/tools/ObjectListComponent.h"

namespace {

namespace Input = Platform::SyntheticInput;
using Bitmap = Window::StyleBitmapList;
using Component::ObjectButtonControl;
using Component::ObjectListComponent;
using ProjectTest::EffectSpec;

using namespace ToolListTest;

// Puts objects with chosen effect chains into the current scene and checks what the object list
// makes of them. Two tests ask the filter, icon and name functions directly, without showing the
// list. The others call show() first, since a hidden list builds no rows, then move the cursor or
// send pointer and key input. They read the result back from the rows, the painted pixels and the
// scene's focus, selection and undo groups. The fixture holds the scene and the list for a test,
// and both depend on services that must be started before them and stopped after them.
constexpr uint32_t kKeyControl = 0xffe3;

// Kinds: 1 input, 2 output, 3 filter, 4 control; media: 1 video, 2 audio, 3 both, 4 camera and light.
const EffectSpec kMovie{L"動画ファイル", 1, 3, 3}, kSound{L"音声ファイル", 1, 2, 2}, kFigure{L"図形", 1, 1, 1},
    kText{L"テキスト", 1, 1, 1}, kSceneClip{L"シーン", 1, 1, 1}, kCamera{L"カメラ制御", 4, 4, 4},
    kGroup{L"グループ制御", 4, 1, 1}, kGroupSound{L"グループ制御(音声)", 4, 2, 2}, kTime{L"時間制御", 4, 1, 1},
    kBlur{L"ぼかし", 3, 1, 1}, kVolume{L"音量", 3, 2, 2}, kFilterObject{L"フィルタオブジェクト", 3, 1, 1},
    kOutput{L"標準描画", 2, 1, 1};

class ObjectListTest : public ToolListFixture {
 protected:
  // The services come first because the scene is read from the edit service; the list is built
  // last, so that TearDown can unwind in the reverse order.
  void SetUp() override {
    setUpServices("Window.object.list");
    scene = (*edit)->currentScene;
    list.emplace();
  }
  // Ctrl is released first: a failed ASSERT leaves the test body early, possibly with the key
  // still down, and later tests would inherit it. The list and the scene are let go before their
  // services stop.
  void TearDown() override {
    Input::key(kKeyControl, false);
    list.reset();
    scene.reset();
    tearDownServices();
  }

  ObjectListComponent& objects() { return **list; }
  // This name hides the base class's show(), so the call has to be qualified.
  void show() { ToolListFixture::show(objects()); }
  // An object of the effects on the layer, over the frames.
  std::shared_ptr<Edit::Object> place(int32_t layer, int32_t start, int32_t end, std::vector<EffectSpec> chain) {
    std::shared_ptr<Edit::Object> object = scene->cloneObject(layer, start, end);
    // Chain order becomes effect order, so the first spec is effects[0], the one that filters and
    // switches go by. Each spec gets its own effect, so the two blurs of one chain carry separate
    // flags.
    for (const EffectSpec& spec : chain) object->effects.push_back(std::make_shared<ProjectTest::TestEffect>(spec));
    scene->relayoutObjects();
    return object;
  }
  // The listed objects (compared as pointers, so that a failure prints addresses).
  std::vector<const Edit::Object*> listed() {
    std::vector<const Edit::Object*> shown;
    // row(i) is null past the last row, which ends the walk. The raw pointers own nothing and
    // serve only for comparing.
    for (size_t i = 0; objects().row(i); ++i) shown.push_back(objects().row(i)->object.get());
    return shown;
  }
  static std::vector<const Edit::Object*> these(std::initializer_list<std::shared_ptr<Edit::Object>> list) {
    std::vector<const Edit::Object*> raw;
    for (const auto& o : list) raw.push_back(o.get());
    return raw;
  }
  // Takes scene->selection.objects, while braced calls such as these({a, b}) pick the overload
  // above. Order counts in the comparison.
  static std::vector<const Edit::Object*> these(const std::vector<std::shared_ptr<Edit::Object>>& list) {
    std::vector<const Edit::Object*> raw;
    for (const auto& o : list) raw.push_back(o.get());
    return raw;
  }
  // Control rectangles are in the window's client coordinates, but the synthetic pointer needs
  // screen coordinates. Negative offsets are allowed and reach outside the control.
  Platform::Point screenOf(const Window::WindowControl& c, int32_t dx, int32_t dy) {
    return Platform::clientToScreen(window, {c.controlRect.left + dx, c.controlRect.top + dy});
  }
  // The pointer is moved before the press so that the press lands on p. Settling between press and
  // release lets a press take effect on its own.
  void clickAt(Platform::Point p) {
    moveTo(p);
    Input::button(1, true);
    settle();
    Input::button(1, false);
    settle();
  }
  // A point of a row's band clear of its picture, name and switches.
  Platform::Point bandOf(size_t row) {
    const Window::WindowControl& r = *objects().row(row);
    // Measured from the right edge: with a row 200 wide and an item height of 20, x is 200 - 40 -
    // 3 = 157, just left of the strip kept for the switches.
    return screenOf(r, r.controlRect.width - 2 * Setting::Style::ListItemHeight - 3, 2);
  }
  // The point is passed as a callable, so it is worked out from the row's rectangle at the time of
  // asking. The row must exist, because bandOf dereferences it.
  bool rowShows(size_t row, uint32_t rgb) {
    return shows([&] { return bandOf(row); }, rgb);
  }

  std::shared_ptr<Edit::Scene> scene;
  // Optional, so that the list can be built after the services and destroyed before them, not with
  // the fixture's own lifetime.
  std::optional<System::Singleton<ObjectListComponent>> list;
};

TEST_F(ObjectListTest, TheFiltersListObjectsByTheKindAndMediaOfTheirFirstEffect) {
  struct Case {
    EffectSpec first;
    // Media, filter, control, video, audio settings that list it.
    std::vector<int32_t> listedWith;
  };
  // Each object is tried with every setting switched off in turn: it stays listed exactly while
  // the settings it needs are on.
  const Case cases[] = {
      {kMovie, {1, 0, 0, 1, 0}},                              // video and audio counts as video
      {kFigure, {1, 0, 0, 1, 0}}, {kSound, {1, 0, 0, 0, 1}},  // audio needs the audio setting and the media setting
      {kBlur, {0, 1, 0, 1, 0}},   {kVolume, {0, 1, 0, 0, 1}},
      {kCamera, {0, 0, 1, 0, 1}},                 // camera and light count as "anything else"
      {kGroup, {0, 0, 1, 1, 0}},  {kOutput, {}},  // never listed
  };
  ObjectListComponent& w = objects();
  // The order must match the columns of listedWith, since one index s is used for both.
  int32_t ObjectListComponent::*const settingOf[] = {
      &ObjectListComponent::DisplayMediaObject, &ObjectListComponent::DisplayFilterObject,
      &ObjectListComponent::DisplayControlObject, &ObjectListComponent::DisplayVideoObject,
      &ObjectListComponent::DisplayAudioObject};
  for (const Case& c : cases) {
    SCOPED_TRACE(System::toNarrow(c.first.name));
    // The output effect placed second must not matter: the same object is listed or not by its
    // first effect alone.
    const std::shared_ptr<Edit::Object> object = place(0, 0, 9, {c.first, kOutput});
    EXPECT_EQ(w.passesFilters(*object), !c.listedWith.empty()) << "all settings on";
    for (size_t s = 0; s < 5 && !c.listedWith.empty(); ++s) {
      w.*settingOf[s] = 0;
      // For the movie {1, 0, 0, 1, 0}, switching off s = 0 (media) must hide it, while s = 1
      // (filter) has a 0 in the table and must leave it listed.
      EXPECT_EQ(w.passesFilters(*object), c.listedWith[s] == 0) << "setting " << s << " off";
      // Back on before the next pass, so that only one setting is off at a time.
      w.*settingOf[s] = 1;
    }
    // Frees layer 0, frames 0 to 9, for the next case.
    scene->detachObject(*object);
    scene->relayoutObjects();
  }
}

TEST_F(ObjectListTest, RowsShowTheTypePictureAndTheName) {
  struct IconCase {
    EffectSpec first;
    bool clipping;
    Bitmap::Index icon;
  };
  // The figure appears twice on purpose: with clipping it gets the scissors, without it the
  // picture, so clipping wins over the effect's type.
  const IconCase icons[] = {
      {kFigure, true, Bitmap::ScissorsWhite},   {kMovie, false, Bitmap::FilmStrip},
      {kSceneClip, false, Bitmap::FilmStrip},   {kText, false, Bitmap::LetterT},
      {kSound, false, Bitmap::Speaker},         {kFigure, false, Bitmap::Picture},
      {kCamera, false, Bitmap::CameraWhite},    {kGroup, false, Bitmap::ChainWhite},
      {kGroupSound, false, Bitmap::ChainWhite}, {kTime, false, Bitmap::Gear},
      {kBlur, false, Bitmap::Sparkles},         {kVolume, false, Bitmap::Gear},
  };
  for (const IconCase& c : icons) {
    Edit::Object object;
    object.clipping = c.clipping;
    object.effects.push_back(std::make_shared<ProjectTest::TestEffect>(c.first));
    EXPECT_EQ(ObjectButtonControl::iconFor(object), c.icon) << System::toNarrow(c.first.name) << " " << c.clipping;
  }

  struct NameCase {
    const wchar_t* own;
    std::vector<EffectSpec> chain;
    const wchar_t* shown;
  };
  // An object's own name wins; an empty one falls back to the name of an effect in its chain.
  const NameCase names[] = {
      {L"海", {kMovie, kOutput}, L"海"},
      {L"", {kMovie, kOutput}, L"動画ファイル"},
      {L"", {kFilterObject, kBlur}, L"ぼかし"},  // the container names its first filter
      {L"", {kFilterObject}, L"フィルタオブジェクト"},
      {L"", {kBlur}, L"ぼかし"},
  };
  for (const NameCase& c : names) {
    Edit::Object object;
    object.name = c.own;
    for (const EffectSpec& spec : c.chain) object.effects.push_back(std::make_shared<ProjectTest::TestEffect>(spec));
    EXPECT_EQ(ObjectButtonControl::nameOf(object), c.shown);
  }
}

TEST_F(ObjectListTest, TheRowsFollowTheCursorAndLiveWhileTheirNumberStays) {
  // At frame 49 the movie, the sound and the blur overlap. The blur and the figure share layer 5
  // and leave frames 50 to 59 empty between them.
  const auto movie = place(0, 0, 99, {kMovie, kOutput});
  const auto sound = place(2, 49, 149, {kSound});
  const auto blur = place(5, 0, 49, {kBlur});
  const auto later = place(5, 60, 99, {kFigure, kOutput});
  EXPECT_TRUE(listed().empty()) << "hidden: nothing is built";
  show();
  EXPECT_EQ(listed(), these({movie, blur})) << "frame 0";
  (*edit)->setCursorFrame(49);
  EXPECT_EQ(listed(), these({movie, sound, blur})) << "the first and the last frame of an object count";
  ASSERT_NE(objects().row(1), nullptr);
  EXPECT_FALSE(objects().row(1)->lockSwitch.visible) << "sound has no lock";
  EXPECT_TRUE(objects().row(0)->lockSwitch.visible);
  EXPECT_EQ(objects().row(1)->controlRect.top - objects().row(0)->controlRect.top, Setting::Style::ListItemHeight + 2);

  // In the gap before the figure: one row fewer. Back at frame 49 and on to the figure: the rows
  // stay and are re-bound.
  (*edit)->setCursorFrame(55);
  EXPECT_EQ(listed(), these({movie, sound})) << "the gap on layer 5 lists nothing there";
  (*edit)->setCursorFrame(49);
  ASSERT_EQ(listed(), these({movie, sound, blur}));
  // Kept only to compare identity: frames 49 and 60 both list three objects, so the third row must
  // be the same control.
  const ObjectButtonControl* third = objects().row(2);
  (*edit)->setCursorFrame(60);
  ASSERT_EQ(listed(), these({movie, sound, later}));
  EXPECT_EQ(objects().row(2), third) << "the same row shows the other object";
  // The picture proves the re-binding: the unchanged row must change from the blur's sparkles to
  // the figure's picture.
  EXPECT_EQ(objects().row(2)->icon, Bitmap::Picture);
  (*edit)->setCursorFrame(49);
  EXPECT_EQ(objects().row(2), third);
  EXPECT_EQ(objects().row(2)->icon, Bitmap::Sparkles);
  EXPECT_EQ(objects().row(2)->visibleSwitch.toolTipText, L"フィルタ効果の有効・無効");
  EXPECT_EQ(objects().row(0)->visibleSwitch.toolTipText, L"オブジェクトの表示・非表示");

  // The switches follow the first effect.
  movie->effects[0]->disabled = true;
  // The flags are written straight into the effect, past any edit command, so the object event has
  // to be fired for the row to pick them up.
  movie->effects[0]->locked = true;
  (*events)->objectListeners.fire(movie);
  // The visibility switch is the inverse of the flag: disabled = true shows as unchecked, while
  // locked = true shows as checked.
  EXPECT_FALSE(objects().row(0)->visibleSwitch.checked);
  EXPECT_TRUE(objects().row(0)->lockSwitch.checked);

  // Only media objects: the blur goes; then no audio: the sound goes too.
  objects().DisplayFilterObject = 0;
  // The setting is a plain integer field, so writing it does not notify the list; refresh()
  // applies it.
  objects().refresh();
  EXPECT_EQ(listed(), these({movie, sound}));
  objects().DisplayAudioObject = 0;
  objects().refresh();
  // The movie has sound too, but it counts as video and so survives the audio setting being off.
  EXPECT_EQ(listed(), these({movie}));
  (*edit)->setCursorFrame(200);
  EXPECT_TRUE(listed().empty()) << "no object at the cursor";
}

TEST_F(ObjectListTest, AClickFocusesTheObjectAndCtrlClickTakesItFromTheSelection) {
  ASSERT_TRUE(Input::available());
  const auto a = place(0, 0, 99, {kFigure, kOutput});
  const auto b = place(1, 0, 99, {kFigure, kOutput});
  show();
  ASSERT_EQ(listed(), these({a, b}));
  EXPECT_TRUE(rowShows(0, kBody));
  clickAt(bandOf(1));
  EXPECT_EQ(scene->focusObject(), b);
  EXPECT_TRUE(scene->selection.objects.empty()) << "without Ctrl the selection ends with the press";
  EXPECT_TRUE(rowShows(1, kSelect)) << "the focus object is highlighted";
  EXPECT_TRUE(rowShows(0, kBody));

  // With Ctrl: the focus object joins the selection with the clicked one; the focus stays.
  Input::key(kKeyControl, true);
  settle();
  clickAt(bandOf(0));
  // Order matters: b, which already had the focus, comes first and the clicked a second.
  EXPECT_EQ(these(scene->selection.objects), these({b, a}));
  EXPECT_EQ(scene->focusObject(), b);
  EXPECT_TRUE(rowShows(0, kSelect));
  // A Ctrl click on a selected row deselects it without touching the focus.
  clickAt(bandOf(1));
  EXPECT_EQ(these(scene->selection.objects), these({a}));
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(scene->focusObject(), b);
  // The last click left the pointer on row 1, so it is moved off the rows before that row's
  // resting colour is read.
  const Platform::Point away = screenOf(*objects().row(0), 2, -4);  // the title, above the rows
  Input::movePointer(away.x, away.y);
  EXPECT_TRUE(rowShows(1, kBody)) << "with a selection, only selected rows are highlighted";
  Input::key(kKeyControl, false);
  settle();
  EXPECT_TRUE(scene->selection.objects.empty()) << "releasing Ctrl ends the selection";
}

TEST_F(ObjectListTest, TheVisibilitySwitchSwitchesTheFirstEffectOrAFiltersWholeChainWithOneUndo) {
  ASSERT_TRUE(Input::available());
  const auto media = place(0, 0, 99, {kFigure, kBlur, kOutput});
  const auto filter = place(1, 0, 99, {kBlur, kBlur});
  show();
  ASSERT_EQ(listed(), these({media, filter}));
  objects().paint();
  settle();
  TestSupport::LogCapture log;
  // The reference stays usable across the clicks because the number of rows stays at two, which
  // keeps the row controls alive.
  const Control::CheckButtonControl& mediaSwitch = objects().row(0)->visibleSwitch;
  ASSERT_TRUE(mediaSwitch.checked);
  clickAt(screenOf(mediaSwitch, mediaSwitch.controlRect.width / 2, mediaSwitch.controlRect.height / 2));
  EXPECT_EQ(log.texts("INFO", "Edit::EditCommand::setEnableObject"),
            std::vector<std::string>{"set enable effect num=1 enable=0"});
  EXPECT_TRUE(media->effects[0]->disabled);
  EXPECT_FALSE(media->effects[1]->disabled) << "a media object switches its first effect only";
  EXPECT_FALSE(objects().row(0)->visibleSwitch.checked);
  EXPECT_EQ(scene->focusObject(), nullptr) << "the switch is not a click on the row";

  const Control::CheckButtonControl& filterSwitch = objects().row(1)->visibleSwitch;
  clickAt(screenOf(filterSwitch, filterSwitch.controlRect.width / 2, filterSwitch.controlRect.height / 2));
  EXPECT_TRUE(filter->effects[0]->disabled && filter->effects[1]->disabled) << "a filter object's whole chain";
  // Two clicks made two groups, although the second changed two effects. The undo below must
  // therefore bring back both blurs at once and leave the media object's figure disabled.
  ASSERT_EQ(scene->undoGroups.size(), 2u);
  (*undo)->undo();
  EXPECT_FALSE(filter->effects[0]->disabled || filter->effects[1]->disabled);
  EXPECT_TRUE(objects().row(1)->visibleSwitch.checked);
  EXPECT_TRUE(media->effects[0]->disabled) << "one step per switch";

  // The lock switch locks every effect of the object.
  const Control::CheckButtonControl& lock = objects().row(0)->lockSwitch;
  clickAt(screenOf(lock, lock.controlRect.width / 2, lock.controlRect.height / 2));
  EXPECT_TRUE(media->effects[0]->locked && media->effects[1]->locked && media->effects[2]->locked);
  // The count is 1 although three effects were locked, so it does not count effects.
  EXPECT_EQ(log.texts("INFO", "Edit::EditCommand::setLockObject"),
            std::vector<std::string>{"set lock effect num=1 lock=1"});
}

}  // namespace
