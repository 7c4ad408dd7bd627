// The real program's File menu driven from its menu bar by XTest, with the desktop's file chooser
// answered by typing paths, checked by its log lines, the files it writes and screenshots.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "foundation/IniFile.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/SyntheticTyping.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace Input = Platform::SyntheticInput;

namespace {

constexpr const char* kTitle = "Kinelo Cutlay2";
constexpr uint32_t kDown = 0xff54, kRight = 0xff53, kReturn = 0xff0d, kHome = 0xff50, kEscape = 0xff1b, kControl = 0xffe3,
                   kShift = 0xffe1, kEnd = 0xff57, kTab = 0xff09;

// The File menu's rows as Down presses from its title (separators are skipped).
enum Row { New = 1, Open, Close, Recent, Backups, Save, SaveAs, Output, SaveAndExit, Exit };

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBackground{0x20, 0x60, 0xa0};
constexpr Rgb kFooter{0xc0, 0x80, 0x40};

bool near(const std::vector<uint8_t>& rgb, int32_t width, int32_t x, int32_t y, Rgb c) {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
}

using AppTest::eventually;

void tap(uint32_t keysym) { TestSupport::tapKey(keysym); }

void chord(uint32_t modifier, uint32_t keysym) {
  Input::key(modifier, true);
  tap(keysym);
  Input::key(modifier, false);
}

// Types ASCII text on the US layout the X server starts with.
void type(const std::string& text) { TestSupport::typeAscii(text, 15); }

using AppTest::findLogFile;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void writeProject(const fs::path& path, const fs::path& storedPath, int32_t width) {
  Edit::Project project;
  project.findOrCreateScene(0)->width = width;
  project.path = storedPath.wstring();
  Edit::Project::writeProjectFile(project, path.wstring());
}

int32_t readWidth(const fs::path& path) {
  Edit::Project project;
  Edit::Project::readProjectFile(project, path.wstring());
  return project.findOrCreateScene(0)->width;
}

class FileMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    xdg_ = TestSupport::makeScratchFolder("file-menu");
    data_ = xdg_ / "kinelo2";
    fs::create_directories(data_ / "Backup");
    std::ofstream(data_ / "kinelo2.ini") << "[Window]\r\nx=100\r\ny=60\r\nw=900\r\nh=640\r\nzoom=0\r\n"
                                         << "[Logger]\r\nFileLogLevel=2\r\n";
    std::ofstream(data_ / "style.conf") << "[Color]\nBackground=2060a0\nFooter=c08040\n";
  }
  void TearDown() override {
    int status = 0;
    if (pid_ != 0 && ::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }

  std::string log() const { return AppTest::readAll(logFile_); }
  bool logged(const std::string& line, size_t times = 1) const {
    return eventually([&] { return count(log(), line) >= times; });
  }
  void shoot(const std::string& name) { Input::saveScreenPng({0, 0, 1920, 1080}, (xdg_ / (name + ".png")).string()); }

  // Starts the program and waits for its main window with the footer band drawn.
  void start() {
    pid_ = AppTest::startProgram(xdg_);
    ASSERT_NE(pid_, 0);
    ASSERT_TRUE(eventually([&] { return (window_ = Input::findWindow(kTitle, pid_, &rect_)) != 0; }));
    ASSERT_TRUE(eventually([&] { return !(logFile_ = findLogFile(data_ / "Log")).empty(); }));
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(eventually([&] {
      return Input::captureScreen(rect_, rgb) && near(rgb, rect_.width(), rect_.width() / 2, rect_.height() - 3, kFooter);
    })) << "no footer band";
  }

  // Opens the File menu with a click on its title and checks that its drop-down shows below it.
  void openFileMenu() {
    Input::raiseWindow(window_);
    Input::movePointer(rect_.left + 24, rect_.top + 12);
    Input::button(1, true);
    Input::button(1, false);
    std::vector<uint8_t> rgb;
    const Platform::Rect below{rect_.left + 10, rect_.top + 40, rect_.left + 60, rect_.top + 80};
    const bool shown = eventually([&] {
      return Input::captureScreen(below, rgb) && !near(rgb, below.width(), 20, 20, kBackground) &&
             !near(rgb, below.width(), 20, 20, kFooter);
    });
    if (!shown) shoot("menu");
    ASSERT_TRUE(shown) << "no drop-down below the title; see " << xdg_;
  }

  void choose(int row, bool intoSubMenu = false) {
    openFileMenu();
    for (int i = 0; i < row; ++i) tap(kDown);
    if (intoSubMenu) tap(kRight);
    tap(kReturn);
  }

  // Waits for a chooser of the program on top of the main window.
  bool chooserShown(const char* title) {
    Platform::Rect r;
    const bool shown = eventually([&] { return Input::findWindow(title, pid_, &r) != 0; });
    if (!shown) shoot(title);
    return shown;
  }
  bool chooserGone(const char* title) {
    Platform::Rect r;
    return eventually([&] { return Input::findWindow(title, pid_, &r) == 0; });
  }

  // The location typed into the chooser, replacing what its name field held. The name goes first and
  // the folder before it: the chooser completes names only while the cursor is at the end.
  void answer(const fs::path& path, bool openMode) {
    // The chooser takes keys once it has settled; a loaded machine needs the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (openMode) {
      chord(kControl, 'l');
    } else {
      chord(kControl, 'a');
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    type(path.filename().string());
    if (path.has_parent_path()) {
      tap(kHome);
      type(path.parent_path().string() + "/");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    shoot("typed");
    tap(kReturn);
  }

  fs::path xdg_, data_, logFile_;
  pid_t pid_ = 0;
  uint64_t window_ = 0;
  Platform::Rect rect_;
};

TEST_F(FileMenuTest, TheProjectLifeCycleRunsFromTheMenuBar) {
  const fs::path film = xdg_ / "film.knp2";
  writeProject(film, film, 1280);
  const fs::path stored = xdg_ / "stored";
  fs::create_directories(stored);
  writeProject(data_ / "Backup" / "AutoBackup_2026-01-02_03-04-05-006.knp2", stored / "orig.knp2", 640);

  ASSERT_NO_FATAL_FAILURE(start());
  std::vector<uint8_t> rgb;

  // Open: the chooser typed into.
  choose(Open);
  ASSERT_TRUE(chooserShown("Open File"));
  answer(film, true);
  ASSERT_TRUE(logged("load project file : " + film.string())) << log();
  ASSERT_TRUE(chooserGone("Open File"));

  // Save as a name typed without its extension: the file gets ".knp2" and reads back equal.
  const fs::path saved = xdg_ / "saved.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  answer(xdg_ / "saved", false);
  ASSERT_TRUE(logged("save project file : " + saved.string())) << log();
  // The line comes before the file is written; the file appears whole, renamed into place.
  ASSERT_TRUE(eventually([&] { return fs::exists(saved); }));
  EXPECT_FALSE(fs::exists(xdg_ / "saved"));
  EXPECT_EQ(readWidth(saved), 1280);

  // Save writes the same file again, without a chooser.
  choose(Save);
  ASSERT_TRUE(logged("save project file : " + saved.string(), 2)) << log();

  // Save as onto an existing file: the question comes, No keeps the chooser open.
  const std::string before = AppTest::readAll(film);
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  answer(film, false);
  Platform::Rect box;
  ASSERT_TRUE(eventually([&] { return Input::findWindow("名前を付けて保存の確認", pid_, &box) != 0; }))
      << "no overwrite question";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  shoot("question");
  tap(kReturn);  // No is the default
  ASSERT_TRUE(eventually([&] { return Input::findWindow("名前を付けて保存の確認", pid_, &box) == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(chooserShown("Save File"));
  tap(kEscape);
  ASSERT_TRUE(chooserGone("Save File"));
  EXPECT_EQ(count(log(), "save project file : " + film.string()), 0u) << log();
  EXPECT_EQ(AppTest::readAll(film), before);

  // The recent list's first entry is the newest: the saved file.
  choose(Recent, true);
  ASSERT_TRUE(logged("load project file : " + saved.string())) << log();

  // A backup keeps only its stored folder: the next save asks for a name there.
  choose(Backups, true);
  ASSERT_TRUE(logged("AutoBackup_2026-01-02_03-04-05-006.knp2")) << log();
  choose(Save);
  ASSERT_TRUE(chooserShown("Save File"));
  answer("fromstored", false);
  const fs::path fromStored = stored / "fromstored.knp2";
  ASSERT_TRUE(logged("save project file : " + fromStored.string())) << log();
  ASSERT_TRUE(eventually([&] { return fs::exists(fromStored); }));
  EXPECT_EQ(readWidth(fromStored), 640);

  // A recent entry whose file is gone: the box, and the project stays.
  fs::remove(fromStored);
  choose(Recent, true);
  ASSERT_TRUE(logged("指定のファイルが存在しません")) << log();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tap(kReturn);
  choose(Save);
  ASSERT_TRUE(logged("save project file : " + fromStored.string(), 2)) << log();
  EXPECT_TRUE(eventually([&] { return fs::exists(fromStored); }));

  // Close, then the footer band is drawn again; exit ends the program with the history written.
  choose(Close);
  ASSERT_TRUE(eventually([&] {
    return Input::captureScreen(rect_, rgb) && near(rgb, rect_.width(), rect_.width() / 2, rect_.height() - 3, kFooter);
  }));
  shoot("closed");
  choose(Exit);
  const int status = AppTest::waitForExit(pid_);
  pid_ = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  System::IniFile history;
  history.loadFile((data_ / "history.ini").wstring());
  const System::IniFile::SectionRef project = history.getSection("project");
  EXPECT_EQ(project.findValue("1").text, fromStored.string());
  EXPECT_EQ(project.findValue("2").text, saved.string());
  EXPECT_EQ(project.findValue("3").text, film.string());
}

// The new-project dialog typed into: the project saved holds the values, kinelo2.ini keeps them
// after the exit, and the next new project opens with them.
TEST_F(FileMenuTest, ANewProjectTakesItsTypedSettingsIntoTheFileAndTheNextStart) {
  // The dialog's OK button: the bottom-right of the button row.
  const auto pressOk = [&](const Platform::Rect& dialog) {
    Input::movePointer(dialog.right - 30, dialog.bottom - 20);
    Input::button(1, true);
    Input::button(1, false);
  };
  // The field with the focus replaced by typing, then Tab to the next.
  const auto retype = [](const std::string& text) {
    tap(kEnd);
    Input::key(kShift, true);
    tap(kHome);
    Input::key(kShift, false);
    type(text);
    tap(kTab);
  };
  const char* dialogTitle = "プロジェクトを新規作成";

  ASSERT_NO_FATAL_FAILURE(start());
  choose(New);
  Platform::Rect dialog;
  ASSERT_TRUE(eventually([&] { return Input::findWindow(dialogTitle, pid_, &dialog) != 0; })) << "no dialog";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The first field has the focus: width, height, rate, sampling rate.
  retype("1280");
  retype("720");
  retype("24");
  retype("48000");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  shoot("new-project");
  pressOk(dialog);
  ASSERT_TRUE(eventually([&] { return Input::findWindow(dialogTitle, pid_, &dialog) == 0; })) << "the dialog stays";
  ASSERT_TRUE(logged("create project file")) << log();

  const fs::path saved = xdg_ / "typed.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  answer(saved, false);
  ASSERT_TRUE(logged("save project file : " + saved.string())) << log();
  ASSERT_TRUE(eventually([&] { return fs::exists(saved); }));
  const std::string file = AppTest::readAll(saved);
  for (const char* line : {"video.width=1280", "video.height=720", "video.rate=24", "video.scale=1", "audio.rate=48000"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
  }

  choose(Exit);
  int status = AppTest::waitForExit(pid_);
  pid_ = 0;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string ini = AppTest::readAll(data_ / "kinelo2.ini");
  EXPECT_NE(ini.find("ProjectWidth=1280"), std::string::npos) << ini;

  // The next new project opens with the size last accepted: taken as it stands, it is saved so.
  ASSERT_NO_FATAL_FAILURE(start());
  choose(New);
  ASSERT_TRUE(eventually([&] { return Input::findWindow(dialogTitle, pid_, &dialog) != 0; })) << "no dialog";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  pressOk(dialog);
  ASSERT_TRUE(eventually([&] { return Input::findWindow(dialogTitle, pid_, &dialog) == 0; }));
  const fs::path again = xdg_ / "again.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  answer(again, false);
  ASSERT_TRUE(eventually([&] { return fs::exists(again); }));
  const std::string second = AppTest::readAll(again);
  EXPECT_NE(second.find("video.width=1280"), std::string::npos) << second;
  EXPECT_NE(second.find("video.height=720"), std::string::npos) << second;
  choose(Exit);
  status = AppTest::waitForExit(pid_);
  pid_ = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
