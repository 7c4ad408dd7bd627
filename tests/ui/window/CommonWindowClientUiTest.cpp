// A general plug-in's GTK widget shown as a window client of the real main window: below the title
// header, filling the client through resizing, floating and docking, hidden with the client; a
// focused widget of the plug-in gets the keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/FileName.h"
#include "platform/system/DynamicLibrary.h"
#include "platform/window/SyntheticInput.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandles.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/window/CommonWindowClient.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowFloating.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidgetColour = 0x20c040;

class CommonWindowClientUiTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    root = TestSupport::makeScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    const fs::path install = root / "install";
    for (const char* name : {"gtk_window", "gtk_window_config", "gtk_window_entry"}) {
      const fs::path target = install / "data" / "Plugin" / (std::string(name) + ".knx2");
      fs::create_directories(target.parent_path());
      fs::copy_file(fs::path(KINELO_TEST_PLUGIN_DIR) / (std::string(name) + ".knx2"), target,
                    fs::copy_options::overwrite_existing);
    }
    // The program's own settings files, as beside the executable.
    for (const char* file : {"style.conf", "effect.conf", "system.conf"}) {
      const fs::path source = fs::path(KINELO_SOURCE_DATA_DIR) / file;
      if (!fs::exists(source)) continue;
      fs::copy_file(source, install / file, fs::copy_options::overwrite_existing);
      fs::copy_file(source, install / "data" / file, fs::copy_options::overwrite_existing);
    }
    System::FileName::resetVariableList();
    System::FileName::initializeVariableList(install.wstring());
    PopupFixture::SetUp();
    logHandles.emplace();
    configHandles.emplace();
    modules.emplace();
    (*modules)->setTrustQuestions(std::make_unique<PluginTest::RecordingQuestions>(asked, true));
    Plugin::CommonPluginHooks& hooks = Plugin::CommonPluginHooks::instance();
    hooks.createWindowClient = [](Plugin::CommonPlugin* plugin, const std::wstring& name, const std::string& section,
                                  void* widget) -> std::unique_ptr<Plugin::CommonWindowClientParams> {
      return std::make_unique<Plugin::CommonWindowClient>(plugin, name, section, widget);
    };
    common.emplace();
    (*service)->updateLayout();
  }
  void TearDown() override {
    // The widgets are shown: the clients give them back before the plug-ins go.
    common.reset();
    Plugin::CommonPluginHooks::instance() = Plugin::CommonPluginHooks{};
    modules.reset();
    configHandles.reset();
    logHandles.reset();
    PopupFixture::TearDown();
    System::FileName::resetVariableList();
  }

  Plugin::CommonWindowClient* client(const std::wstring& name) {
    for (const auto& c : (*common)->windowClients()) {
      if (c->name == name) return dynamic_cast<Plugin::CommonWindowClient*>(c.get());
    }
    return nullptr;
  }
  // The screen point of a place of the client's widget rectangle (fractions of its size).
  Platform::Point widgetPoint(Plugin::CommonWindowClient& c, double fx, double fy) {
    const Window::MouseRect& r = c.widgetRect();
    const Platform::WindowHandle host = c.floatingWindow() ? c.floatingWindow()->window() : (*service)->mainWindow();
    return Platform::clientToScreen(
        host, {r.left + static_cast<int32_t>(r.width * fx), r.top + static_cast<int32_t>(r.height * fy)});
  }
  bool widgetShowsAt(Plugin::CommonWindowClient& c, double fx, double fy) {
    return runUntil([&] {
      const Platform::Point p = widgetPoint(c, fx, fy);
      return screenPixel(p.x, p.y) == kWidgetColour;
    });
  }

  fs::path root;
  std::vector<PluginTest::RecordingQuestions::Asked> asked;
  std::optional<System::Singleton<Plugin::LogHandleRegistry>> logHandles;
  std::optional<System::Singleton<Plugin::ConfigHandleRegistry>> configHandles;
  std::optional<System::Singleton<Plugin::ModuleService>> modules;
  std::optional<System::Singleton<Plugin::CommonPluginService>> common;
};

TEST_F(CommonWindowClientUiTest, TheWidgetFillsTheClientBelowItsHeaderWhereverTheClientGoes) {
  ASSERT_EQ((*common)->windowClients().size(), 3u);
  // One client alone: the others are hidden.
  client(L"GTK Window Config")->setVisible(false);
  client(L"GTK Entry")->setVisible(false);
  Plugin::CommonWindowClient* c = client(L"GTK Window");
  ASSERT_NE(c, nullptr);
  c->setVisible(true);
  (*service)->updateLayout();
  ASSERT_GT(c->widgetRect().width, 10);
  ASSERT_GT(c->widgetRect().height, 10);
  EXPECT_EQ(c->widgetRect().top, c->rect().top + c->header().anchorH);
  for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.02, 0.02}, {0.98, 0.98}}) {
    EXPECT_TRUE(widgetShowsAt(*c, fx, fy)) << fx << "," << fy;
  }
  // The header stays the program's.
  const Window::MouseRect& r = c->rect();
  const Platform::Point header = Platform::clientToScreen(window, {r.left + r.width / 2, r.top + 2});
  EXPECT_NE(screenPixel(header.x, header.y), kWidgetColour);

  // A smaller main window: the widget follows the client.
  Platform::moveWindow(window, kX, kY, kW - 200, kH - 150);
  ASSERT_TRUE(runUntil([&] { return Platform::getClientRect(window).right == kW - 200; }));
  (*service)->updateLayout();
  EXPECT_TRUE(widgetShowsAt(*c, 0.98, 0.98));
  EXPECT_TRUE(widgetShowsAt(*c, 0.5, 0.5));

  // Hidden with the client, and off the screen.
  c->setVisible(false);
  EXPECT_FALSE(c->widgetShown());
  EXPECT_FALSE(Platform::isEmbeddedWidgetShown(c->widget()));
  const Platform::Point middle = widgetPoint(*c, 0.5, 0.5);
  EXPECT_TRUE(runUntil([&] { return screenPixel(middle.x, middle.y) != kWidgetColour; }));
  // Showing the client moves it back into the layout, which paints it at once.
  c->setVisible(true);
  EXPECT_TRUE(c->widgetShown());
  EXPECT_TRUE(widgetShowsAt(*c, 0.02, 0.02));

  // Floating: the client is rebuilt in a window of its own, which the widget moves into.
  c->setFloating(true);
  ASSERT_TRUE(runUntil([&] {
    Plugin::CommonWindowClient* f = client(L"GTK Window");
    return f && f->floatingWindow() && f->widgetShown();
  }));
  c = client(L"GTK Window");
  EXPECT_EQ(Platform::embeddingWindow(c->widget()), c->floatingWindow()->window());
  EXPECT_TRUE(widgetShowsAt(*c, 0.5, 0.5));
  // And docked again.
  c->setFloating(false);
  ASSERT_TRUE(runUntil([&] {
    Plugin::CommonWindowClient* d = client(L"GTK Window");
    return d && !d->floatingWindow() && d->widgetShown();
  }));
  c = client(L"GTK Window");
  (*service)->updateLayout();
  EXPECT_EQ(Platform::embeddingWindow(c->widget()), window);
  EXPECT_TRUE(widgetShowsAt(*c, 0.5, 0.5));
}

TEST_F(CommonWindowClientUiTest, OnlyAPluginWithAConfigHandleOffersSettings) {
  Plugin::CommonWindowClient* plain = client(L"GTK Window");
  Plugin::CommonWindowClient* configured = client(L"GTK Window Config");
  ASSERT_TRUE(plain && configured);
  EXPECT_FALSE(plain->header().onWindowMenu);
  EXPECT_TRUE(configured->header().onWindowMenu);
}

TEST_F(CommonWindowClientUiTest, AFocusedPluginWidgetGetsTheKeysUntilTheProgramIsClicked) {
  std::string error;
  void* library =
      Platform::DynamicLibrary::open((root / "install" / "data" / "Plugin" / "gtk_window_entry.knx2").string(), error);
  ASSERT_NE(library, nullptr) << error;
  using TextFunction = const char* (*)();
  using FocusFunction = int (*)();
  const auto entryText =
      reinterpret_cast<TextFunction>(Platform::DynamicLibrary::symbol(library, "GetEntryText", error));
  const auto entryFocused =
      reinterpret_cast<FocusFunction>(Platform::DynamicLibrary::symbol(library, "GetEntryFocused", error));
  ASSERT_TRUE(entryText && entryFocused) << error;
  client(L"GTK Window")->setVisible(false);
  client(L"GTK Window Config")->setVisible(false);
  Plugin::CommonWindowClient* c = client(L"GTK Entry");
  ASSERT_NE(c, nullptr);
  c->setVisible(true);
  (*service)->updateLayout();
  ASSERT_TRUE(runUntil([&] { return c->widgetShown(); }));
  auto tap = [&](uint32_t keysym) {
    Platform::SyntheticInput::sendKey(window, keysym, true, 0);
    Platform::SyntheticInput::sendKey(window, keysym, false, 0);
  };
  auto clickAt = [&](const Platform::Point& p) {
    Platform::SyntheticInput::movePointer(p.x, p.y);
    Platform::SyntheticInput::button(1, true);
    Platform::SyntheticInput::button(1, false);
  };
  // A click into the entry gives it the keyboard focus, and the keys are its own. Without a window
  // manager the X server may move the focus away once after the window came up, taking the click
  // with it: then the entry is clicked again.
  bool focused = false;
  for (int attempt = 0; attempt < 5 && !focused; ++attempt) {
    runUntil([&] { return Platform::getForegroundWindow() == window; });
    clickAt(widgetPoint(*c, 0.5, 0.5));
    focused = runUntil([&] { return entryFocused() != 0; });
  }
  ASSERT_TRUE(focused);
  tap('a');
  tap('b');
  EXPECT_TRUE(runUntil([&] { return std::string(entryText()) == "ab"; })) << entryText();
  // A press on the program's own area (the client's header) takes the keyboard back.
  const Window::MouseRect& r = c->rect();
  clickAt(Platform::clientToScreen(window, {r.left + r.width / 2, r.top + 2}));
  ASSERT_TRUE(runUntil([&] { return entryFocused() == 0; }));
  tap('c');
  int passes = 0;
  runUntil([&] { return ++passes > 40 || std::string(entryText()) != "ab"; });
  EXPECT_EQ(std::string(entryText()), "ab") << "a key after the program took the keyboard back";
  Platform::DynamicLibrary::close(library, error);
}

}  // namespace
