// The scene preview docked in the real main window over the real render service on the Vulkan
// device. Scene 1 (the edited scene, blue) is shown in scene 2 (red) by a scene object over
// [100, 399]. The window is shown through the window service, follows the timeline through that
// object, switches scenes from its scene menu, keeps its scene through a save and a reload, plays
// and pauses on a click and scrubs on a drag under XTest, and asks for nothing while it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "effects/objects/SceneLoad.h"
#include "foundation/HandOffQueue.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderService.h"
#include "tests/app/FakeServices.h"
#include "tests/app/ProgramWindowsScript.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/preview/SceneNavigateControl.h"
#include "ui/preview/ScenePreviewComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;
namespace fs = std::filesystem;
using Render::RenderTaskType;

constexpr int32_t kEdited = 1, kShown = 2;
constexpr uint32_t kDownKeysym = 0xff54, kReturnKeysym = 0xff0d;

struct Rgb {
  int r, g, b;
};

bool screenShows(int32_t x, int32_t y, Rgb c) {
  std::vector<uint8_t> rgb;
  if (!Input::captureScreen({x, y, x + 1, y + 1}, rgb)) return false;
  return std::abs(rgb[0] - c.r) <= 2 && std::abs(rgb[1] - c.g) <= 2 && std::abs(rgb[2] - c.b) <= 2;
}

// What the render threads reported for the scene preview's still frames.
struct RenderLog : Event::EventInstance {
  RenderLog() {
    eventService->videoRenderedListeners.add(this, [this](RenderTaskType type, int32_t frame) {
      if (type == RenderTaskType::ScenePreview) video.push_back(frame);
    });
    eventService->audioRenderedListeners.add(this, [this](RenderTaskType type, int32_t frame) {
      if (type == RenderTaskType::ScenePreview) audio.push_back(frame);
    });
  }
  std::vector<int32_t> video, audio;
};

class ScenePreviewScript {
 public:
  void run() {
    windows = &Window::WindowService::get();
    edit = &Edit::EditService::get();
    render = &System::Singleton<Render::RenderService>::get();
    preview = Component::ScenePreviewComponent::instance();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible()) << "hidden until the user shows it";
    EXPECT_EQ(Component::ScenePreviewComponent::renderedScene(), std::nullopt);
    Platform::moveWindow(windows->mainWindow(), 0, 0, 1280, 900);
    Platform::showWindow(windows->mainWindow(), Platform::ShowCommand::Show);
    Platform::setForegroundWindow(windows->mainWindow());
    buildScenes();
    windows->switchClientVisible(preview);
    ASSERT_TRUE(preview->isVisible());
    ASSERT_TRUE(LoopTest::geometryHolds(*windows, windows->mainWindow(), 1280)) << "the main window did not settle";
    ASSERT_TRUE(runUntil([&] {
      return preview->picture().video.controlRect.width > 400 && preview->picture().video.controlRect.height > 100;
    }));
    EXPECT_EQ(Component::ScenePreviewComponent::renderedScene(), std::optional<int32_t>{0});
    followTheTimeline();
    switchScenesFromTheMenu();
    useTheStrip();
    ignoreRequestsWhilePlaying();
    keepStillFramesSilent();
    clickAndDrag();
    saveAndReload();
    fallBackWhenTheSceneGoes();
  }

 private:
  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(*windows, done); }

  // Waits until what the render threads hold now has been reported.
  void flushRenders() {
    const int32_t sceneId = edit->currentScene->id;
    render->videoWorker.requestRenderingFrame(
        RenderTaskType::OneOff, sceneId, 0, [](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
          Event::HandOffQueue::instance().post(Event::EventCommandType::SceneVideoRendered, -1);
        });
    render->audioWorker.requestRenderingAudio(RenderTaskType::OneOff, sceneId, 0, [](int32_t, Media::AudioBuffer&) {
      Event::HandOffQueue::instance().post(Event::EventCommandType::SceneAudioRendered, -1);
    });
    EXPECT_TRUE(runUntil(
        [&] { return !log.video.empty() && log.video.back() == -1 && !log.audio.empty() && log.audio.back() == -1; }));
    std::erase(log.video, -1);
    std::erase(log.audio, -1);
  }

  std::shared_ptr<Edit::Object> addSceneClip(Edit::Scene& scene, int32_t start, int32_t end) {
    std::shared_ptr<Edit::Object> object = scene.createObject(L"シーン", 0, start, end);
    auto* clip = dynamic_cast<Effect::SceneLoad*>(object->effects[0].get());
    EXPECT_NE(clip, nullptr);
    if (!clip) return object;
    clip->scene.value = kEdited;
    clip->position.setValue(0, 0);
    clip->position.setValue(5, 1);
    return object;
  }

  // Scene 1, blue, 300 frames long, becomes the edited scene; scene 2, red, shows it from 100 on.
  void buildScenes() {
    Edit::UpdateSection scope = edit->beginEdit();
    scope.relayout = true;
    scope.notifySceneChanged = true;
    scope.value = kEdited;
    Edit::Scene& edited = *edit->project.findOrCreateScene(kEdited);
    edited.name = L"blue scene";
    edited.width = 640;
    edited.height = 360;
    edited.background = {0, 0, 1, 1};
    edited.createObject(L"図形", 0, 0, 299);
    edited.layers[0]->layer->hide = true;
    edited.relayoutObjects();
    Edit::Scene& shown = *edit->project.findOrCreateScene(kShown);
    shown.name = L"red scene";
    shown.width = 1920;
    shown.height = 1080;
    shown.background = {1, 0, 0, 1};
    addSceneClip(shown, 100, 399);
    shown.relayoutObjects();
    edit->selectScene(kEdited, true);
  }

  // The picture's image rectangle on the screen.
  Platform::Rect imageOnScreen() {
    const Component::PreviewVideoControl& video = preview->picture().video;
    const Platform::Point corner =
        Platform::clientToScreen(windows->mainWindow(), {video.controlRect.left, video.controlRect.top});
    return {corner.x + static_cast<int32_t>(video.imageRect[0]), corner.y + static_cast<int32_t>(video.imageRect[1]),
            corner.x + static_cast<int32_t>(video.imageRect[2]), corner.y + static_cast<int32_t>(video.imageRect[3])};
  }
  bool pictureCornerShows(Rgb c) {
    const Platform::Rect r = imageOnScreen();
    return r.width() > 10 && screenShows(r.left + 3, r.top + 3, c);
  }

  // The edited scene's cursor moves the preview while it shows that scene; in scene 1 it jumps to
  // where the scene object shows the cursor frame, once the option that follows it is on.
  void followTheTimeline() {
    ASSERT_EQ(edit->currentScene, edit->findScene(kEdited));
    preview->setScene(kEdited);
    preview->changeScene();
    edit->setCursorFrame(40);
    EXPECT_EQ(preview->shownScene()->previewFrame, 40);
    EXPECT_TRUE(runUntil([&] { return pictureCornerShows({0, 0, 255}); })) << "the edited scene is blue";

    preview->LinkSceneFrame = 0;
    preview->setScene(kShown);
    preview->changeScene();
    EXPECT_EQ(edit->project.previewSceneId, kShown);
    EXPECT_TRUE(preview->linkedObjects().empty());
    EXPECT_TRUE(runUntil([&] { return pictureCornerShows({255, 0, 0}); })) << "the other scene is red";

    // Switched on from the menu: the object that is there already is followed at once.
    {
      Window::PopupMenu menu;
      preview->buildContextMenu(menu);
      std::wstring text;
      ASSERT_TRUE(Platform::getMenuItemTextByPosition(menu.menu(), 1, text));
      EXPECT_EQ(text, L"参照シーンのフレーム移動に連動");
      menu.runCommand(Window::PopupMenu::kFirstCommandId + 1);
    }
    EXPECT_EQ(preview->LinkSceneFrame, 1);
    ASSERT_EQ(preview->linkedObjects().size(), 1u);
    edit->setCursorFrame(60);
    EXPECT_EQ(preview->shownScene()->previewFrame, 160) << "2.0 s into the object starting at 100";

    // A scene object added later is followed too.
    {
      Edit::UpdateSection scope = edit->beginEdit();
      scope.notifyObjectChanged = true;
      Edit::Scene& other = *edit->findScene(kShown);
      addSceneClip(other, 500, 799);
      other.relayoutObjects();
    }
    EXPECT_EQ(preview->linkedObjects().size(), 2u);
    preview->requestPreviewFrame(600);
    edit->setCursorFrame(61);
    EXPECT_EQ(preview->shownScene()->previewFrame, 561) << "the nearer of the two objects";
    edit->setCursorFrame(200);
    EXPECT_EQ(preview->shownScene()->previewFrame, 561) << "no object shows 6.7 s: the preview stays";
  }

  // The scene menu lists the scenes by id with the shown one marked. Its first item shows scene 0;
  // then, opened by a click on the caption, the keyboard picks the blue scene.
  void switchScenesFromTheMenu() {
    {
      Window::PopupMenu menu;
      preview->buildSceneMenu(menu);
      ASSERT_EQ(Platform::getMenuItemCount(menu.menu()), 3);
      std::vector<std::wstring> texts(3);
      for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(Platform::getMenuItemTextByPosition(menu.menu(), i, texts[i]));
      EXPECT_EQ(texts, (std::vector<std::wstring>{edit->findScene(0)->name, L"blue scene", L"red scene"}))
          << "ordered by scene id";
      EXPECT_EQ(Platform::getMenuItemStateByPosition(menu.menu(), 2), Platform::MenuChecked | Platform::MenuRadio)
          << "the shown scene carries the bullet";
      EXPECT_EQ(Platform::getMenuItemStateByPosition(menu.menu(), 1) & Platform::MenuChecked, 0);
      menu.runCommand(Window::PopupMenu::kFirstCommandId);
    }
    EXPECT_EQ(preview->shownScene()->id, 0);
    EXPECT_EQ(edit->project.previewSceneId, 0);

    const Window::MouseRect& r = preview->caption().controlRect;
    const Platform::Point p =
        Platform::clientToScreen(windows->mainWindow(), {r.left + r.width / 3, r.top + r.height / 2});
    Input::movePointer(p.x, p.y);
    runUntil([] { return true; });
    Input::button(1, true);
    Input::button(1, false);
    bool typed = false;
    // Runs inside the menu's own loop while it is open.
    EXPECT_TRUE(runUntil([&] {
      if (Window::popupMenuOpen) {
        if (!typed) {
          for (int i = 0; i < 2; ++i) {
            Input::key(kDownKeysym, true);
            Input::key(kDownKeysym, false);
          }
          Input::key(kReturnKeysym, true);
          Input::key(kReturnKeysym, false);
          typed = true;
        }
        return false;
      }
      return typed && preview->shownScene()->id == kEdited;
    })) << "typed: "
        << typed;
    EXPECT_EQ(edit->project.previewSceneId, kEdited);
    EXPECT_TRUE(runUntil([&] { return pictureCornerShows({0, 0, 255}); }));
  }

  void clickOn(const Window::WindowControl& control) {
    const Window::MouseRect& r = control.controlRect;
    const Platform::Point p =
        Platform::clientToScreen(windows->mainWindow(), {r.left + r.width / 2, r.top + r.height / 2});
    Input::movePointer(p.x, p.y);
    runUntil([] { return true; });
    Input::button(1, true);
    Input::button(1, false);
    runUntil([] { return true; });
  }

  // The strip under the picture: its children where the geometry puts them, the step buttons at
  // the scene's ends, the counter and the track bar following the frame, the context menu's greys,
  // and its play and stop buttons.
  void useTheStrip() {
    Component::SceneNavigateControl& s = preview->strip();
    const int32_t h = s.stripHeight();
    const Window::MouseRect& group = s.buttonGroup.controlRect;
    const Window::MouseRect& side = s.sideGroup.controlRect;
    EXPECT_EQ(group.width, 4 * h - 30);
    EXPECT_EQ(s.trackBar.controlRect.left + s.trackBar.controlRect.width + 6, group.left);
    EXPECT_EQ(side.left, group.left + group.width + 6);
    EXPECT_EQ(side.left + side.width, s.controlRect.left + s.controlRect.width - 6);
    const Window::WindowControl* buttons[] = {&s.playButton, &s.stopButton, &s.previousFrameButton, &s.nextFrameButton};
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(buttons[k]->controlRect.left, group.left + k * (h - 6)) << k;
      EXPECT_EQ(buttons[k]->controlRect.width, h - 12) << k;
    }
    const Window::WindowControl* sideButtons[] = {&s.volumeButton, &s.zoomButton, &s.sceneButton};
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(sideButtons[k]->controlRect.left, side.left + k * (h - 14)) << k;
      EXPECT_EQ(sideButtons[k]->controlRect.width, h - 20) << k;
    }
    EXPECT_EQ(s.sceneButton.toolTipText, L"シーンを選択");

    const Edit::Scene& scene = *preview->shownScene();
    ASSERT_EQ(scene.lastFrame, 299);
    struct Case {
      int32_t asked, shown;
      bool previous, next;
    };
    for (const Case& c : {Case{0, 0, false, true}, Case{100000, 299, true, false}, Case{-3, 0, false, true},
                          Case{45, 45, true, true}}) {
      preview->requestPreviewFrame(c.asked);
      EXPECT_EQ(scene.previewFrame, c.shown) << c.asked;
      EXPECT_EQ(s.trackBar.position, c.shown) << c.asked;
      EXPECT_EQ(s.trackBar.maximum, 299);
      EXPECT_EQ(s.previousFrameButton.enabled, c.previous) << c.asked;
      EXPECT_EQ(s.nextFrameButton.enabled, c.next) << c.asked;
    }
    EXPECT_EQ(s.counter.text(), L"00:00:01.50");
    s.nextFrameButton.onClick(s.nextFrameButton);
    EXPECT_EQ(scene.previewFrame, 46);
    s.previousFrameButton.onClick(s.previousFrameButton);
    s.previousFrameButton.onClick(s.previousFrameButton);
    EXPECT_EQ(scene.previewFrame, 44);
    s.trackBar.onChange(s.trackBar, 90);
    EXPECT_EQ(scene.previewFrame, 90);
    EXPECT_EQ(s.counter.text(), L"00:00:03.00");

    const auto greyed = [&](std::vector<bool> expected) {
      Window::PopupMenu menu;
      s.buildContextMenu(menu);
      ASSERT_EQ(Platform::getMenuItemCount(menu.menu()), 7);
      std::wstring last;
      ASSERT_TRUE(Platform::getMenuItemTextByPosition(menu.menu(), 6, last));
      EXPECT_EQ(last, L"指定時間に移動");
      std::vector<bool> actual;
      for (int32_t position : {0, 1, 2, 4, 6}) {
        actual.push_back((Platform::getMenuItemStateByPosition(menu.menu(), position) & Platform::MenuGrayed) != 0);
      }
      EXPECT_EQ(actual, expected);
    };
    greyed({false, true, true, false, false});

    // Played from its button, the strip follows the player; stopped, it is back at 90.
    clickOn(s.playButton);
    ASSERT_TRUE(runUntil([&] { return render->player.isPlaying(); }));
    EXPECT_EQ(render->player.playType(), RenderTaskType::ScenePlayback);
    EXPECT_EQ(s.playButton.toolTipText, L"プレビュー一時停止");
    EXPECT_EQ(s.playButton.icon, &Media::Icons::Pause);
    EXPECT_TRUE(runUntil([&] { return s.trackBar.position > 95; })) << s.trackBar.position;
    EXPECT_NE(s.counter.text(), L"00:00:03.00");
    greyed({true, false, false, true, false});
    s.stopButton.onClick(s.stopButton);
    EXPECT_FALSE(render->player.isPlaying());
    EXPECT_EQ(scene.previewFrame, 90);
    EXPECT_EQ(s.trackBar.position, 90);
    EXPECT_EQ(s.playButton.toolTipText, L"プレビュー再生");
  }

  // While type-4 playback runs, neither a request nor the cursor moves the preview or renders.
  void ignoreRequestsWhilePlaying() {
    preview->setScene(kShown);
    preview->changeScene();
    preview->requestPreviewFrame(200);
    flushRenders();
    log.video.clear();
    log.audio.clear();
    render->player.play(RenderTaskType::ScenePlayback, false);
    ASSERT_TRUE(render->player.isPlaying());
    preview->requestPreviewFrame(250);
    edit->setCursorFrame(70);
    render->player.stop(true);
    EXPECT_EQ(preview->shownScene()->previewFrame, 200) << "stopped back where it began";
    flushRenders();
    EXPECT_EQ(log.video, std::vector<int32_t>{200}) << "only the frame of the stop";
  }

  void keepStillFramesSilent() {
    Render::MoviePlayer::Settings& settings = render->player.settings;
    log.video.clear();
    log.audio.clear();
    preview->requestPreviewFrame(210);
    flushRenders();
    EXPECT_EQ(log.audio, std::vector<int32_t>{210});
    settings.LevelMeterOnlyPlayback = 1;
    Render::LevelRecord marked;
    marked.channels[0].peak = -12;
    preview->levelMeter().level = marked;
    log.video.clear();
    log.audio.clear();
    preview->requestPreviewFrame(220);
    flushRenders();
    EXPECT_EQ(log.video, std::vector<int32_t>{220});
    EXPECT_TRUE(log.audio.empty());
    EXPECT_EQ(preview->levelMeter().level.channels[0].peak, -12) << "the meter stays as it was";
    settings.LevelMeterOnlyPlayback = 0;
  }

  // A click on the picture plays scene 1 and a second one pauses it; a drag of 25 pixels shows
  // 25 frames on.
  void clickAndDrag() {
    const Platform::Rect r = imageOnScreen();
    const Platform::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const auto click = [&] {
      Input::movePointer(centre.x, centre.y);
      runUntil([] { return true; });
      Input::button(1, true);
      Input::button(1, false);
    };
    // Pressed at the centre, moved right in five steps, released.
    const auto dragRight = [&](uint32_t button, int32_t distance) {
      Input::movePointer(centre.x, centre.y);
      runUntil([] { return true; });
      Input::button(button, true);
      for (int32_t step = 1; step <= 5; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Input::movePointer(centre.x + distance * step / 5, centre.y);
        runUntil([] { return true; });
      }
      Input::button(button, false);
    };
    click();
    ASSERT_TRUE(runUntil([&] { return render->player.isPlaying(); }));
    EXPECT_EQ(render->player.playType(), RenderTaskType::ScenePlayback);
    // Played until a frame is shown. (The preview takes a second click at the same place within
    // the double-click time as a click too.)
    ASSERT_TRUE(runUntil([&] { return render->player.statistics().shownFrames > 0; })) << "nothing shown";
    click();
    ASSERT_TRUE(runUntil([&] { return !render->player.isPlaying(); }));

    preview->requestPreviewFrame(120);
    const int32_t start = preview->shownScene()->previewFrame;
    dragRight(1, 25);
    EXPECT_TRUE(runUntil([&] { return preview->shownScene()->previewFrame == start + 25; }))
        << preview->shownScene()->previewFrame;
    runUntil([] { return true; });
    EXPECT_FALSE(render->player.isPlaying()) << "a drag is no click";

    // The wheel away from the user steps back a frame, towards the user forward.
    Input::button(4, true);
    Input::button(4, false);
    EXPECT_TRUE(runUntil([&] { return preview->shownScene()->previewFrame == start + 24; }));
    Input::button(5, true);
    Input::button(5, false);
    EXPECT_TRUE(runUntil([&] { return preview->shownScene()->previewFrame == start + 25; }));

    // Magnified, the right button pans the picture against the pointer and opens no menu.
    preview->DisplayZoom = 400;
    preview->paint();
    ASSERT_TRUE(runUntil([&] { return preview->picture().scrollBarsShown(); }));
    const int32_t before = preview->picture().horizontal.viewStart;
    dragRight(3, 40);
    EXPECT_TRUE(runUntil([&] { return preview->picture().horizontal.viewStart == before - 40; }))
        << before << " -> " << preview->picture().horizontal.viewStart;
    EXPECT_EQ(preview->shownScene()->previewFrame, start + 25) << "panning does not scrub";
    preview->DisplayZoom = 0;
    preview->paint();
  }

  void saveAndReload() {
    const fs::path folder = TestSupport::makeScratchFolder("scene-preview");
    const std::wstring path = (folder / "two scenes.knp2").wstring();
    ASSERT_EQ(preview->shownScene()->id, kShown);
    ASSERT_TRUE(edit->saveProject(path, true));
    preview->setScene(0);
    ASSERT_TRUE(edit->loadProject(path, {}));
    runUntil([] { return true; });
    EXPECT_EQ(edit->project.previewSceneId, kShown);
    EXPECT_EQ(preview->shownScene(), edit->findScene(kShown));
    EXPECT_TRUE(runUntil([&] { return pictureCornerShows({255, 0, 0}); }));
  }

  void fallBackWhenTheSceneGoes() {
    {
      Edit::UpdateSection scope = edit->beginEdit();
      scope.notifySceneChanged = true;
      edit->project.removeScene(kShown);
    }
    EXPECT_EQ(preview->shownScene(), edit->findScene(0));
    EXPECT_EQ(edit->project.previewSceneId, 0);
    preview->setScene(42);
    EXPECT_EQ(preview->shownScene()->id, 0);

    // Rebuilt, it is shown with the project's scene and its own options again.
    preview->LinkCursorFrame = 0;
    preview->recreateClient();
    preview = Component::ScenePreviewComponent::instance();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->shownScene(), edit->findScene(0));
    EXPECT_EQ(preview->LinkCursorFrame, 0) << "written back and read again";
    preview->LinkCursorFrame = 1;

    // Hidden again it asks for nothing, and the render tasks see it inactive.
    windows->switchClientVisible(preview);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(Component::ScenePreviewComponent::renderedScene(), std::nullopt);
    flushRenders();
    log.video.clear();
    preview->requestPreviewFrame(5);
    flushRenders();
    EXPECT_TRUE(log.video.empty());
  }

  Window::WindowService* windows = nullptr;
  Edit::EditService* edit = nullptr;
  Render::RenderService* render = nullptr;
  Component::ScenePreviewComponent* preview = nullptr;
  RenderLog log;
};

TEST(ScenePreviewUiTest, TheShownPreviewFollowsPlaysScrubsAndKeepsItsScene) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<ScenePreviewScript> script;
  EXPECT_EQ(AppTest::runWithoutSettingsPanel([&script] {
              script = std::make_unique<ScenePreviewScript>();
              script->run();
              script.reset();
            }),
            0);
}

// A right click on either strip's track bar opens the strip's menu, whose "再生" plays that
// strip's scene: on the groove beside the thumb, on the thumb, and right after a left click on
// the bar moved the thumb there.
TEST(ScenePreviewUiTest, ARightClickOnEitherStripsTrackBarOpensTheStripsMenu) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(AppTest::runProgram([](AppTest::ProgramScript& s) {
              Edit::Scene& scene = *s.edit->currentScene;
              {
                Edit::UpdateSection scope = s.edit->beginEdit();
                scope.relayout = true;
                std::shared_ptr<Edit::Object> o = scene.createObject(L"図形", 0, 0, 299);
                ASSERT_TRUE(o);
              }
              ASSERT_EQ(scene.lastFrame, 299);
              s.edit->setCursorFrame(1);
              Component::ScenePreviewComponent* scenePreview = Component::ScenePreviewComponent::instance();
              Component::PreviewEditComponent* editPreview = Component::PreviewEditComponent::instance();
              ASSERT_TRUE(scenePreview && editPreview);
              Render::MoviePlayer& player = System::Singleton<Render::RenderService>::get().player;
              struct Strip {
                const char* name;
                Control::TrackBarControl& bar;
                Render::RenderTaskType plays;
                bool scenePreviewShown;  // it takes most of the edit preview's width
              };
              const Strip strips[] = {
                  {"edit preview", editPreview->navigator().trackBar, Render::RenderTaskType::EditPlayback, false},
                  {"scene preview", scenePreview->strip().trackBar, Render::RenderTaskType::ScenePlayback, true},
              };
              enum class Where { Groove, Thumb, AfterSeek };
              for (const Strip& strip : strips) {
                if (strip.scenePreviewShown != scenePreview->isVisible()) s.windows->switchClientVisible(scenePreview);
                ASSERT_EQ(scenePreview->isVisible(), strip.scenePreviewShown);
                for (const Where where : {Where::Groove, Where::Thumb, Where::AfterSeek}) {
                  SCOPED_TRACE(testing::Message() << strip.name << ", case " << static_cast<int>(where));
                  Control::TrackBarControl& bar = strip.bar;
                  ASSERT_TRUE(s.runUntil([&] { return bar.trackLength > 100 && bar.maximum == 299; }))
                      << bar.trackLength << " " << bar.maximum << " " << bar.controlRect.width;
                  // Thumb at the start; the groove at three quarters is well clear of it.
                  const auto place = [&] {
                    const Window::MouseRect& thumb = bar.thumb.rect;
                    if (where == Where::Thumb) {
                      return Platform::clientToScreen(bar.window,
                                                      {thumb.left + thumb.width / 2, thumb.top + thumb.height / 2});
                    }
                    return AppTest::ProgramScript::screenPoint(bar, bar.controlRect.width * 3 / 4,
                                                               bar.controlRect.height / 2);
                  };
                  bar.onChange(bar, 0);
                  ASSERT_TRUE(AppTest::placeHolds(s, place));
                  const Platform::Point at = place();
                  if (where == Where::AfterSeek) {
                    AppTest::ProgramScript::click(at);
                    ASSERT_TRUE(s.runUntil([&] { return bar.position > 150; })) << bar.position;
                  }
                  ASSERT_TRUE(s.chooseFromPopup(at, 3, L"再生")) << "the strip's menu";
                  EXPECT_TRUE(s.runUntil([&] { return player.isPlaying() && player.playType() == strip.plays; }));
                  player.stop(false);
                  ASSERT_TRUE(s.runUntil([&] { return !player.isPlaying(); }));
                }
              }
            }),
            0);
}

}  // namespace
