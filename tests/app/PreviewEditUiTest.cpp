// The edit preview docked in the real main window over the real render service on the Vulkan
// device: a blue 1920 x 1080 scene with a red 200 x 200 object through the standard drawing, its
// position handle dragged by XTest and the drag undone; the frame copied to the clipboard, the
// render requests while hidden and behind a busy render thread, files dragged onto the preview,
// and copies racing edits up to the close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/Clipboard.h"
#include "foundation/HandOffQueue.h"
#include "graphics/ImageBuffer.h"
#include "platform/window/Clipboard.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "render/RenderService.h"
#include "tests/app/DragFiles.h"
#include "tests/app/FakeServices.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;
namespace fs = std::filesystem;

// The position handle is drawn at the square's centre: its colour is read a little beside it.
constexpr int32_t kOffCentre = 20;

struct Rgb {
  int r, g, b;
};

bool near(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y, Rgb c, int tolerance = 2) {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

Rgb toRgb(const Platform::Draw::Color& c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

// The script of the test, run as the program's message loop once start-up is through.
class PreviewScript {
 public:
  void run() {
    windows = &Window::WindowService::get();
    edit = &Edit::EditService::get();
    preview = Component::PreviewEditComponent::instance();
    ASSERT_NE(preview, nullptr);
    Platform::moveWindow(windows->mainWindow(), 0, 0, 1280, 900);
    Platform::showWindow(windows->mainWindow(), Platform::ShowCommand::Show);
    Platform::setForegroundWindow(windows->mainWindow());
    // The window takes its size from the desktop a little later; the picture follows it.
    ASSERT_TRUE(LoopTest::geometryHolds(*windows, windows->mainWindow(), 1280)) << "the main window did not settle";
    ASSERT_TRUE(runUntil([&] {
      return preview->picture().video.controlRect.width > 1000 && preview->picture().video.controlRect.height > 500;
    }));
    buildScene();
    checkPicture();
    dragHandle();
    undoDrag();
    copyToClipboard();
    requestFrames();
    dropFiles();
    raceCopiesWithEdits();
  }

 private:
  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(*windows, done); }

  void buildScene() {
    Edit::UpdateSection scope = edit->beginEdit();
    scope.relayout = true;
    scope.notifyObjectChanged = true;
    Edit::Scene& scene = *edit->currentScene;
    scene.width = 1920;
    scene.height = 1080;
    scene.background = {0, 0, 1, 1};
    object = scene.createObject(L"図形", 0, 0, 99);
    ASSERT_TRUE(object);
    // The harness's flat red square stands in for the figure, drawn by the real standard output.
    object->effects[0] = std::make_shared<RenderTest::SolidInput>(GpuTest::Pixel{1, 0, 0, 1}, 200, 200);
    output = dynamic_cast<Effect::BasicOutput*>(object->effects.back().get());
    ASSERT_NE(output, nullptr);
    scope.target = object;
    edit->setFocusObject(object);
  }

  // The picture's image rectangle on the screen.
  Platform::Rect imageOnScreen() {
    const Component::PreviewVideoControl& video = preview->picture().video;
    const Platform::Point corner =
        Platform::clientToScreen(windows->mainWindow(), {video.controlRect.left, video.controlRect.top});
    return {corner.x + static_cast<int32_t>(video.imageRect[0]), corner.y + static_cast<int32_t>(video.imageRect[1]),
            corner.x + static_cast<int32_t>(video.imageRect[2]), corner.y + static_cast<int32_t>(video.imageRect[3])};
  }

  bool screenShowsRedAt(int32_t x, int32_t y) {
    std::vector<uint8_t> rgb;
    return Input::captureScreen({x, y, x + 1, y + 1}, rgb) && near(rgb, 1, 0, 0, {255, 0, 0});
  }

  void checkPicture() {
    ASSERT_TRUE(runUntil([&] {
      const Platform::Rect r = imageOnScreen();
      // Fitted into the control as it is now, not as it was at an earlier size.
      const Component::PreviewVideoControl& video = preview->picture().video;
      const bool fitted =
          std::abs(r.width() - video.controlRect.width) <= 1 || std::abs(r.height() - video.controlRect.height) <= 1;
      return fitted && screenShowsRedAt((r.left + r.right) / 2 + kOffCentre, (r.top + r.bottom) / 2 + kOffCentre);
    })) << "no frame shown";
    const Platform::Rect r = imageOnScreen();
    std::vector<uint8_t> rgb;
    const Component::PreviewVideoControl& video = preview->picture().video;
    const Platform::Point corner =
        Platform::clientToScreen(windows->mainWindow(), {video.controlRect.left, video.controlRect.top});
    const Platform::Rect area{corner.x, corner.y, corner.x + video.controlRect.width,
                              corner.y + video.controlRect.height};
    ASSERT_TRUE(Input::captureScreen(area, rgb));
    const int32_t w = area.width();
    const auto local = [&](int32_t x, int32_t y) { return std::pair{x - area.left, y - area.top}; };
    const auto [cx, cy] = local((r.left + r.right) / 2 + kOffCentre, (r.top + r.bottom) / 2 + kOffCentre);
    EXPECT_TRUE(near(rgb, w, cx, cy, {255, 0, 0}));
    for (const auto& [x, y] : {local(r.left + 2, r.top + 2), local(r.right - 3, r.bottom - 3)}) {
      EXPECT_TRUE(near(rgb, w, x, y, {0, 0, 255})) << x << "," << y;
    }
    // Around the picture: the outside colour (the picture is fitted, so above or left of it).
    const Rgb outside = toRgb(preview->brushes.solid(Window::StyleBrushList::OutsideDisplay).getColor());
    if (r.top - area.top > 2) {
      const auto [x, y] = local((r.left + r.right) / 2, r.top - 2);
      EXPECT_TRUE(near(rgb, w, x, y, outside));
    } else {
      const auto [x, y] = local(r.left - 2, (r.top + r.bottom) / 2);
      EXPECT_TRUE(near(rgb, w, x, y, outside));
    }
  }

  void dragHandle() {
    const Platform::Rect r = imageOnScreen();
    imageWidth = r.width();
    const Platform::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Input::movePointer(centre.x, centre.y);
    runUntil([&] { return preview->picture().video.hoverTarget().item != nullptr; });
    Input::button(1, true);
    for (int32_t dx = 10; dx <= 100; dx += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Input::movePointer(centre.x + dx, centre.y);
      runUntil([&] { return true; });
    }
    Input::button(1, false);
    const double expected = 100.0 * 1920 / imageWidth;
    ASSERT_TRUE(runUntil([&] { return std::abs(output->x.valueAt(0) - expected) <= 1; }))
        << output->x.valueAt(0) << " for " << expected;
    // The release ends the drag and closes its undo group.
    ASSERT_TRUE(runUntil([&] { return preview->picture().video.dragMode() == 0; }));
    // The square follows on the screen.
    const int32_t shifted = centre.x + 100;
    EXPECT_TRUE(runUntil(
        [&] { return screenShowsRedAt(shifted + 40, centre.y) && !screenShowsRedAt(centre.x - 40, centre.y); }));
  }

  void undoDrag() {
    Undo::UndoService::get().undo();
    EXPECT_NEAR(output->x.valueAt(0), 0, 1e-6);
    const Platform::Rect r = imageOnScreen();
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    EXPECT_TRUE(runUntil([&] { return screenShowsRedAt(cx - 40, cy); }));
  }

  void copyToClipboard() {
    preview->copyImageToClipboard(false);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(runUntil([&] { return Platform::Clipboard::readImage(w, h, rgba) && w == 1920; }));
    EXPECT_EQ(h, 1080);
    const uint8_t* centre = &rgba[(static_cast<size_t>(540) * 1920 + 960) * 4];
    EXPECT_GE(centre[0], 253);
    EXPECT_LE(centre[1], 2);
    EXPECT_LE(centre[2], 2);
    const uint8_t* corner = &rgba[0];
    EXPECT_LE(corner[0], 2);
    EXPECT_GE(corner[2], 253);
  }

  // Drags the files over the picture's middle; done tells when the drop has had its effect.
  // Returns the tooltip seen over the preview.
  std::wstring dragFiles(const std::vector<std::wstring>& files, const std::function<bool()>& done) {
    const Platform::Rect r = imageOnScreen();
    return AppTest::dragFilesTo([this](const std::function<bool()>& until) { return runUntil(until); }, files,
                                {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, done);
  }

  // Three pictures dragged onto the preview at frame 0, where layers 0 to 3 are busy: they land on
  // layers 4, 5 and 6, the one on layer 5 after the object that is there. A picture with a
  // language file lands too, and the language file is refused; a project file first opens that
  // project.
  void dropFiles() {
    const fs::path folder = TestSupport::makeScratchFolder("preview-drop");
    std::vector<std::wstring> pictures;
    for (int i = 0; i < 4; ++i) {
      auto image = Media::ImageBuffer::create(88, 16, 16, Media::ImageBuffer::getDefaultPitchSize(88, 16));
      std::fill(image->data(), image->data() + static_cast<size_t>(image->pitch) * 16, uint8_t{128});
      const fs::path path = folder / ("picture" + std::to_string(i) + ".jpg");
      image->saveJpegFile(path.wstring(), 90);
      pictures.push_back(path.wstring());
    }
    {
      Edit::UpdateSection scope = edit->beginEdit();
      scope.relayout = true;
      for (int32_t layer : {1, 2, 3, 5}) edit->currentScene->createObject(L"図形", layer, 0, 9);
      edit->currentScene->cursorFrame = 0;
    }
    const Edit::Scene& scene = *edit->currentScene;
    const std::vector<std::wstring> three(pictures.begin(), pictures.begin() + 3);
    EXPECT_EQ(dragFiles(three, [&] { return !scene.layerEntry(6).objects.empty(); }), L"レイヤーに追加");
    for (int32_t layer : {4, 6}) {
      ASSERT_EQ(scene.layerEntry(layer).objects.size(), 1u) << layer;
      EXPECT_EQ(scene.layerEntry(layer).objects[0]->start, 0) << layer;
    }
    ASSERT_EQ(scene.layerEntry(5).objects.size(), 2u);
    EXPECT_GE(scene.layerEntry(5).objects[1]->start, 10);

    TestSupport::MessageBoxRecorder boxes;
    const std::wstring language = (folder / "language.knl2").wstring();
    std::ofstream(fs::path(language)) << "[Message]\n";
    EXPECT_EQ(dragFiles({pictures[3], language}, [&] { return !boxes.requests.empty(); }), L"レイヤーに追加");
    ASSERT_FALSE(boxes.requests.empty());
    EXPECT_EQ(boxes.requests[0].text, "このファイルには対応していません");
    EXPECT_EQ(scene.layerEntry(7).objects.size(), 1u) << "the picture before it was placed";
    EXPECT_EQ(preview->dropText({language}), L"言語ファイルを設定");
    EXPECT_FALSE(preview->onDrop({language, pictures[0]})) << "a language file with another file";
    ASSERT_TRUE(runUntil([&] { return boxes.requests.size() == 2; })) << "its notice";

    Edit::Project other;
    other.findOrCreateScene(0)->width = 640;
    const fs::path project = folder / "other.knp2";
    Edit::Project::writeProjectFile(other, project.wstring());
    boxes.script = {Platform::MessageBox::ResultNo};  // the edits made here are not saved
    EXPECT_EQ(dragFiles({project.wstring(), pictures[0]}, [&] { return edit->currentScene->width == 640; }),
              L"プロジェクトを開く");
    EXPECT_EQ(edit->currentScene->width, 640);
    EXPECT_TRUE(edit->currentScene->layerEntry(0).objects.empty()) << "the picture after the project is not placed";
  }

  // While hidden the preview asks for no frame; shown again it asks for the cursor frame. Of two
  // requests queued behind a busy render thread only the newer is rendered.
  void requestFrames() {
    struct FrameLog : Event::EventInstance {
      FrameLog() {
        eventService->videoRenderedListeners.add(this, [this](Render::RenderTaskType type, int32_t frame) {
          if (type == Render::RenderTaskType::EditPreview) frames.push_back(frame);
        });
      }
      std::vector<int32_t> frames;
    } log;
    Render::RenderService& render = System::Singleton<Render::RenderService>::get();
    const int32_t sceneId = edit->currentScene->id;
    // Runs after whatever the render thread holds now. Its completion posts a frame -1 behind the
    // preview's posts, and that arrives after them.
    const auto flushRenders = [&] {
      render.videoWorker.requestRenderingFrame(
          Render::RenderTaskType::OneOff, sceneId, 0, [](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
            Event::HandOffQueue::instance().post(Event::EventCommandType::EditVideoRendered, -1);
          });
      EXPECT_TRUE(runUntil([&] { return !log.frames.empty() && log.frames.back() == -1; }));
      std::erase(log.frames, -1);
    };

    preview->setVisible(false);
    edit->setCursorFrame(2);
    preview->requestPreviewFrame(3);
    flushRenders();
    EXPECT_TRUE(log.frames.empty()) << testing::PrintToString(log.frames);
    preview->setVisible(true);
    EXPECT_TRUE(runUntil([&] { return !log.frames.empty(); }));
    EXPECT_EQ(log.frames, std::vector<int32_t>{2}) << "shown again: the cursor frame";

    // The render thread is held in a completion while the two requests queue up.
    log.frames.clear();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    render.videoWorker.requestRenderingFrame(Render::RenderTaskType::OneOff, sceneId, 0,
                                             [&holding, released](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                               holding = true;
                                               released.wait();
                                             });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    preview->requestPreviewFrame(3);
    preview->requestPreviewFrame(4);
    release.set_value();
    flushRenders();
    EXPECT_EQ(log.frames, std::vector<int32_t>{4});
  }

  // Copies read the frame under its read scope while the UI thread edits; the last one is still
  // pending when the program closes. Nothing may wait for ever.
  void raceCopiesWithEdits() {
    for (int i = 0; i < 200; ++i) {
      preview->copyImageToClipboard(i % 2 == 0);
      Edit::UpdateSection scope = edit->beginEdit();
      scope.notifyObjectChanged = true;
      edit->currentScene->cursorFrame = i % 5;
    }
    runUntil([] { return true; });
    preview->copyImageToClipboard(false);
  }

  Window::WindowService* windows = nullptr;
  Edit::EditService* edit = nullptr;
  Component::PreviewEditComponent* preview = nullptr;
  std::shared_ptr<Edit::Object> object;
  Effect::BasicOutput* output = nullptr;
  int32_t imageWidth = 0;
};

TEST(PreviewEditUiTest, TheDockedPreviewShowsTheFrameAndAHandleDragMovesTheObjectInOneUndoStep) {
  PreviewScript script;
  EXPECT_EQ(AppTest::runWithoutSettingsPanel([&script] { script.run(); }), 0);
}

}  // namespace
