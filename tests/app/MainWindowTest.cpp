// The real program's main window as another X client sees it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "foundation/IniFile.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace Input = Platform::SyntheticInput;

namespace {

constexpr const char* kTitle = "Kinelo Cutlay2";
constexpr int32_t kFooterHeight = 24;

struct Placement {
  int32_t x, y, w, h, zoom;
};

struct Rgb {
  int r, g, b;
};

// Colours of this test's style, unlike the installed ones and unlike each other.
constexpr Rgb kBackground{0x20, 0x60, 0xa0};
constexpr Rgb kBorder{0xe0, 0xe0, 0xe0};
constexpr Rgb kFooter{0xc0, 0x80, 0x40};

bool near(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y, Rgb c) {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
}

std::string describe(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y) {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  char text[32];
  std::snprintf(text, sizeof text, "%02x%02x%02x at (%d, %d)", p[0], p[1], p[2], x, y);
  return text;
}

// Repeats check until it holds or ten seconds have passed; false then.
bool eventually(const std::function<bool()>& check) {
  for (int i = 0; i < 200; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr)); }
  // A program that a failed check left running is ended, so that nothing outlives the test.
  void TearDown() override {
    int status = 0;
    if (pid_ != 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }

  // A data folder with the saved placement and this test's colours; the docked windows are hidden,
  // so that the main window's own background shows.
  fs::path prepare(const std::string& name, const Placement& p) {
    const fs::path xdg = TestSupport::makeScratchFolder(name);
    const fs::path data = xdg / "kinelo2";
    fs::create_directories(data);
    std::ofstream(data / "kinelo2.ini")
        << "[Window]\r\nx=" << p.x << "\r\ny=" << p.y << "\r\nw=" << p.w << "\r\nh=" << p.h << "\r\nzoom=" << p.zoom
        << "\r\n"
        << "[Window.edit]\r\nhide=1\r\n[Window.setting]\r\nhide=1\r\n[Window.preview]\r\nhide=1\r\n"
        << "[Window.scene.list]\r\nhide=1\r\n[Window.object.list]\r\nhide=1\r\n"
        << "[Window.explorer:1]\r\nhide=1\r\n";
    std::ofstream(data / "style.conf") << "[Color]\nBackground=2060a0\nWindowBorder=e0e0e0\nFooter=c08040\n";
    return xdg;
  }

  // Starts the program and finds its main window.
  uint64_t start(const fs::path& xdg, Platform::Rect& rect) {
    pid_ = AppTest::startProgram(xdg);
    if (pid_ == 0) return 0;
    uint64_t window = 0;
    eventually([&] { return (window = Input::findWindow(kTitle, pid_, &rect)) != 0; });
    return window;
  }

  // Closes the window as the desktop's close button does and reads what was saved at exit.
  Placement closeAndReadBack(uint64_t window, const fs::path& xdg) {
    Input::requestClose(window);
    const int status = AppTest::waitForExit(pid_);
    pid_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    System::IniFile ini;
    ini.loadFile((xdg / "kinelo2" / "kinelo2.ini").wstring());
    const System::IniFile::SectionRef s = ini.getSection("Window");
    return {s.findValue("x").toInt(-1), s.findValue("y").toInt(-1), s.findValue("w").toInt(-1),
            s.findValue("h").toInt(-1), s.findValue("zoom").toInt(-1)};
  }

  pid_t pid_ = 0;
};

TEST_F(MainWindowTest, OpensAtTheSavedPlaceWithTheFooterBandAndStyleColours) {
  // Right of where the other programs' windows of the test run open, so that nothing covers it.
  const Placement saved{1300, 100, 560, 400, 0};
  const fs::path xdg = prepare("main-window", saved);
  Platform::Rect rect;
  const uint64_t window = start(xdg, rect);
  ASSERT_NE(window, 0u) << "no window titled " << kTitle;
  EXPECT_EQ(rect, (Platform::Rect{1300, 100, 1860, 500}));

  // The client area ends at the window's bottom edge; the footer band is its last 24 rows.
  const int32_t w = rect.width(), h = rect.height();
  const int32_t probeY = h - kFooterHeight - 40;
  std::vector<uint8_t> rgb;
  const bool drawn = eventually([&] {
    Input::raiseWindow(window);
    return Input::captureScreen(rect, rgb) && near(rgb, w, w - 10, h - 3, kFooter) &&
           near(rgb, w, w / 2, probeY, kBackground);
  });
  Input::saveScreenPng(rect, (xdg / "main-window.png").string());
  ASSERT_TRUE(drawn) << describe(rgb, w, w - 10, h - 3) << " / " << describe(rgb, w, w / 2, probeY) << "; see "
                     << (xdg / "main-window.png");
  EXPECT_TRUE(near(rgb, w, w / 2, h - kFooterHeight, kFooter)) << describe(rgb, w, w / 2, h - kFooterHeight);
  EXPECT_TRUE(near(rgb, w, w / 2, h - kFooterHeight - 1, kBackground))
      << describe(rgb, w, w / 2, h - kFooterHeight - 1);
  EXPECT_TRUE(near(rgb, w, 0, probeY, kBorder)) << describe(rgb, w, 0, probeY);
  EXPECT_TRUE(near(rgb, w, w - 1, probeY, kBorder)) << describe(rgb, w, w - 1, probeY);
  EXPECT_TRUE(near(rgb, w, 1, probeY, kBackground)) << describe(rgb, w, 1, probeY);

  // Moved and resized by the desktop: the new placement is what the next start finds.
  ASSERT_TRUE(Input::moveResizeWindow(window, {1320, 140, 1320 + 500, 140 + 380}));
  eventually([&] {
    Platform::Rect now;
    Input::findWindow(kTitle, pid_, &now);
    return now.width() == 500;
  });
  const Placement written = closeAndReadBack(window, xdg);
  EXPECT_EQ(written.x, 1320);
  EXPECT_EQ(written.y, 140);
  EXPECT_EQ(written.w, 500);
  EXPECT_EQ(written.h, 380);
  EXPECT_EQ(written.zoom, 0);
}

TEST_F(MainWindowTest, AMaximizedWindowOpensMaximizedAndKeepsItsRestoredPlacement) {
  const Placement saved{1320, 140, 500, 380, 1};
  const fs::path xdg = prepare("main-window-zoom", saved);
  Platform::Rect rect;
  const uint64_t window = start(xdg, rect);
  ASSERT_NE(window, 0u);
  const Platform::Rect screen = Platform::getVirtualScreen();
  EXPECT_TRUE(eventually([&] {
    Input::findWindow(kTitle, pid_, &rect);
    return rect == screen;
  })) << rect.left
      << "," << rect.top << " " << rect.width() << "x" << rect.height();
  const Placement written = closeAndReadBack(window, xdg);
  EXPECT_EQ(written.zoom, 1);
  EXPECT_EQ(written.x, saved.x);
  EXPECT_EQ(written.y, saved.y);
  EXPECT_EQ(written.w, saved.w);
  EXPECT_EQ(written.h, saved.h);
}

TEST_F(MainWindowTest, APlacementBeyondEveryMonitorOpensInsideTheScreenWithItsSize) {
  const fs::path xdg = prepare("main-window-outside", {5000, 4000, 420, 300, 0});
  Platform::Rect rect;
  const uint64_t window = start(xdg, rect);
  ASSERT_NE(window, 0u);
  const Platform::Rect screen = Platform::getVirtualScreen();
  EXPECT_EQ(rect, (Platform::Rect{screen.right - 420, screen.bottom - 300, screen.right, screen.bottom}));
  closeAndReadBack(window, xdg);
}

TEST_F(MainWindowTest, AMenuTranslationOfAnyLengthLeavesTheWindowItsSavedSize) {
  const fs::path xdg = prepare("main-window-long-menu", {100, 80, 800, 600, 0});
  const fs::path data = xdg / "kinelo2";
  fs::create_directories(data / "Language");
  std::ofstream(data / "Language" / "Long.knl2", std::ios::binary)
      << "[Menu]\r\n編集=" << std::string(4000, 'X') << "\r\nファイル=" << std::string(600, 'W') << "\r\n";
  std::ofstream(data / "kinelo2.ini", std::ios::app) << "[Translate]\r\nLanguage=Long\r\n";
  Platform::Rect rect;
  const uint64_t window = start(xdg, rect);
  ASSERT_NE(window, 0u) << "the main window appears";
  EXPECT_EQ(rect, (Platform::Rect{100, 80, 900, 680})) << "the menu bar does not widen the window";
  const Placement written = closeAndReadBack(window, xdg);
  EXPECT_EQ(written.w, 800);
}

}  // namespace
