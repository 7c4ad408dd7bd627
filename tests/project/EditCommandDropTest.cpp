// Dropped media files: the scene proposed for a file dropped on the scene list, the object made in
// it and its input effect given the file, and the scene settings a movie dropped elsewhere sets.
#include "project/EditCommandDrop.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "project/Object.h"
#include "tests/project/EditTestSupport.h"

namespace {

using Edit::MediaFileInfo;
namespace Command = Edit::EditCommand;

constexpr uint32_t kVideo = MediaFileInfo::HasVideo;
constexpr uint32_t kAudio = MediaFileInfo::HasAudio;

// A media input that also notes whether the scene was laid out (its object listed in order, the
// scene's extents counting it) when the file came.
class FileInput : public ProjectTest::EventRecordingEffect {
 public:
  using EventRecordingEffect::EventRecordingEffect;
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<FileInput>(spec); }
  bool onItemEvent(Effect::EffectItemEvent& event) override {
    laidOutWhenGiven = static_cast<bool>(ProjectTest::sceneIsConsistent(*event.scope->scene));
    return EventRecordingEffect::onItemEvent(event);
  }
  bool laidOutWhenGiven = false;
};

class EditCommandDropTest : public EditTest::EditFixture {
 protected:
  EditCommandDropTest() {
    for (const ProjectTest::EffectSpec& spec :
         {ProjectTest::EffectSpec{L"動画ファイル", 1, 3, 3}, ProjectTest::EffectSpec{L"図形", 1, 1, 1},
          ProjectTest::EffectSpec{L"ぼかし", 3, 1, 1}}) {
      registry.prototypes[spec.name] = std::make_shared<FileInput>(spec);
    }
    Edit::EditHooks::instance().openMediaFile = [this](const std::wstring& path) -> std::optional<MediaFileInfo> {
      opened.push_back(path);
      const auto it = media.find(path);
      if (it == media.end()) return std::nullopt;
      return it->second;
    };
    service().currentScene->audioRate = 44100;
  }

  Edit::Scene& scene() { return *service().currentScene; }
  // Width, height, rate, scale and audio rate.
  std::vector<int32_t> settingsOf(const Edit::Scene& s) {
    return {s.width, s.height, s.videoRate, s.videoScale, s.audioRate};
  }

  // What the input service opens, by path.
  std::map<std::wstring, MediaFileInfo> media;
  std::vector<std::wstring> opened;
};

struct RefusedCase {
  const wchar_t* path;
  bool withInputService;
  size_t opens;  // input-service calls
};

TEST_F(EditCommandDropTest, FilesNoMediaObjectIsMadeOfAreAnsweredWithTheNotice) {
  const RefusedCase cases[] = {
      {L"/m/readme.doc", true, 0},  // no media definition
      {L"/m/noextension", true, 0},
      {L"/m/unreadable.mp4", true, 1},  // a movie the input service cannot open
      {L"/m/clip.wav", false, 0},       // no input service at all
  };
  auto& inputService = Edit::EditHooks::instance().openMediaFile;
  const auto installed = inputService;
  for (const RefusedCase& c : cases) {
    opened.clear();
    inputService = c.withInputService ? installed : nullptr;
    EXPECT_FALSE(Command::dropFile(c.path, -1)) << System::toNarrow(c.path);
    EXPECT_EQ(notices(), std::vector<std::string>{"このファイルには対応していません"}) << System::toNarrow(c.path);
    EXPECT_EQ(opened.size(), c.opens);
  }
  EXPECT_TRUE(dialogs.sceneShown.empty());
  EXPECT_EQ(service().project.scenes.size(), 1u);
}

struct ProposalCase {
  const wchar_t* path;
  std::optional<MediaFileInfo> info;
  const wchar_t* name;
  std::vector<int32_t> settings;  // width, height, rate, scale, audio rate
  size_t opens;
};

TEST_F(EditCommandDropTest, TheSceneDialogProposesTheFilesSizeAndRates) {
  const ProposalCase cases[] = {
      // A figure is not opened: a square scene at one frame a second with the current sound rate.
      {L"/m/star.svg", std::nullopt, L"star", {256, 256, 1, 1, 44100}, 0},
      {L"/m/clip.final.mp4",
       MediaFileInfo{kVideo | kAudio, 640, 360, 30000, 1001, 48000},
       L"clip.final",
       {640, 360, 30000, 1001, 48000},
       1},
      {L"/m/silent.mp4", MediaFileInfo{kVideo, 1280, 720, 25, 1, 96000}, L"silent", {1280, 720, 25, 1, 44100}, 1},
      // Without a picture the scene is a small square; the rates stay 1/1.
      {L"/m/voice.wav", MediaFileInfo{kAudio, 1920, 1080, 60, 1, 22050}, L"voice", {32, 32, 1, 1, 22050}, 1},
      // Sizes and rates a reader left unset are not taken.
      {L"/m/odd.mp4", MediaFileInfo{kVideo | kAudio, 0, 480, 30, 0, 0}, L"odd", {32, 32, 1, 1, 44100}, 1},
  };
  scene().background = {1.0f, 1.0f, 1.0f, 1.0f};  // not handed on: the new scene is transparent
  dialogs.ok = false;
  for (const ProposalCase& c : cases) {
    opened.clear();
    dialogs.sceneShown.clear();
    if (c.info) media[c.path] = *c.info;
    EXPECT_FALSE(Command::dropFile(c.path, -1));
    ASSERT_EQ(dialogs.sceneShown.size(), 1u);
    const Edit::SceneDialogValues& shown = dialogs.sceneShown[0];
    const std::string label = System::toNarrow(c.path);
    EXPECT_EQ(shown.name, c.name) << label;
    EXPECT_EQ((std::vector<int32_t>{shown.video.width, shown.video.height, shown.video.rate, shown.video.scale,
                                    shown.audioRate}),
              c.settings)
        << label;
    EXPECT_EQ(shown.video.background, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f})) << label;
    EXPECT_EQ(opened.size(), c.opens) << label;
  }
  // Cancelled: no scene, no object, nothing to undo.
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(service().project.scenes.size(), 1u);
  EXPECT_TRUE(scene().layerEntry(0).objects.empty());
  EXPECT_TRUE(scene().undoGroups.empty());
}

TEST_F(EditCommandDropTest, TheNewSceneHoldsOneObjectWhoseInputGotTheFile) {
  Edit::EditService& s = service();
  ASSERT_TRUE(s.createSceneFromCurrent(-1));
  const int32_t later = s.currentScene->id;
  std::wstring path = L"%AppData%/media/夏の海.mp4";
  media[path] = MediaFileInfo{kVideo | kAudio, 640, 360, 30, 1, 48000};
  TestSupport::LogCapture log;

  ASSERT_TRUE(Command::dropFile(path, later));
  Edit::Scene& made = scene();
  EXPECT_NE(made.id, later);
  EXPECT_EQ(made.name, L"夏の海");
  EXPECT_EQ(settingsOf(made), (std::vector<int32_t>{640, 360, 30, 1, 48000}));
  std::vector<int32_t> order;
  for (const auto& listed : s.project.collectScenes()) order.push_back(listed->id);
  EXPECT_EQ(order, (std::vector<int32_t>{0, made.id, later}));
  EXPECT_EQ(log.texts("INFO", "Edit::EditCommand::createObject"),
            std::vector<std::string>{"create object [動画ファイル] layer=0 frame=0"});

  ASSERT_EQ(made.layerEntry(0).objects.size(), 1u);
  const std::shared_ptr<Edit::Object> object = made.layerEntry(0).objects[0];
  EXPECT_EQ(object->start, 0);
  EXPECT_EQ(made.focusObject(), object);
  auto& input = dynamic_cast<FileInput&>(*object->effects.at(0));
  EXPECT_EQ(input.name, std::wstring(L"動画ファイル"));
  ASSERT_EQ(input.events.size(), 1u);
  const ProjectTest::RecordedEvent& given = input.events[0];
  EXPECT_EQ(given.kind, Effect::ItemEventKind::FileGiven);
  EXPECT_NE(given.scope, nullptr);
  EXPECT_EQ(given.object.lock(), object);
  EXPECT_EQ(given.effect.lock(), object->effects[0]);
  EXPECT_EQ(given.filePath, path);
  EXPECT_TRUE(input.laidOutWhenGiven);
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(made));

  // Undo takes the object away again; the scene stays.
  undo->undo();
  EXPECT_TRUE(made.layerEntry(0).objects.empty());
  EXPECT_EQ(s.project.scenes.size(), 3u);
}

TEST_F(EditCommandDropTest, OnlyAnInputEffectIsGivenTheFile) {
  Command::createObject(L"ぼかし", 2, 5, Command::makeFileDropCallback(L"/m/clip.mp4"));
  const auto& listed = scene().layerEntry(2).objects;
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(dynamic_cast<FileInput&>(*listed[0]->effects.at(0)).events.empty());
}

struct SceneSettingCase {
  const wchar_t* path;
  std::optional<MediaFileInfo> info;
  bool changes;
  std::vector<int32_t> after;  // width, height, rate, scale, audio rate
};

TEST_F(EditCommandDropTest, AMovieGivesTheCurrentSceneItsSizeAndRatesWithoutUndo) {
  const std::vector<int32_t> before{1920, 1080, 30, 1, 44100};
  const SceneSettingCase cases[] = {
      {L"/m/clip.mp4",
       MediaFileInfo{kVideo | kAudio, 640, 360, 30000, 1001, 48000},
       true,
       {640, 360, 30000, 1001, 48000}},
      {L"/m/mute.mp4", MediaFileInfo{kVideo, 720, 480, 24, 1, 8000}, true, {720, 480, 24, 1, 44100}},
      {L"/m/unreadable.mp4", std::nullopt, false, before},
      // Only movies: a sound file or a figure leaves the scene alone even when it opens.
      {L"/m/voice.wav", MediaFileInfo{kAudio, 0, 0, 0, 0, 22050}, false, before},
      {L"/m/star.svg", MediaFileInfo{kVideo, 100, 100, 1, 1, 0}, false, before},
  };
  Edit::EditService& s = service();
  ASSERT_TRUE(s.createSceneFromCurrent(-1));
  const int32_t shown = s.project.displaySceneId;
  ASSERT_NE(shown, 0);
  struct Listener : Event::EventInstance {
  } listener;
  std::vector<int32_t> told;
  events->sceneListeners.add(&listener, [&](int32_t id) { told.push_back(id); });
  for (const SceneSettingCase& c : cases) {
    Edit::Scene& current = scene();
    current.width = 1920;
    current.height = 1080;
    current.videoRate = 30;
    current.videoScale = 1;
    current.audioRate = 44100;
    current.background = {0.5f, 0.0f, 0.0f, 1.0f};
    if (c.info) media[c.path] = *c.info;
    told.clear();
    TestSupport::LogCapture log;
    s.updateSceneSetting(c.path);
    const std::string label = System::toNarrow(c.path);
    EXPECT_EQ(settingsOf(current), c.after) << label;
    EXPECT_EQ(current.background, (std::array<float, 4>{0.5f, 0.0f, 0.0f, 1.0f})) << label;
    EXPECT_EQ(told, c.changes ? std::vector<int32_t>{shown} : std::vector<int32_t>{}) << label;
    EXPECT_EQ(log.texts("INFO", "Edit::EditService::updateSceneSetting"),
              c.changes ? std::vector<std::string>{"update scnene setting"} : std::vector<std::string>{})
        << label;
    EXPECT_TRUE(current.undoGroups.empty()) << label;
  }
}

struct AdjustCase {
  bool setting;
  size_t files;
  int32_t objectLayer;  // -1: the scene is empty
  int32_t objectEnd;
  bool adjusts;
};

TEST_F(EditCommandDropTest, OnlyOneFileOnAnEmptySceneAdjustsIt) {
  const AdjustCase cases[] = {
      {true, 1, -1, 0, true},  {false, 1, -1, 0, false}, {true, 2, -1, 0, false},
      {true, 0, -1, 0, false}, {true, 1, 0, 0, false},  // a one-frame object on layer 0
      {true, 1, 1, 0, false},                           // on layer 1
  };
  Edit::EditService& s = service();
  for (const AdjustCase& c : cases) {
    scene().clear();
    if (c.objectLayer >= 0) scene().createObject(L"図形", c.objectLayer, 0, c.objectEnd);
    scene().relayoutObjects();
    s.AdjustSceneByDropFile = c.setting ? 1 : 0;
    EXPECT_EQ(s.shouldAdjustSceneByDropFile(c.files), c.adjusts)
        << c.setting << " " << c.files << " " << c.objectLayer << " " << c.objectEnd;
  }
}

}  // namespace
