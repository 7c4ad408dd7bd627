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
#include "platform/system/Checksum.h"
#include "platform/window/Clipboard.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "tests/app/ProgramDriver.h"
#include "tests/plugin/FfmpegSupport.h"
#include "tests/support/SyntheticTyping.h"

namespace fs = std::filesystem;
using namespace AppTest;

namespace {

// The File menu's rows as Down presses from its title (separators are skipped).
enum Row { New = 1, Open, Close, Recent, Backups, Save, SaveAs, Output, SaveAndExit, Exit };

// Types ASCII text on the US layout the X server starts with.
void type(const std::string& text) { TestSupport::typeAscii(text, 15); }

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

class FileMenuTest : public ProgramFixture {
 protected:
  std::string scratchName() const override { return "file-menu"; }

  void choose(int row, bool intoSubMenu = false) {
    openFileMenu();
    for (int i = 0; i < row; ++i) tap(kDown);
    if (intoSubMenu) tap(kRight);
    tap(kReturn);
  }

  static constexpr const char* kQuestion = "名前を付けて保存の確認";

  // Waits for a chooser of the program on top of the main window.
  bool chooserShown(const char* title) {
    chooser_ = title;
    Platform::Rect r;
    const bool shown = eventually([&] { return Input::findWindow(title, pid_, &r) != 0; });
    if (!shown) shoot(title);
    return shown;
  }
  // Waits for the window of that title to stand drawn; its X id, 0 when it did not. The program's
  // boxes and choosers are modal: once one is shown it takes the keys, whichever window has the
  // desktop's focus.
  uint64_t drawn(const char* title) {
    Platform::Rect r;
    if (!settled(title, pid_, r)) {
      shoot(std::string("drawn-") + title);
      return 0;
    }
    return Input::findWindow(title, pid_, &r);
  }
  bool chooserGone(const char* title) {
    Platform::Rect r;
    return eventually([&] { return Input::findWindow(title, pid_, &r) == 0; });
  }

  // What the chooser's focused field holds as the program sees it: selected and copied to the
  // clipboard. The clipboard held something else before, so that the old text does not pass for it;
  // reading it runs this process's loop, which also answers a paste the program asked for before.
  std::string fieldText(const std::string& before) {
    chord(kControl, 'a');
    chord(kControl, 'c');
    std::string text = before;
    eventually([&] { return Platform::Clipboard::getText(text) && text != before; });
    return text;
  }

  // The location put into the chooser, replacing what its name field held. The name is typed first
  // and the folder pasted before it: the chooser completes names only while the cursor is at the
  // end. Keys typed into the chooser get lost: the first ones after Ctrl+L while the location field
  // is being made, and any typed while the completion list the chooser pops up for a moment after
  // a "/" holds the keyboard focus; so the folder is pasted whole, the field read back, and the
  // location put in again until the field holds it exactly, and only then accepted. The list can
  // also come up after the check, once the folder has loaded, and take the Return: it is pressed
  // again, after another check, until the chooser has closed or asked its question.
  void answer(const fs::path& path, bool openMode) {
    // Keys sent before the chooser stands drawn could still reach the main window.
    Platform::Rect r;
    ASSERT_TRUE(settled(chooser_, pid_, r)) << chooser_ << "; see " << xdg_;
    if (openMode) chord(kControl, 'l');
    const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : "";
    const std::string clip = path.has_parent_path() ? folder : "(no copy from the chooser)";
    std::string held;
    for (int attempt = 0; attempt < 8; ++attempt) {
      if (held != path.string()) {
        ASSERT_TRUE(Platform::Clipboard::setText(clip));
        chord(kControl, 'a');
        type(path.filename().string());
        if (path.has_parent_path()) {
          tap(kHome);
          // The name drawn first, so that the change looked for is the paste's.
          ASSERT_TRUE(settled(chooser_, pid_, r));
          std::vector<uint8_t> before, now;
          ASSERT_TRUE(Input::captureScreen(r, before));
          chord(kControl, 'v');
          // The program asks this process for the text: its loop runs until the chooser shows a
          // change.
          eventually([&] {
            for (int i = 0; i < 20; ++i) Platform::MainLoop::iterate(false);
            return Input::captureScreen(r, now) && now != before;
          });
        }
        held = fieldText(clip);
        continue;
      }
      shoot("typed");
      tap(kReturn);
      Platform::Rect box;
      if (eventually([&] {
            return Input::findWindow(chooser_, pid_, &box) == 0 || Input::findWindow(kQuestion, pid_, &box) != 0;
          })) {
        return;
      }
      held = fieldText(clip);
    }
    FAIL() << "the chooser's field held \"" << held << "\" and it did not close; see " << xdg_;
  }

  std::string chooser_;  // the title of the chooser shown last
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
  ASSERT_NO_FATAL_FAILURE(answer(film, true));
  ASSERT_TRUE(logged("load project file : " + film.string())) << log();
  ASSERT_TRUE(chooserGone("Open File"));

  // Save as a name typed without its extension: the file gets ".knp2" and reads back equal.
  const fs::path saved = xdg_ / "saved.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  ASSERT_NO_FATAL_FAILURE(answer(xdg_ / "saved", false));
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
  ASSERT_NO_FATAL_FAILURE(answer(film, false));
  Platform::Rect box;
  ASSERT_TRUE(eventually([&] { return Input::findWindow(kQuestion, pid_, &box) != 0; })) << "no overwrite question";
  ASSERT_NE(drawn(kQuestion), 0u) << "see " << xdg_;
  shoot("question");
  tap(kReturn);  // No is the default
  ASSERT_TRUE(eventually([&] { return Input::findWindow(kQuestion, pid_, &box) == 0; }));
  ASSERT_NE(drawn("Save File"), 0u) << "see " << xdg_;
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
  ASSERT_NO_FATAL_FAILURE(answer("fromstored", false));
  const fs::path fromStored = stored / "fromstored.knp2";
  ASSERT_TRUE(logged("save project file : " + fromStored.string())) << log();
  ASSERT_TRUE(eventually([&] { return fs::exists(fromStored); }));
  EXPECT_EQ(readWidth(fromStored), 640);

  // A recent entry whose file is gone: the box, and the project stays.
  fs::remove(fromStored);
  choose(Recent, true);
  ASSERT_TRUE(logged("指定のファイルが存在しません")) << log();
  // The box has the program's name for its title; the main window has the project's.
  const uint64_t missing = drawn(kTitle);
  ASSERT_NE(missing, 0u) << "no box; see " << xdg_;
  tap(kReturn);
  ASSERT_TRUE(eventually([&] { return Input::findWindow(kTitle, pid_, &box) != missing; })) << "the box stays";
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

// The footer's left text (project, scene, size, rate) is the same after Ctrl+S and after Save as as
// before them: the saving status is the footer's progress text, cleared when the save ends.
TEST_F(FileMenuTest, SavingLeavesTheFootersLeftTextAsItWas) {
  const fs::path film = xdg_ / "film.knp2";
  writeProject(film, film, 1280);
  ASSERT_NO_FATAL_FAILURE(start({film.string()}, "film.knp2"));
  const Platform::Rect band{rect_.left + 2, rect_.bottom - 22, rect_.left + rect_.width() / 2, rect_.bottom - 2};
  std::vector<uint8_t> before, now;
  const auto inked = [&](const std::vector<uint8_t>& rgb) {
    int n = 0;
    for (int32_t y = 0; y < band.height(); ++y) {
      for (int32_t x = 0; x < band.width(); ++x) n += !near(rgb, band.width(), x, y, kFooter);
    }
    return n;
  };
  ASSERT_TRUE(eventually([&] { return Input::captureScreen(band, before) && inked(before) > 50; })) << "no left text";
  // The text is settled once two captures apart agree.
  bool settled = false;
  for (int i = 0; i < 30 && !settled; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(Input::captureScreen(band, now));
    settled = now == before;
    before = now;
  }
  ASSERT_TRUE(settled);

  Input::raiseWindow(window_);
  chord(kControl, 's');
  ASSERT_TRUE(logged("save project file : " + film.string())) << log();
  EXPECT_TRUE(eventually([&] { return Input::captureScreen(band, now) && now == before; })) << "after Ctrl+S";

  const fs::path saved = xdg_ / "saved.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  ASSERT_NO_FATAL_FAILURE(answer(saved, false));
  ASSERT_TRUE(logged("save project file : " + saved.string())) << log();
  ASSERT_TRUE(chooserGone("Save File"));
  EXPECT_TRUE(eventually([&] { return Input::captureScreen(band, now) && inked(now) > 50; })) << "after Save as";
  shoot("after-save-as");
}

// "ファイル出力" > "AVIファイル出力" from the menu bar, the file named in the chooser: ffprobe and ffmpeg
// read back the scene's frames, size, rate and pixels.
TEST_F(FileMenuTest, AnAviWrittenFromTheMenuIsTheSceneForFfmpeg) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path project = xdg_ / "red.knp2";
  // Ten frames of 64 x 36 at 30000/1001, covered by a red figure far larger than the frame.
  std::ofstream(project, std::ios::binary)
      << "[project]\r\nversion=2003700\r\n[scene.0]\r\nscene=0\r\nvideo.width=64\r\nvideo.height=36\r\n"
         "video.rate=30000\r\nvideo.scale=1001\r\n"
         "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\nサイズ=2000\r\n色=ff0000\r\n"
         "[0.1]\r\neffect.name=標準描画\r\n";
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "red.knp2"));

  const fs::path avi = xdg_ / "red.avi";
  choose(Output, true);  // its first entry is the AVI writer
  ASSERT_TRUE(chooserShown("AVIファイル出力"));
  // The chooser opens in the project's folder: the name alone is typed.
  ASSERT_NO_FATAL_FAILURE(answer(avi.filename(), false));
  ASSERT_TRUE(logged("export file start : " + avi.string())) << log();
  ASSERT_TRUE(logged("export file complete")) << log();
  ASSERT_TRUE(chooserGone("AVIファイル出力"));

  EXPECT_EQ(PluginTest::output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                               "stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
                               avi.string() + "'"),
            "64,36,30000/1001,10\n");
  for (const int32_t n : {0, 9}) {
    const std::string rgb = PluginTest::ffmpegFrame(avi, n, "rgb24");
    ASSERT_EQ(rgb.size(), 64u * 36 * 3) << "frame " << n;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      ASSERT_EQ(static_cast<uint8_t>(rgb[i]), 255) << "frame " << n << " pixel " << i / 3;
      ASSERT_EQ(static_cast<uint8_t>(rgb[i + 1]), 0) << "frame " << n << " pixel " << i / 3;
      ASSERT_EQ(static_cast<uint8_t>(rgb[i + 2]), 0) << "frame " << n << " pixel " << i / 3;
    }
  }
}

// An input plug-in whose read of frame 3 faults, as the movie object of a project: the AVI output
// from the menu bar ends as failed and names the frame, instead of saying it is complete.
TEST_F(FileMenuTest, AnOutputWhoseFrameLostItsMovieToAPlugInFaultEndsAsFailedNamingTheFrame) {
  if (!PluginTest::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path plugin = data_ / "Plugin" / "input_plugin.kni2";
  fs::create_directories(plugin.parent_path());
  fs::copy_file(fs::path(KINELO_TEST_PLUGIN_DIR) / "input_plugin.knf2", plugin);
  std::string hash;
  ASSERT_EQ(Platform::Checksum::sha256File(plugin.string(), hash), 0);
  std::ofstream(data_ / "module.ini") << "[input_plugin.kni2]\r\ntrust=1\r\nhash=" << hash << "\r\n";
  // The plug-in's media record (tests/plugin/plugins/input_plugin.c): 64 x 36 RGB pictures at 30
  // frames a second, no sound, and a read through NULL for frame 3.
  const int32_t media[16] = {1, 0, 24, 64, 36, 30, 1, 10, 1, 16, 2, 8000, 0, 0, 0, 3};
  const fs::path movie = xdg_ / "faulty.tin";
  std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(media), sizeof(media));
  const fs::path project = xdg_ / "faulty.knp2";
  std::ofstream(project, std::ios::binary)
      << "[project]\r\nversion=2003700\r\n[scene.0]\r\nscene=0\r\nvideo.width=64\r\nvideo.height=36\r\n"
         "video.rate=30\r\nvideo.scale=1\r\n"
         "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=動画ファイル\r\nファイル="
      << movie.string() << "\r\n[0.1]\r\neffect.name=標準描画\r\n";
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "faulty.knp2"));

  const fs::path avi = xdg_ / "faulty.avi";
  choose(Output, true);
  ASSERT_TRUE(chooserShown("AVIファイル出力"));
  ASSERT_NO_FATAL_FAILURE(answer(avi.filename(), false));
  ASSERT_TRUE(logged("export file start : " + avi.string())) << log();
  ASSERT_TRUE(logged("export file failed")) << log();
  const std::string text = log();
  EXPECT_NE(text.find("table.func_read_video() structured exception"), std::string::npos) << text;
  const size_t named = text.find("frames a plug-in failed to render: 3");
  ASSERT_NE(named, std::string::npos) << text;
  EXPECT_TRUE(std::isspace(static_cast<unsigned char>(text[named + 36]))) << "frame 3 alone: " << text.substr(named);
  EXPECT_EQ(text.find("export file complete"), std::string::npos) << text;
  // The file holds every frame; the one that faulted lacks the movie's picture.
  EXPECT_EQ(PluginTest::output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                               "stream=nb_read_frames -of csv=p=0 '" +
                               avi.string() + "'"),
            "10\n");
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
  ASSERT_TRUE(settled(dialogTitle, pid_, dialog)) << "see " << xdg_;
  // The first field has the focus: width, height, rate, sampling rate.
  retype("1280");
  retype("720");
  retype("24");
  retype("48000");
  shoot("new-project");
  pressOk(dialog);
  ASSERT_TRUE(eventually([&] { return Input::findWindow(dialogTitle, pid_, &dialog) == 0; })) << "the dialog stays";
  ASSERT_TRUE(logged("create project file")) << log();

  const fs::path saved = xdg_ / "typed.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  ASSERT_NO_FATAL_FAILURE(answer(saved, false));
  ASSERT_TRUE(logged("save project file : " + saved.string())) << log();
  ASSERT_TRUE(eventually([&] { return fs::exists(saved); }));
  const std::string file = AppTest::readAll(saved);
  for (const char* line :
       {"video.width=1280", "video.height=720", "video.rate=24", "video.scale=1", "audio.rate=48000"}) {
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
  // Clicked where its OK button is drawn.
  ASSERT_TRUE(settled(dialogTitle, pid_, dialog)) << "see " << xdg_;
  pressOk(dialog);
  ASSERT_TRUE(eventually([&] { return Input::findWindow(dialogTitle, pid_, &dialog) == 0; }));
  const fs::path again = xdg_ / "again.knp2";
  choose(SaveAs);
  ASSERT_TRUE(chooserShown("Save File"));
  ASSERT_NO_FATAL_FAILURE(answer(again, false));
  ASSERT_TRUE(eventually([&] { return fs::exists(again); }));
  const std::string second = AppTest::readAll(again);
  EXPECT_NE(second.find("video.width=1280"), std::string::npos) << second;
  EXPECT_NE(second.find("video.height=720"), std::string::npos) << second;
  choose(Exit);
  status = AppTest::waitForExit(pid_);
  pid_ = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A project written by hand, opened by the program at its start.
class ProjectNumbersTest : public ProgramFixture {
 protected:
  std::string scratchName() const override { return "project-numbers"; }
};

TEST_F(ProjectNumbersTest, AValueThatIsNoFiniteDecimalIsReportedAndItsItemKeepsItsDefault) {
  const fs::path project = xdg_ / "numbers.knp2";
  std::ofstream(project, std::ios::binary)
      << "[project]\r\nversion=2003700\r\n[scene.0]\r\nscene=0\r\nvideo.width=640\r\nvideo.height=480\r\n"
         "video.rate=30\r\nvideo.scale=1\r\n"
         "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\n"
         "[0.1]\r\neffect.name=標準描画\r\nX=0,100,直線移動(時間制御),0|nan,nan,nan,nan\r\n"
         "[1]\r\nlayer=0\r\nframe=10,19\r\n[1.0]\r\neffect.name=図形\r\n"
         "[1.1]\r\neffect.name=標準描画\r\nX=0x1p3\r\n"
         "[2]\r\nlayer=0\r\nframe=20,29\r\n[2.0]\r\neffect.name=図形\r\n"
         "[2.1]\r\neffect.name=標準描画\r\nX=-1.5e1\r\n";
  ASSERT_NO_FATAL_FAILURE(start({project.string()}, "numbers.knp2"));
  // Each bad value is reported and its item keeps its default; the decimal with an exponent reads.
  EXPECT_TRUE(logged("ini file effect parameter invalid.(invalid stod argument", 2)) << log();
  EXPECT_EQ(count(log(), "ini file effect parameter invalid."), 2u) << log();
}

// A language chosen in an earlier run, with its first start tried or not yet.
class LanguageTrialTest : public ProgramFixture {
 protected:
  std::string scratchName() const override { return "language-trial"; }
  std::string extraSettings() const override { return "[Translate]\r\nLanguage=Trial\r\n"; }
  void SetUp() override {
    ProgramFixture::SetUp();
    fs::create_directories(data_ / "Language");
    std::ofstream(data_ / "Language" / "Trial.knl2", std::ios::binary) << "[Menu]\r\nファイル=Archivo\r\n";
  }
  std::string trial() const {
    std::ifstream in(data_ / "language.trial");
    std::string line;
    std::getline(in, line);
    return line;
  }
  std::string languageSetting() const {
    System::IniFile ini;
    ini.loadFile((data_ / "kinelo2.ini").wstring());
    return ini.getSection("Translate").findValue("Language").text;
  }
};

TEST_F(LanguageTrialTest, AStartThatDidNotFinishWithANewLanguageFallsBackToTheBuiltInTexts) {
  std::ofstream(data_ / "language.trial") << "tried:Trial\n";
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(logged("the last start with the language \"Trial\" did not finish; the built-in texts are used"))
      << log();
  EXPECT_FALSE(fs::exists(data_ / "language.trial"));
  EXPECT_EQ(closeProgram(), 0);
  EXPECT_EQ(languageSetting(), "") << "the next start uses the built-in texts too";
}

TEST_F(LanguageTrialTest, ANewLanguageThatStartsIsKept) {
  std::ofstream(data_ / "language.trial") << "changed:Trial\n";
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(trial(), "tried:Trial") << "being tried";
  // Once the program has run for a while the language counts as working.
  bool confirmed = false;
  for (int i = 0; i < 300 && !confirmed; ++i) {
    confirmed = !fs::exists(data_ / "language.trial");
    if (!confirmed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(count(log(), "did not finish"), 0u);
  EXPECT_EQ(closeProgram(), 0);
  EXPECT_EQ(languageSetting(), "Trial");
}

}  // namespace
