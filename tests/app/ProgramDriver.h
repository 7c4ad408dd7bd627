#pragma once

// The real kinelo2 started with a data folder of its own and driven from outside by XTest: its
// main window found by title, its menu bar clicked, its log file and screenshots read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace AppTest {

namespace Input = Platform::SyntheticInput;

constexpr const char* kTitle = "Kinelo Cutlay2";
constexpr uint32_t kDown = 0xff54, kUp = 0xff52, kLeft = 0xff51, kRight = 0xff53, kReturn = 0xff0d, kHome = 0xff50,
                   kEscape = 0xff1b, kControl = 0xffe3, kShift = 0xffe1, kEnd = 0xff57, kTab = 0xff09;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBackground{0x20, 0x60, 0xa0};
constexpr Rgb kFooter{0xc0, 0x80, 0x40};

inline bool near(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y, Rgb c) {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
}

inline bool eventually(const std::function<bool()>& check, int tenths = 100) {
  for (int i = 0; i < tenths * 2; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Whether the area of the screen comes to differ from before, its pixels taken before an action
// that draws over it (a menu, a page).
inline bool changes(const Platform::Rect& area, const std::vector<uint8_t>& before) {
  std::vector<uint8_t> now;
  return eventually([&] { return Input::captureScreen(area, now) && now != before; });
}

// Waits for the window of that title to stand drawn at its place: its place and its pixels the
// same at two looks in a row, in more than one colour. A page the window manager still moves, or
// the toolkit has yet to draw, is not ready for clicks at places inside it.
inline bool settled(const std::string& title, int64_t pid, Platform::Rect& rect) {
  Platform::Rect last;
  std::vector<uint8_t> pixels, lastPixels;
  return eventually([&] {
    if (Input::findWindow(title, pid, &rect) == 0 || !Input::captureScreen(rect, pixels)) return false;
    const bool same = rect == last && pixels == lastPixels;
    last = rect;
    lastPixels = pixels;
    return same && pixels.size() >= 6 && !std::equal(pixels.begin() + 3, pixels.end(), pixels.begin());
  });
}

inline void tap(uint32_t keysym) {
  Input::key(keysym, true);
  Input::key(keysym, false);
}

inline void chord(uint32_t modifier, uint32_t keysym) {
  Input::key(modifier, true);
  tap(keysym);
  Input::key(modifier, false);
}

inline void click(int32_t x, int32_t y) {
  Input::movePointer(x, y);
  Input::button(1, true);
  Input::button(1, false);
}

// The runs of one colour down a one-pixel column of the screen, as [top, bottom) screen rows.
inline std::vector<std::pair<int32_t, int32_t>> bandsOf(const Platform::Rect& column, Rgb colour) {
  std::vector<std::pair<int32_t, int32_t>> bands;
  std::vector<uint8_t> rgb;
  if (!Input::captureScreen(column, rgb)) return bands;
  for (int32_t y = 0; y < column.height(); ++y) {
    if (!near(rgb, 1, 0, y, colour)) continue;
    if (!bands.empty() && bands.back().second == column.top + y) {
      ++bands.back().second;
    } else {
      bands.emplace_back(column.top + y, column.top + y + 1);
    }
  }
  return bands;
}

inline std::filesystem::path findLogFile(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (e.path().extension() == ".log") return e.path();
  }
  return {};
}

inline size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A data folder with the main window placed at (100, 60), INFO lines in the log file and a style
// of known background and footer colours; the program started on it and killed if it outlives
// the test.
class ProgramFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    xdg_ = TestSupport::makeScratchFolder(scratchName());
    data_ = xdg_ / "kinelo2";
    std::filesystem::create_directories(data_ / "Backup");
    std::ofstream(data_ / "kinelo2.ini") << "[Window]\r\nx=100\r\ny=60\r\nw=900\r\nh=640\r\nzoom=0\r\n"
                                         << "[Logger]\r\nFileLogLevel=2\r\n"
                                         << extraSettings();
    std::ofstream(data_ / "style.conf") << "[Color]\nBackground=2060a0\nFooter=c08040\n" << extraStyle();
  }
  void TearDown() override {
    int status = 0;
    if (pid_ != 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }

  virtual std::string scratchName() const { return "program"; }
  // Further lines of kinelo2.ini and of style.conf's "Color" section.
  virtual std::string extraSettings() const { return {}; }
  virtual std::string extraStyle() const { return {}; }

  std::string log() const { return readAll(logFile_); }
  bool logged(const std::string& line, size_t times = 1) const {
    return eventually([&] { return count(log(), line) >= times; });
  }
  void shoot(const std::string& name) { Input::saveScreenPng({0, 0, 1920, 1080}, (xdg_ / (name + ".png")).string()); }

  // Starts the program and waits for its main window with the footer band drawn; the window is
  // found by its title (the project's file name once one is open).
  void start(const std::vector<std::string>& arguments = {}, const std::string& title = kTitle) {
    pid_ = startProgram(xdg_, arguments);
    ASSERT_NE(pid_, 0);
    ASSERT_TRUE(eventually([&] { return (window_ = Input::findWindow(title, pid_, &rect_)) != 0; }));
    ASSERT_TRUE(eventually([&] { return !(logFile_ = findLogFile(data_ / "Log")).empty(); }));
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(eventually([&] {
      return Input::captureScreen(rect_, rgb) &&
             near(rgb, rect_.width(), rect_.width() / 2, rect_.height() - 3, kFooter);
    })) << "no footer band";
  }

  // Opens the File menu with a click on its title and checks that its drop-down shows below it.
  void openFileMenu() {
    Input::raiseWindow(window_);
    click(rect_.left + 24, rect_.top + 12);
    std::vector<uint8_t> rgb;
    const Platform::Rect below{rect_.left + 10, rect_.top + 40, rect_.left + 60, rect_.top + 80};
    const bool shown = eventually([&] {
      return Input::captureScreen(below, rgb) && !near(rgb, below.width(), 20, 20, kBackground) &&
             !near(rgb, below.width(), 20, 20, kFooter);
    });
    if (!shown) shoot("menu");
    ASSERT_TRUE(shown) << "no drop-down below the title; see " << xdg_;
  }

  // The horizontal centres of the menu bar's titles on the screen, left to right: the runs of ink
  // along the bar, apart by more than a title's own gaps.
  std::vector<int32_t> menuTitleCentres() {
    const Platform::Rect bar{rect_.left, rect_.top + 2, rect_.right, rect_.top + 24};
    std::vector<uint8_t> rgb;
    std::vector<int32_t> centres;
    if (!Input::captureScreen(bar, rgb)) return centres;
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < bar.width(); ++x) {
      bool ink = false;
      for (int32_t y = 0; y < bar.height() && !ink; ++y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * bar.width() + x) * 3];
        ink = (p[0] * 3 + p[1] * 6 + p[2]) / 10 < 128;
      }
      if (!ink) continue;
      if (first >= 0 && x - last > 16) {
        centres.push_back(bar.left + (first + last) / 2);
        first = -1;
      }
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0) centres.push_back(bar.left + (first + last) / 2);
    return centres;
  }

  // Opens the drop-down of the bar's title at that index with a click on it.
  void openMenu(size_t index) {
    Input::raiseWindow(window_);
    std::vector<int32_t> titles;
    eventually([&] { return (titles = menuTitleCentres()).size() > index; });
    ASSERT_GT(titles.size(), index) << "titles seen: " << titles.size();
    // The keys that follow are for the drop-down: it has to be there before they are sent.
    const Platform::Rect below{titles[index] - 8, rect_.top + 40, titles[index] + 40, rect_.top + 80};
    std::vector<uint8_t> before;
    ASSERT_TRUE(Input::captureScreen(below, before));
    click(titles[index], rect_.top + 12);
    const bool shown = changes(below, before);
    if (!shown) shoot("menu");
    ASSERT_TRUE(shown) << "no drop-down below the title; see " << xdg_;
  }

  // The context menu opened at the place and the keys sent to it, then Return; back when
  // the menu has gone, so that what follows reaches the page.
  void chooseInContextMenu(int32_t x, int32_t y, std::initializer_list<uint32_t> keys) {
    Input::movePointer(x, y);
    const Platform::Rect beside{x + 4, y + 4, x + 60, y + 40};
    std::vector<uint8_t> before, menu;
    ASSERT_TRUE(Input::captureScreen(beside, before));
    Input::button(3, true);
    Input::button(3, false);
    const bool shown = changes(beside, before);
    shoot("context-menu");
    ASSERT_TRUE(shown) << "no context menu; see " << xdg_;
    ASSERT_TRUE(Input::captureScreen(beside, menu));
    for (uint32_t key : keys) tap(key);
    tap(kReturn);
    ASSERT_TRUE(changes(beside, menu)) << "the context menu stays; see " << xdg_;
  }

  // The program asked to end as the desktop's close button asks it; its exit status.
  int closeProgram() {
    Input::requestClose(window_);
    const int status = waitForExit(pid_);
    pid_ = 0;
    return status;
  }

  std::filesystem::path xdg_, data_, logFile_;
  pid_t pid_ = 0;
  uint64_t window_ = 0;
  Platform::Rect rect_;
};

}  // namespace AppTest
