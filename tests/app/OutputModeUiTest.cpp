// Output mode on a real X server, driven by XTest: while a file output runs, keys and clicks reach
// no window and the menu bar's top entries are grayed; Escape and the right button's abort item
// ask (a scripted box) and OK aborts the output, whose end then unlocks everything.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "foundation/Application.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "plugin/OutputService.h"
#include "project/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;

constexpr uint32_t kControl = 0xffe3, kEscape = 0xff1b;

Platform::Point centre(const Platform::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void click(Platform::Point p, uint32_t button = 1) {
  Input::movePointer(p.x, p.y);
  Input::button(button, true);
  Input::button(button, false);
}

void press(uint32_t key) {
  Input::key(key, true);
  Input::key(key, false);
}

// An output that runs until it is aborted.
class AbortableOutput final : public Plugin::OutputFile {
 public:
  AbortableOutput(const Edit::Scene& scene, Plugin::OutputService& service)
      : OutputFile(L"/tmp/output-mode.out", Plugin::OutputPlugin::Video, scene,
                   {service.videoCache(), service.audioCache()}) {}
  bool save() override {
    while (!abortFlag) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
  }
};

class AbortableWriter final : public Plugin::OutputPlugin {
 public:
  explicit AbortableWriter(const Edit::Scene& scene) : OutputPlugin(L"abortable", L"", Video), scene_(scene) {}
  std::shared_ptr<Plugin::OutputFile> createOutputFile() override {
    return std::make_shared<AbortableOutput>(scene_, Plugin::OutputService::get());
  }
  std::shared_ptr<Plugin::OutputFile> createOutputFile(const std::wstring&) override { return nullptr; }

 private:
  const Edit::Scene& scene_;
};

class OutputModeUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    shortcuts.emplace();
    (*shortcuts)->filePath = (TestSupport::makeScratchFolder("output-mode") / "keyboard.ini").wstring();
    (*shortcuts)->load();
    (*mouse)->hooks.dispatchKey = [](uint32_t key) { return Window::ShortcutManager::get().dispatchKey(key); };
    Window::WindowMenu& file = (*service)->topMenu(0);
    save = file.insertItem(L"保存", [this] { ++saves; }).setShortcut(0x4053);
    for (int32_t i = 1; i < 5; ++i) (*service)->topMenu(i).insertItem(L"項目", [this] { ++saves; });
    output.emplace();
    (*output)->hooks.mainWindow = [this] { return window; };
    (*output)->hooks.trackPopupMenu = [this](Platform::MenuHandle menu, Platform::Point screen) {
      return Platform::trackPopupMenu(menu, screen, [this, menu] {
        (*service)->processOneMessage();
        if (onPopup) onPopup(menu);
      });
    };
    (*output)->registerPlugin(std::make_shared<AbortableWriter>(scene));
    ASSERT_TRUE(runUntil([&] { return Platform::getMenuItemRectByPosition((*service)->menuBar(), 0, fileTitle); }));
  }
  void TearDown() override {
    output.reset();
    shortcuts.reset();
    PopupFixture::TearDown();
  }

  void settle(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    runUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }
  // The grayed flags of the bar's five top entries, one bit each.
  int32_t grayedEntries() {
    int32_t bits = 0;
    for (int32_t i = 0; i < 5; ++i) {
      if (Platform::getMenuItemStateByPosition((*service)->menuBar(), i) & Platform::MenuGrayed) bits |= 1 << i;
    }
    return bits;
  }
  bool fileMenuShown() {
    Platform::Rect r;
    return Platform::getMenuItemRect((*service)->menuBar(), static_cast<uint32_t>(save.id), r);
  }
  void startOutput() {
    (*output)->outputFile(static_cast<int32_t>((*output)->plugins().size()) - 1);
    ASSERT_TRUE((*output)->isOutputRunning());
  }

  Edit::Scene scene{1, 0};
  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  std::optional<System::Singleton<Plugin::OutputService>> output;
  Platform::Rect fileTitle;
  // Called on every pass of an open popup's loop.
  std::function<void(Platform::MenuHandle)> onPopup;
  Window::MenuItem save;
  int saves = 0;
};

TEST_F(OutputModeUiTest, DuringAnOutputInputReachesNoWindowAndEscapeAsksOnce) {
  ASSERT_TRUE(Input::available());
  TestSupport::LogCapture log;
  TestSupport::MessageBoxRecorder boxes;
  boxes.script = {2, 1};  // Cancel, then OK
  EXPECT_EQ(grayedEntries(), 0);
  startOutput();
  EXPECT_EQ(grayedEntries(), 0x1F);

  // A click on File and its shortcut key do nothing.
  click(centre(fileTitle));
  Input::key(kControl, true);
  press('s');
  Input::key(kControl, false);
  settle(300);
  EXPECT_FALSE(fileMenuShown());
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(boxes.requests.empty());

  // Escape asks; Cancel goes on. Escape again asks again, and OK aborts.
  const Platform::Point inside = Platform::clientToScreen(window, {kW / 2, kH / 2});
  Input::movePointer(inside.x, inside.y);
  press(kEscape);
  ASSERT_TRUE(runUntil([&] { return boxes.requests.size() == 1; }));
  EXPECT_EQ(boxes.requests[0].text, "ファイル出力を中断しますか？");
  settle(100);
  EXPECT_TRUE((*output)->isOutputRunning());
  press(kEscape);
  ASSERT_TRUE(runUntil([&] { return !(*output)->isOutputRunning(); }));
  EXPECT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(log.count("INFO", "Plugin::OutputService::outputFileEnd", "export file cancel"), 1u);

  // The end unlocks the interface: the shortcut works again.
  EXPECT_EQ(grayedEntries(), 0);
  EXPECT_TRUE(System::Application::inputEnabled());
  Input::key(kControl, true);
  press('s');
  Input::key(kControl, false);
  EXPECT_TRUE(runUntil([&] { return saves == 1; }));
}

TEST_F(OutputModeUiTest, TheRightButtonsItemAsksAndOkAborts) {
  ASSERT_TRUE(Input::available());
  TestSupport::MessageBoxRecorder boxes;
  boxes.script = {1};
  startOutput();
  const Platform::Point inside = Platform::clientToScreen(window, {kW / 2, kH / 2});
  click(inside, 3);
  // The popup opens at the pointer with its one item; a click on it asks.
  bool clicked = false;
  onPopup = [&](Platform::MenuHandle menu) {
    Platform::Rect item;
    if (clicked || !Platform::getMenuItemRectByPosition(menu, 0, item)) return;
    EXPECT_LE(std::abs(item.left - inside.x), 8);
    click(centre(item));
    clicked = true;
  };
  ASSERT_TRUE(runUntil([&] { return !boxes.requests.empty(); }));
  EXPECT_EQ(boxes.requests[0].text, "ファイル出力を中断しますか？");
  ASSERT_TRUE(runUntil([&] { return !(*output)->isOutputRunning(); }));
  EXPECT_EQ(grayedEntries(), 0);
}

}  // namespace
