// The trust questions of the real kinelo2 with a data folder of its own, answered by XTest from
// outside: an untrusted plug-in found at start-up, and a plug-in dropped on the main window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/Checksum.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

namespace Input = Platform::SyntheticInput;
using AppTest::readAll;

constexpr const char* kMainTitle = "Kinelo Cutlay2";
constexpr const char* kTrustTitle = "スクリプト・プラグインの追加";
constexpr const char* kInstallTitle = "プラグイン・スクリプトのインストール";

fs::path testPlugin(const std::string& name) { return fs::path(KINELO_TEST_PLUGIN_DIR) / (name + ".knf2"); }

void copyInto(const fs::path& file, const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
}

// Every log file of the data folder, one after the other.
std::string allLogs(const fs::path& data) {
  std::string text;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "Log", ec)) text += readAll(e.path());
  return text;
}

// Runs the main loop of this process (the drag source's side) until done or ten seconds passed.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    for (int i = 0; i < 16; ++i) Platform::MainLoop::iterate(false);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A shown top-level window of the process with that title: its X id (0 when none came) and its
// rectangle on the screen.
uint64_t waitForWindow(const char* title, pid_t pid, Platform::Rect& rect, int milliseconds = 30000) {
  uint64_t window = 0;
  pumpUntil([&] { return (window = Input::findWindow(title, pid, &rect)) != 0; }, milliseconds);
  return window;
}

void clickAt(int32_t x, int32_t y) {
  Input::movePointer(x, y);
  Input::button(1, true);
  Input::button(1, false);
}

// The confirmation's two buttons fill its last row, which ends 12 pixels above the window's
// bottom: the accepting one from the left margin, the refusing one at the right margin. (There is
// no window manager here: the window's rectangle is its client area.)
void clickAccept(const Platform::Rect& dialog) { clickAt(dialog.left + 40, dialog.bottom - 12 - 6); }
void clickRefuse(const Platform::Rect& dialog) { clickAt(dialog.right - 12 - 10, dialog.bottom - 12 - 6); }

// Waits until the question has gone: no window of its title, or the next question's.
bool waitUntilAnswered(const char* title, pid_t pid, uint64_t question) {
  return pumpUntil([&] { return Input::findWindow(title, pid, nullptr) != question; });
}

// A question as it shows on the screen, once it has been painted (its pixels stay the same over
// two captures).
std::vector<uint8_t> questionPixels(const Platform::Rect& rect) {
  std::vector<uint8_t> shown, again;
  pumpUntil([&] {
    shown = again;
    return Input::captureScreen(rect, again) && again == shown;
  });
  return shown;
}

// The rows where two pictures of one size differ, as [first, last]; {-1, -1} when none do.
std::pair<int32_t, int32_t> differingRows(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width) {
  std::pair<int32_t, int32_t> rows{-1, -1};
  const size_t stride = static_cast<size_t>(width) * 3;
  for (size_t y = 0; y * stride < a.size() && y * stride < b.size(); ++y) {
    if (!std::equal(a.begin() + y * stride, a.begin() + (y + 1) * stride, b.begin() + y * stride)) {
      if (rows.first < 0) rows.first = static_cast<int32_t>(y);
      rows.second = static_cast<int32_t>(y);
    }
  }
  return rows;
}

// The pixels of the rows [first, last] that stand out from the rows' commonest brightness (the
// text on its field).
size_t inkIn(const std::vector<uint8_t>& rgb, int32_t width, std::pair<int32_t, int32_t> rows) {
  std::vector<int> brightness;
  for (size_t i = static_cast<size_t>(rows.first) * width * 3; i < static_cast<size_t>(rows.second + 1) * width * 3;
       i += 3) {
    brightness.push_back((rgb[i] * 3 + rgb[i + 1] * 6 + rgb[i + 2]) / 10);
  }
  int counts[256] = {};
  for (int b : brightness) ++counts[b];
  const int field = static_cast<int>(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
  return static_cast<size_t>(
      std::count_if(brightness.begin(), brightness.end(), [field](int b) { return std::abs(b - field) > 64; }));
}

class TrustQuestionUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    ASSERT_TRUE(Input::available());
    xdg = TestSupport::makeScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    data = xdg / "kinelo2";
    fs::create_directories(data);
    std::ofstream(data / "kinelo2.ini") << "[Logger]\r\nFileLogLevel=2\r\n";
  }
  void TearDown() override {
    if (pid != 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  pid_t start(const std::vector<std::string>& arguments = {}) {
    pid = AppTest::startProgram(xdg, arguments);
    EXPECT_NE(pid, 0) << "cannot start kinelo2";
    return pid;
  }
  // Ends the run as the desktop's session end does; it must end by itself with code 0.
  void terminate() {
    ::kill(pid, SIGTERM);
    const int status = AppTest::waitForExit(pid);
    pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  // The scans of the plug-in folders are over (and every start-up question asked) once the edit
  // service has chosen its scene.
  bool scansDone() {
    Platform::Rect rect;
    return waitForWindow(kMainTitle, pid, rect) != 0 &&
           pumpUntil([&] { return allLogs(data).find("[Edit::EditService::updateScene]") != std::string::npos; },
                     30000);
  }

  fs::path xdg, data;
  pid_t pid = 0;
};

TEST_F(TrustQuestionUiTest, AnUntrustedPluginIsAskedAboutAtStartUpAndTheAnswerIsKept) {
  // Asked in the scan's order: the folder's own file, then the sub-folder's.
  copyInto(testPlugin("filter_plugin"), data / "Plugin");
  copyInto(testPlugin("filter_listed"), data / "Plugin" / "sub");
  start();
  Platform::Rect rect;
  uint64_t question = waitForWindow(kTrustTitle, pid, rect);
  ASSERT_NE(question, 0u);
  const Platform::Rect firstRect = rect;
  const std::vector<uint8_t> first = questionPixels(rect);
  clickAccept(rect);
  ASSERT_TRUE(waitUntilAnswered(kTrustTitle, pid, question));
  question = waitForWindow(kTrustTitle, pid, rect);
  ASSERT_NE(question, 0u) << "no question about the second plug-in";
  // The questions differ in the key's row alone ("filter_plugin.knf2", then the longer
  // "sub\filter_listed.knf2"): one line of text, which holds more ink the second time.
  const std::vector<uint8_t> second = questionPixels(rect);
  ASSERT_EQ(rect.width(), firstRect.width());
  ASSERT_EQ(rect.height(), firstRect.height());
  const std::pair<int32_t, int32_t> keyRow = differingRows(first, second, rect.width());
  ASSERT_GE(keyRow.first, 0) << "both questions look the same";
  EXPECT_LT(keyRow.second - keyRow.first, 30) << "rows " << keyRow.first << " to " << keyRow.second;
  EXPECT_GT(inkIn(second, rect.width(), keyRow), inkIn(first, rect.width(), keyRow) * 11 / 10);
  clickRefuse(rect);
  ASSERT_TRUE(waitUntilAnswered(kTrustTitle, pid, question));
  ASSERT_TRUE(scansDone());
  EXPECT_EQ(Input::findWindow(kTrustTitle, pid, nullptr), 0u) << "asked a third time";
  terminate();

  std::string log = allLogs(data);
  EXPECT_NE(log.find("LoadLibrary: " + (data / "Plugin" / "filter_plugin.knf2").string()), std::string::npos) << log;
  EXPECT_EQ(log.find("filter_listed"), std::string::npos) << log;
  std::string hash;
  ASSERT_EQ(Platform::Checksum::sha256File((data / "Plugin" / "filter_plugin.knf2").string(), hash), 0);
  // The refused file is not on the list, so the next start asks again.
  EXPECT_EQ(readAll(data / "module.ini"), "[filter_plugin.knf2]\r\ntrust=1\r\nhash=" + hash + "\r\n");

  // The next start uses the accepted file without asking and asks about the refused one again;
  // the close box refuses too.
  fs::remove_all(data / "Log");
  start();
  question = waitForWindow(kTrustTitle, pid, rect);
  ASSERT_NE(question, 0u);
  EXPECT_TRUE(Input::requestClose(question));
  ASSERT_TRUE(waitUntilAnswered(kTrustTitle, pid, question));
  ASSERT_TRUE(scansDone());
  EXPECT_EQ(Input::findWindow(kTrustTitle, pid, nullptr), 0u) << "asked twice";
  terminate();
  log = allLogs(data);
  EXPECT_NE(log.find("LoadLibrary: " + (data / "Plugin" / "filter_plugin.knf2").string()), std::string::npos) << log;
  EXPECT_EQ(log.find("filter_listed"), std::string::npos) << log;
  EXPECT_EQ(readAll(data / "module.ini"), "[filter_plugin.knf2]\r\ntrust=1\r\nhash=" + hash + "\r\n");
}

// The session's end while the question waits for its answer: the program ends by itself, and the
// plug-in counts as refused.
TEST_F(TrustQuestionUiTest, TheSessionsEndWhileTheQuestionIsOpenEndsTheProgramAsARefusal) {
  copyInto(testPlugin("filter_plugin"), data / "Plugin");
  start();
  Platform::Rect rect;
  ASSERT_NE(waitForWindow(kTrustTitle, pid, rect), 0u);
  terminate();
  const std::string log = allLogs(data);
  EXPECT_EQ(log.find("LoadLibrary: " + (data / "Plugin" / "filter_plugin.knf2").string()), std::string::npos) << log;
  EXPECT_EQ(readAll(data / "module.ini").find("filter_plugin"), std::string::npos);
}

class DroppedPluginUiTest : public TrustQuestionUiTest {
 protected:
  // Drags the file from a window of this process onto the middle of the main window's edit
  // preview and lets it go once the program has taken the drag.
  void dropOnMainWindow(const fs::path& file) {
    Platform::Rect main;
    ASSERT_NE(waitForWindow(kMainTitle, pid, main), 0u);
    const std::string title = "trust drag source";
    // Away from the main window, at the screen's lower right.
    const Platform::Point from{1830, 990};
    const uintptr_t source =
        Input::openDragSource(title, {"file://" + file.string()}, {from.x - 30, from.y - 30, from.x + 30, from.y + 30});
    ASSERT_NE(source, 0u);
    ASSERT_TRUE(pumpUntil([&] { return Input::findWindow(title, 0, nullptr) != 0; }));
    // The edit preview takes the middle of the upper part of the window.
    const Platform::Point into{(main.left + main.right) / 2, main.top + (main.bottom - main.top) * 35 / 100};
    Input::movePointer(from.x, from.y);
    Input::button(1, true);
    for (int step = 1; step <= 20; ++step) {
      Input::movePointer(from.x + (into.x - from.x) * step / 20, from.y + (into.y - from.y) * step / 20);
      pumpUntil([] { return true; });
    }
    // The window answers only when the drag moves; it keeps moving by a pixel until the preview
    // (which may still be on its way) takes it.
    int wiggle = 0;
    const bool accepted = pumpUntil(
        [&] {
          Input::movePointer(into.x + (++wiggle % 2), into.y);
          return Input::dragSourceAccepted(source);
        },
        30000);
    Input::button(1, false);
    EXPECT_TRUE(accepted) << "the main window did not take the drag";
    // The source waits for the program's answer, which comes after the question.
    Platform::Rect dialog;
    const uint64_t question = waitForWindow(kInstallTitle, pid, dialog);
    EXPECT_NE(question, 0u) << "no install question";
    if (question != 0) {
      answer(dialog);
      EXPECT_TRUE(waitUntilAnswered(kInstallTitle, pid, question));
    }
    Input::closeDragSource(source);
  }

  std::function<void(const Platform::Rect&)> answer;
};

// A process of this one's children that runs kinelo2 (the restarted program), or 0.
pid_t findRestartedProgram() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = readAll(e.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(kinelo2)") == std::string::npos) continue;
    // After ") ": the state, then the parent.
    const pid_t parent = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
    if (parent == ::getpid()) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

TEST_F(DroppedPluginUiTest, AcceptedItIsCopiedIntoThePluginFolderTrustedAndTheProgramRestarts) {
  // The restarted program is started by a helper of the first; it becomes this process's child
  // when the first ends, so that the test can end it too.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  start();
  ASSERT_TRUE(scansDone());
  answer = clickAccept;
  dropOnMainWindow(testPlugin("filter_plugin"));
  // The restart ends this run; the file is copied on the way out.
  const int status = AppTest::waitForExit(pid);
  pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ASSERT_TRUE(fs::exists(data / "Plugin" / "filter_plugin.knf2"));
  EXPECT_EQ(readAll(data / "Plugin" / "filter_plugin.knf2"), readAll(testPlugin("filter_plugin")));
  std::string hash;
  ASSERT_EQ(Platform::Checksum::sha256File(testPlugin("filter_plugin").string(), hash), 0);
  EXPECT_EQ(readAll(data / "module.ini"), "[filter_plugin.knf2]\r\ntrust=1\r\nhash=" + hash + "\r\n");

  ASSERT_TRUE(pumpUntil([&] { return (pid = findRestartedProgram()) != 0; })) << "no restart";
  // The restarted program loads the installed plug-in without a question.
  ASSERT_TRUE(scansDone());
  EXPECT_EQ(Input::findWindow(kTrustTitle, pid, nullptr), 0u);
  terminate();
  EXPECT_NE(allLogs(data).find("LoadLibrary: " + (data / "Plugin" / "filter_plugin.knf2").string()), std::string::npos);
}

TEST_F(DroppedPluginUiTest, RefusedNothingIsCopiedAndTheTrustListStaysAsItWas) {
  // A trusted plug-in is there already: its list is read and kept, not rewritten.
  copyInto(testPlugin("filter_plugin"), data / "Plugin");
  std::string hash;
  ASSERT_EQ(Platform::Checksum::sha256File((data / "Plugin" / "filter_plugin.knf2").string(), hash), 0);
  const std::string list = "[filter_plugin.knf2]\r\ntrust=1\r\nhash=" + hash + "\r\n";
  std::ofstream(data / "module.ini", std::ios::binary) << list;
  const auto written = fs::last_write_time(data / "module.ini");
  start();
  ASSERT_TRUE(scansDone());
  answer = clickRefuse;
  dropOnMainWindow(testPlugin("filter_listed"));
  EXPECT_EQ(Input::findWindow(kInstallTitle, pid, nullptr), 0u);
  terminate();
  EXPECT_FALSE(fs::exists(data / "Plugin" / "filter_listed.knf2"));
  EXPECT_FALSE(fs::exists(data / "restart.knp2"));
  EXPECT_EQ(readAll(data / "module.ini"), list);
  EXPECT_EQ(fs::last_write_time(data / "module.ini"), written);
}

}  // namespace
