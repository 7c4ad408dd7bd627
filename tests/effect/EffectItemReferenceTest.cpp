/*
 * Exercises the effect items whose value refers to something outside themselves: a figure, a
 * scene, a file, a font or a colour space. The fixture fills a figure list and a fake host, hands
 * both to static install functions before a test and withdraws them afterwards, so name lookups
 * meet known tables. Most tests push a table of texts through fromString, then compare the stored
 * fields with what toString writes. Because one text may fit several kinds of source, the tables
 * fix which reading wins and what an unmatched text leaves behind. The time tests place an object
 * and a current frame in a context and check the seconds worked out from them.
 */
#include "effect/EffectItemReference.h"

#include <gtest/gtest.h>

#include <map>

#include "effect/EffectItemCheck.h"
#include "effect/ReferenceHost.h"
#include "foundation/Text.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

using Effect::ReferenceHost;

// The scenes and videos the items ask about; the rendered scene is the one given by renderedId.
// The message of the error without its place.
std::string messageOf(const std::function<void()>& call) {
  // If the text has no line break, find returns npos and substr keeps all of it, so errors without
  // a place compare just as well.
  const std::string text = EffectTest::errorOf(call);
  return text.substr(0, text.find('\n'));
}

// Answers from two maps that the tests fill directly. An id or path that is in neither gives
// false, an empty name or nullopt, which lets a test ask for missing sources without further
// setup.
class FakeReferenceHost : public ReferenceHost {
 public:
  struct SceneInfo {
    std::wstring name;
    // Holds the number of the last frame, not a count: {299, 30, 1} is a scene of 300 frames at 30
    // frames per second.
    Duration length;
  };

  bool hasScene(int32_t id) override { return scenes.count(id) != 0; }
  // The check comes first because operator[] on the map would insert an empty scene for an unknown
  // id, and hasScene would then report it as present.
  std::wstring getSceneName(int32_t id) override { return hasScene(id) ? scenes[id].name : std::wstring(); }
  std::optional<int32_t> findSceneByName(const std::wstring& name) override {
    // The map is walked in ascending id order, so of two scenes with the same name the one with
    // the lower id is found.
    for (const auto& [id, s] : scenes) {
      if (s.name == name) return id;
    }
    return std::nullopt;
  }
  std::optional<Duration> getSceneLastFrame(int32_t id) override {
    if (!hasScene(id)) return std::nullopt;
    return scenes[id].length;
  }
  // The argument is ignored: renderedId picks the entry, which is scene 0 unless a test changes
  // it.
  Duration getSceneLastFrame(const Edit::Scene&) override { return scenes[renderedId].length; }
  // Unlike a scene's length, a video's length here is a count of frames: {60, 30, 1} lasts two
  // seconds. The path must match exactly.
  std::optional<Duration> getVideoLength(const std::wstring& path) override {
    const auto it = videos.find(path);
    if (it == videos.end()) return std::nullopt;
    return it->second;
  }
  std::wstring getMediaFileFilter() override { return L"images|videos"; }

  std::map<int32_t, SceneInfo> scenes;
  std::map<std::wstring, Duration> videos;
  int32_t renderedId = 0;
};

class EffectItemReferenceTest : public testing::Test {
 protected:
  void SetUp() override {
    figures_.add(0, L"背景");
    figures_.add(1, L"円");
    figures_.add(2, L"四角形");
    // The same name also belongs to scene 2 of the host, so a test can show whether the figure or
    // the scene is taken.
    figures_.add(3, L"Scene 2");
    Effect::EffectItemFigureSelect::installFigureNames(&figures_);
    host_.scenes[0] = {L"Root", {299, 30, 1}};
    host_.scenes[2] = {L"Scene 2", {10, 30, 1}};
    // A scene name that looks like a file name, needed to show that scenes are tried before paths.
    host_.scenes[3] = {L"clip.avi", {89, 30, 1}};
    host_.scenes[4] = {L"two", {1, 30, 1}};
    host_.videos[L"/media/two-seconds.avi"] = {60, 30, 1};
    ReferenceHost::install(&host_);
  }
  void TearDown() override {
    // Both installed pointers lead into the fixture, which is destroyed after its test, so they
    // have to be withdrawn here.
    ReferenceHost::install(nullptr);
    Effect::EffectItemFigureSelect::installFigureNames(nullptr);
  }

  // The context of an object from start to end, at a frame of the rendered scene.
  Effect::EffectContext contextAt(int32_t start, int32_t end, int32_t frame) {
    // Kept in the fixture so that the object outlives this call along with the returned context.
    object_ = EffectTest::makeObject(start, end);
    Effect::EffectContext c = EffectTest::contextAt(object_, frame);
    c.scene = reinterpret_cast<Edit::Scene*>(&host_);  // only passed back to the host
    return c;
  }

  Effect::EffectItemSelect::SharedList figures_;
  FakeReferenceHost host_;
  std::shared_ptr<Effect::TimelineObject> object_;
  // Items add themselves to this list when they are constructed. Only EachItemAsksForItsControl
  // walks it; the other tests just need a list to pass in.
  Effect::EffectItemList items_;
};

TEST_F(EffectItemReferenceTest, FigureItemTextForms) {
  // A null name selects index 1, the default that the tables below start from.
  Effect::EffectItemFigureSelect plain(items_, L"図形", nullptr);
  EXPECT_EQ(plain.type, 15);
  EXPECT_EQ(plain.index, 1);
  Effect::EffectItemFigureSelect named(items_, L"図形", L"四角形", Effect::EffectItemFigureSelect::kScript);
  EXPECT_EQ(named.type, 19);
  EXPECT_EQ(named.index, 2);
  // The constructor refuses an unknown name with an exception, whereas fromString leaves the item
  // as it was.
  EXPECT_EQ(messageOf([&] { Effect::EffectItemFigureSelect(items_, L"図形", L"星"); }),
            "invalid unordered_map<K, T> key");

  struct Case {
    const char* text;
    int32_t index;
    std::wstring path;
    std::string written;
  };
  // An index of -1 means the path is in use. The rows that expect 1 show the untouched default,
  // because each row starts with a new item.
  const Case cases[] = {
      {"四角形", 2, L"", "四角形"},
      {"/figures/star.svg", -1, L"/figures/star.svg", "/figures/star.svg"},
      {"star", 1, L"", "円"},  // neither a figure nor a path: kept
      {"", 1, L"", "円"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Effect::EffectItemFigureSelect item(items_, L"図形", nullptr);
    item.fromString(c.text);
    EXPECT_EQ(item.index, c.index);
    EXPECT_EQ(item.path, c.path);
    EXPECT_EQ(item.toString(), c.written);
  }
  Effect::EffectItemFigureSelect fromPath(items_, L"図形", nullptr);
  // The same item reads a path and then a figure name, to show that the second source replaces the
  // first instead of sitting beside it.
  fromPath.fromString("/a/b.svg");
  fromPath.fromString("円");
  EXPECT_EQ(fromPath.index, 1);
  EXPECT_TRUE(fromPath.path.empty()) << "a figure name clears the path";
  // No figure has the value 9 and the path is empty, so toString has no name to write and throws.
  fromPath.index = 9;
  EXPECT_EQ(messageOf([&] { fromPath.toString(); }), "invalid map<K, T> key");
}

TEST_F(EffectItemReferenceTest, FigureItemLegacyValuesSettersCloneAndDisplayName) {
  struct Case {
    const char* value;
    int32_t index;
    std::wstring path;
  };
  // One or two digits are a figure number: "03" is 3, while "9" is not in the list and falls back
  // to 0, the smallest value. "old.svg" becomes a path although it has no folder. "123" is too
  // long for a number; its expected columns are not compared, since the loop handles that row
  // separately.
  const Case cases[] = {{"2", 2, L""}, {"9", 0, L""}, {"03", 3, L""}, {"old.svg", -1, L"old.svg"}, {"123", 1, L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Effect::EffectItemFigureSelect item(items_, L"図形", nullptr);
    // Starting from a path makes both outcomes visible: a number has to clear it, and an ignored
    // text has to leave it.
    item.path = L"/kept.svg";
    item.index = -1;
    item.fromLegacyParameter(c.value, L"図形", L"図形", false);
    if (std::string(c.value) == "123") {
      EXPECT_EQ(item.index, -1) << "a long value that is no name nor path is ignored";
      EXPECT_EQ(item.path, L"/kept.svg");
      continue;
    }
    EXPECT_EQ(item.index, c.index);
    EXPECT_EQ(item.path, c.path);
  }

  Effect::EffectItemFigureSelect item(items_, L"図形", nullptr);
  item.setFilePath(L"");
  EXPECT_EQ(item.index, 1) << "an empty path changes nothing";
  EXPECT_EQ(item.getDisplayName(), L"円");
  // Both separators occur on purpose. The display name starts after the last one of either kind;
  // cutting at slashes alone would give "sub\heart.svg".
  item.setFilePath(L"/figures/sub\\heart.svg");
  EXPECT_EQ(item.index, -1);
  EXPECT_EQ(std::wstring(item.getFilePath()), L"/figures/sub\\heart.svg");
  EXPECT_EQ(item.getDisplayName(), L"heart.svg");

  const std::unique_ptr<Effect::EffectItem> copy = item.clone();
  // The clone is a plain EffectItemComboFile and no longer a figure item, so code that holds a
  // clone must not cast it back to EffectItemFigureSelect.
  EXPECT_EQ(dynamic_cast<Effect::EffectItemFigureSelect*>(copy.get()), nullptr);
  const auto& combo = copy->to<Effect::EffectItemComboFile>();
  EXPECT_EQ(combo.type, 15);
  EXPECT_EQ(combo.list, item.list);
  EXPECT_EQ(combo.filter, item.filter);
  EXPECT_EQ(combo.path, item.path);
  // Equality holds across the two classes, because the clone carries the same index and path.
  EXPECT_TRUE(combo.equals(item));
  Effect::EffectItemFigureSelect other(items_, L"図形", nullptr);
  EXPECT_FALSE(other.equals(item));
  other.copyValue(item);
  EXPECT_TRUE(other.equals(item));
}

TEST_F(EffectItemReferenceTest, MaskItemTextForms) {
  struct Case {
    const char* text;
    int32_t figure;
    int32_t scene;
    std::wstring path;
    std::string written;
  };
  // One of the three sources is in use at a time; the others are -1 or empty. Names are tried as a
  // figure first, then as a scene, then as a path, so "Scene 2" gives figure 3 and not scene 2. A
  // text that fits none of them keeps the default figure 1.
  const Case cases[] = {
      {"四角形", 2, -1, L"", "四角形"},
      {"clip.avi", -1, 3, L"", "clip.avi"},  // a scene name, though it holds a point
      {"Scene 2", 3, -1, L"", "Scene 2"},    // a figure and a scene: the figure
      {"*work", -1, -1, L"*work", "*work"},
      {"/masks/a.png", -1, -1, L"/masks/a.png", "/masks/a.png"},
      {"plain", 1, -1, L"", "円"},
      {"", 1, -1, L"", "円"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Effect::EffectItemMaskSelect item(items_, L"マスク");
    item.fromString(c.text);
    EXPECT_EQ(item.figure, c.figure);
    EXPECT_EQ(item.scene, c.scene);
    EXPECT_EQ(item.path, c.path);
    EXPECT_EQ(item.toString(), c.written);
  }

  Effect::EffectItemMaskSelect item(items_, L"マスク");
  EXPECT_EQ(item.type, 17);
  // The path is set first so that the fallback of setScene can be seen to clear it.
  item.setFilePath(L"/x/y.png");
  item.setScene(7);
  EXPECT_EQ(item.scene, -1);
  EXPECT_EQ(item.figure, 0) << "a missing scene falls back to the first figure";
  EXPECT_TRUE(item.path.empty());
  item.setScene(2);
  EXPECT_EQ(item.scene, 2);
  EXPECT_EQ(item.figure, -1);
  EXPECT_EQ(item.getDisplayName(), L"Scene 2");
  item.setFilePath(L"/x/y.png");
  EXPECT_EQ(item.getDisplayName(), L"y.png");
  EXPECT_EQ(item.scene, -1);
  // This path is shown under a fixed label instead of its own text.
  item.setFilePath(L"*tempbuffer");
  EXPECT_EQ(item.getDisplayName(), L"仮想バッファ");
  Effect::EffectItemMaskSelect copy(items_, L"マスク");
  copy.copyValue(item);
  EXPECT_TRUE(copy.equals(item));
}

// The scene's last frame is 89, so it has 90 frames or 3 seconds. The object covers frames 30 to
// 209, which is 180 frames or 6 seconds, and frame 120 lies 90 frames or 3 seconds into it.
// Fitted, the scene runs at half speed: 3 * 3 / 6 = 1.5.
TEST_F(EffectItemReferenceTest, MaskSceneTimeFitsTheSceneToTheObject) {
  host_.scenes[5] = {L"mask", {89, 30, 1}};  // three seconds
  Effect::EffectItemCheck fit(items_, L"シーンの長さを合わせる", true);
  Effect::EffectItemMaskSelect item(items_, L"マスク");
  item.setScene(5);
  const Effect::EffectContext c = contextAt(30, 209, 120);  // six seconds long, three seconds old
  EXPECT_DOUBLE_EQ(item.getSceneTime(c), 3.0) << "no fit check";
  item.fitToObject = &fit;
  EXPECT_DOUBLE_EQ(item.getSceneTime(c), 1.5);
  // The item keeps a pointer to the check and reads its value at the call, so switching it off
  // takes effect without touching the item.
  fit.value = false;
  EXPECT_DOUBLE_EQ(item.getSceneTime(c), 3.0);
}

TEST_F(EffectItemReferenceTest, MediaItemTextFormsAndSources) {
  struct Case {
    const char* text;
    std::wstring path;
    int32_t scene;
    std::string written;
  };
  // A scene name wins over a path here. A text that is neither keeps the earlier path, which is
  // why the last two rows expect "/old.png".
  const Case cases[] = {
      {"clip.avi", L"", 3, "clip.avi"},  // the scene beats a file of that name
      {"/media/a.png", L"/media/a.png", -1, "/media/a.png"},
      {"*work", L"*work", -1, "*work"},
      {"plain", L"/old.png", -1, "/old.png"},
      {"", L"/old.png", -1, "/old.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Effect::EffectItemMediaFile item(items_, L"ファイル");
    item.setFilePath(L"/old.png");
    // Any count other than 0 would do; it shows whether reading a new source resets it.
    item.frameCount = 4;
    item.fromString(c.text);
    EXPECT_EQ(item.path, c.path);
    EXPECT_EQ(item.scene, c.scene);
    EXPECT_EQ(item.toString(), c.written);
    if (c.path != L"/old.png") {
      EXPECT_EQ(item.frameCount, 0) << "a new source forgets its frame count";
    }
  }

  Effect::EffectItemMediaFile item(items_, L"ファイル");
  EXPECT_EQ(item.type, 22);
  EXPECT_EQ(item.filter, L"images|videos");
  EXPECT_EQ(item.toString(), "");
  // A missing scene leaves no scene selected; there is no figure to fall back to as in the mask
  // item.
  item.setScene(9);
  EXPECT_EQ(item.scene, -1);
  item.setScene(0);
  EXPECT_EQ(item.toString(), "Root");
  item.setFilePath(L"");
  EXPECT_EQ(item.scene, -1) << "an empty path is stored and drops the scene";

  Effect::EffectItemMediaFile copy(items_, L"ファイル");
  item.setFilePath(L"/media/two-seconds.avi");
  item.frameCount = 60;
  copy.setFilePath(L"/media/two-seconds.avi");
  // At this point the counts are 60 and 0. The count follows from the source, so equality leaves
  // it out, but copyValue takes it along.
  EXPECT_TRUE(copy.equals(item)) << "the frame count is not compared";
  copy.copyValue(item);
  EXPECT_EQ(copy.frameCount, 60);
}

TEST_F(EffectItemReferenceTest, MediaFrameCounts) {
  struct Case {
    const char* source;
    int32_t frames;
  };
  // A video's length is taken as its count, 60. A scene gives its last frame, so one is added: 1
  // becomes 2 for "two" and 299 becomes 300 for "Root". An unknown file gives 0.
  const Case cases[] = {
      {"*work", 1}, {"/media/two-seconds.avi", 60}, {"/media/missing.avi", 0}, {"two", 2}, {"Root", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Effect::EffectItemMediaFile item(items_, L"ファイル");
    item.fromString(c.source);
    item.refreshFrameCount();
    EXPECT_EQ(item.frameCount, c.frames);
    item.frameCount = 7;
    item.refreshFrameCount();
    EXPECT_EQ(item.frameCount, 7) << "a known count stays";
  }
}

TEST_F(EffectItemReferenceTest, MediaSourceTimeLoopsOverTheSource) {
  Effect::EffectItemMediaFile movie(items_, L"ファイル");
  movie.setFilePath(L"/media/two-seconds.avi");
  movie.refreshFrameCount();
  // Frame 250 lies 150 frames after the start at 100, which is 5 seconds. The 60-frame source
  // lasts 2 seconds, so the looped time is 5 - 2 * 2 = 1.
  const Effect::EffectContext fiveSeconds = contextAt(100, 1000, 250);
  EXPECT_DOUBLE_EQ(movie.getSourceTime(fiveSeconds, true), 1.0);
  EXPECT_DOUBLE_EQ(movie.getSourceTime(fiveSeconds, false), 5.0);

  Effect::EffectItemMediaFile scene(items_, L"ファイル");
  scene.setScene(4);  // frames 0 and 1
  scene.refreshFrameCount();
  // Frame 3 of a two-frame loop is frame 1, hence 1/30 of a second. Taking the last frame number
  // as the length would lose that second frame.
  const Effect::EffectContext threeFrames = contextAt(0, 100, 3);
  EXPECT_NEAR(scene.getSourceTime(threeFrames, true), 1.0 / 30, 1e-12) << "a two-frame scene loops over both";

  Effect::EffectItemMediaFile still(items_, L"ファイル");
  still.setFilePath(L"*work");
  still.refreshFrameCount();
  EXPECT_DOUBLE_EQ(still.getSourceTime(fiveSeconds, true), 5.0) << "one frame does not loop";
}

TEST_F(EffectItemReferenceTest, YuvTextFormsBothWays) {
  const std::vector<std::wstring> names = {L"BT.601", L"BT.709", L"BT.2020"};
  // Colour space numbers are one above the position in this vector, since 0 means automatic: 2 is
  // "BT.709" at position 1.
  Effect::EffectItemYUV::installColorSpaceNames(&names);
  struct Written {
    int32_t colorSpace;
    int32_t range;
    std::string text;
  };
  // The range is written after a comma unless it is 0. An automatic colour space is written as
  // nothing, but numbers outside the list, such as 5 and -1, are written with the word for
  // automatic.
  for (const Written& c : {Written{0, 0, ""}, Written{2, 0, "BT.709"}, Written{0, 1, ",1"}, Written{5, 0, "自動"},
                           Written{-1, 1, "自動,1"}, Written{1, 1, "BT.601,1"}}) {
    Effect::EffectItemYUV item(items_, L"YUV");
    item.colorSpace = c.colorSpace;
    item.range = c.range;
    EXPECT_EQ(item.toString(), c.text) << c.colorSpace << "," << c.range;
  }
  struct Read {
    const char* text;
    int32_t colorSpace;
    int32_t range;
  };
  for (const Read& c : {Read{",1", 0, 1}, Read{"BT.709,1", 2, 1}, Read{"BT.2020", 3, 0}, Read{"自動", 0, 0},
                        Read{"BT.601,x", 1, 0}, Read{"", 0, 0}}) {
    Effect::EffectItemYUV item(items_, L"YUV");
    // Both fields start away from 0, so the rows also prove that a part which is absent or
    // unreadable is reset to 0 and not kept.
    item.colorSpace = 2;
    item.range = 1;
    item.fromString(c.text);
    EXPECT_EQ(item.colorSpace, c.colorSpace) << c.text;
    EXPECT_EQ(item.range, c.range) << c.text;
  }
  Effect::EffectItemYUV a(items_, L"YUV");
  Effect::EffectItemYUV b(items_, L"YUV");
  b.range = 1;
  EXPECT_FALSE(a.equals(b));
  a.copyValue(b);
  EXPECT_TRUE(a.equals(b));
  // The names are a local vector, so the pointer has to be withdrawn before the test returns.
  Effect::EffectItemYUV::installColorSpaceNames(nullptr);
}

TEST_F(EffectItemReferenceTest, EachItemAsksForItsControl) {
  EffectTest::RecordingControlFactory factory;
  Effect::EffectItemFigureSelect figure(items_, L"a", nullptr);
  Effect::EffectItemMaskSelect mask(items_, L"b");
  Effect::EffectItemMediaFile media(items_, L"c");
  Effect::EffectItemScene scene(items_, L"d", 0);
  Effect::EffectItemLayerRange layers(items_, L"e", 1, 1, 100);
  Effect::EffectItemYUV yuv(items_, L"f");
  for (Effect::EffectItem* item : items_) item->createControl(factory);
  // Six items are asked but five calls are recorded, in order of construction: the YUV item
  // requests no control.
  EXPECT_EQ(factory.calls, (std::vector<std::string>{"ComboFile", "MaskSelect", "MediaFile", "Scene", "LayerRange"}));
  EXPECT_EQ(scene.type, 13);
  EXPECT_EQ(layers.type, 14);
}

// The default family appears twice, at positions 1 and 3, to show which of them becomes the
// default value.
Effect::EffectItemFontSelect::FontSource firstFonts() {
  return {{L"Arial", L"Yu Gothic UI", L"Noto Sans", L"Yu Gothic UI"}, L"Yu Gothic UI"};
}
Effect::EffectItemFontSelect::FontSource laterFonts() { return {{L"Other"}, L"Other"}; }

TEST_F(EffectItemReferenceTest, FontListIsBuiltOnceFromTheFontManagersFamilies) {
  // The first getFontList call in the process builds the list for good, so this source must be
  // installed before anything else has asked for the fonts.
  Effect::EffectItemFontSelect::installFontSource(&firstFonts);
  const Effect::EffectItemSelect::SharedList& fonts = Effect::EffectItemFontSelect::getFontList();
  Effect::EffectItemFontSelect::installFontSource(&laterFonts);
  EXPECT_EQ(&Effect::EffectItemFontSelect::getFontList(), &fonts);
  EXPECT_EQ(fonts.entries().size(), 4u);
  EXPECT_EQ(fonts.getName(2), L"Noto Sans");
  EXPECT_EQ(Effect::EffectItemFontSelect::getDefaultFont(), 3) << "the last family of the default's name";

  Effect::EffectItemFontSelect plain(items_, L"フォント", nullptr);
  EXPECT_EQ(plain.type, 18);
  EXPECT_EQ(plain.value, 3);
  EXPECT_EQ(plain.list.get(), &fonts);
  Effect::EffectItemFontSelect named(items_, L"フォント", L"Noto Sans");
  EXPECT_EQ(named.value, 2);
  EXPECT_EQ(named.toString(), "Noto Sans");
  named.fromString("Arial");
  EXPECT_EQ(named.value, 0);
  named.fromString("Missing");
  EXPECT_EQ(named.value, 0);
  // "Other" is known to the second source alone; the exception confirms that its families never
  // reached the list.
  EXPECT_EQ(messageOf([&] { Effect::EffectItemFontSelect(items_, L"フォント", L"Other"); }),
            "invalid unordered_map<K, T> key");
  // A font item keeps its class when cloned, unlike the figure item.
  EXPECT_NE(dynamic_cast<Effect::EffectItemFontSelect*>(named.clone().get()), nullptr);
  EffectTest::RecordingControlFactory factory;
  named.createControl(factory);
  EXPECT_EQ(factory.calls, std::vector<std::string>{"FontSelect"});
}

}  // namespace
