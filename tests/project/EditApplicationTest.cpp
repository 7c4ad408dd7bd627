// Which project a run starts with, and the recovery, restart and resume files.
#include <gtest/gtest.h>

#include "foundation/Application.h"
#include "foundation/HandOffQueue.h"
#include "tests/project/EditTestSupport.h"
#include "tests/support/RunFlagsReset.h"

namespace {

namespace fs = std::filesystem;
using Edit::EditService;
using EditTest::readFile;
using EditTest::writeFile;
using Platform::MessageBox::ResultCancel;
using Platform::MessageBox::ResultOk;

// Starts the edit service as a run of the program would and checks which project opens. The
// sources are tried in order: the recovery file if the user agrees, the restart file if the option
// is given, the project argument, then the resume file if EditResume is set. Most tests prepare
// files in the application data folder, fire the begin event and read back the objects, the
// message boxes and the modified flag. A new run is played by resetting the edit service, while
// the undo service lives on and has its flag cleared by hand.
constexpr const char* kRecoverQuestion =
    "前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？";

TEST(EditCommandLineTest, OptionsAndTheLastProjectArgument) {
  struct Case {
    std::vector<std::wstring> arguments;
    EditService::CommandLine options;
  };
  // A result is a list of pairs: 1 with the path for a project, 2 with an empty text for a
  // restart. The option must match exactly, so "-Restart" and "--restart" are ignored, but the
  // file extension matches in either case. Of several project files the last one counts, and the
  // first argument is skipped as the program's name.
  const Case cases[] = {
      {{L"kinelo2"}, {}},
      {{L"kinelo2", L"-restart"}, {{2, L""}}},
      {{L"kinelo2", L"-Restart", L"-x", L"--restart"}, {}},
      {{L"kinelo2", L"/p/a.knp2"}, {{1, L"/p/a.knp2"}}},
      {{L"kinelo2", L"/p/A.KNP2", L"-restart"}, {{1, L"/p/A.KNP2"}, {2, L""}}},
      {{L"kinelo2", L"/p/a.knp2", L"/p/b.Knp2"}, {{1, L"/p/b.Knp2"}}},
      {{L"kinelo2", L"/p/a.knp2", L"/p/b.scene", L"/p/c", L"knp2"}, {{1, L"/p/a.knp2"}}},
      {{L"kinelo2", L"%AppData%/x.knp2"}, {{1, L"%AppData%/x.knp2"}}},  // as written
      {{L"/p/a.knp2"}, {}},                                             // the program's own name
  };
  TestSupport::LogCapture log;
  for (const Case& c : cases) EXPECT_EQ(EditService::parseCommandLine(c.arguments), c.options);
  // The indices depend on the order of the cases: the second is the first to log anything, and the
  // fourth, with /p/a.knp2, is the next.
  EXPECT_EQ(log.texts("INFO", "Edit::EditService::parseCommandLine")[0], "option : restart");
  EXPECT_EQ(log.texts("INFO", "Edit::EditService::parseCommandLine")[1], "project : /p/a.knp2");
}

TEST(EditCommandLineTest, TheProcessesOwnArgumentsByDefault) {
  // This test program is started without project files or "-restart".
  EXPECT_TRUE(EditService::parseCommandLine().empty());
  EditService::setCommandLine({L"kinelo2", L"-restart"});
  EXPECT_EQ(EditService::parseCommandLine(), (EditService::CommandLine{{2, L""}}));
  // The list is static and outlives a test, so the option set above must not stay behind.
  EditService::setCommandLine({});
  EXPECT_TRUE(EditService::parseCommandLine().empty());
}

class EditApplicationTest : public EditTest::EditFixture {
 protected:
  // Replaces the arguments a previous test may have left, since they are kept outside the service.
  EditApplicationTest() { EditService::setCommandLine({L"kinelo2"}); }

  void begin(std::vector<std::wstring> arguments = {}) {
    // The parser skips the first argument, so without this name a lone "-restart" would be lost.
    arguments.insert(arguments.begin(), L"kinelo2");
    EditService::setCommandLine(std::move(arguments));
    // Called before the event fires, so that after a reset there is a service again to hear it.
    service();
    events->applicationBeginListeners.fireOrThrow();
  }
  // Hands out the texts and forgets them, so the next call returns only boxes shown since.
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& r : boxes.requests) texts.push_back(r.text);
    boxes.requests.clear();
    return texts;
  }
  fs::path recoverFile() { return appData / "recover.knp2"; }
  fs::path restartFile() { return appData / "restart.knp2"; }
  fs::path resumeFile() { return appData / "resume.knp2"; }
  void writeBroken(const fs::path& path) { writeFile(path, "[project]\r\n[scene.0]\r\nvideo.width=10\r\n"); }
};

// Each file holds one object whose start frame tells which file was opened.
TEST_F(EditApplicationTest, TheFirstApplicableSourceOpensTheProject) {
  enum File { None, Good, Broken };
  struct Case {
    const char* what;
    File recover;
    int answer;
    bool restartOption;
    File restart;
    bool projectArgument;
    int32_t resume;  // EditResume
    File resumeFile;
    std::vector<int32_t> starts;  // of the opened project; empty: a new project
    bool modified;
  };
  // The start frames name the source: 1 recovery, 2 restart, 3 resume, 4 argument. In the third
  // row the user declines the recovery and there is no restart option, so the argument opens and
  // counts as unmodified. A project from one of the other three sources is modified, because its
  // contents are not yet saved under its own path.
  const Case cases[] = {
      {"nothing", None, ResultOk, false, None, false, 0, Good, {}, false},
      {"recovered", Good, ResultOk, true, Good, true, 1, Good, {1}, true},
      {"recovery declined: the project argument", Good, ResultCancel, false, None, true, 0, None, {4}, false},
      {"broken recovery: the restart file", Broken, ResultOk, true, Good, true, 0, None, {2}, true},
      {"restart without its file ignores the project", None, ResultOk, true, None, true, 1, Good, {}, false},
      {"the project argument", None, ResultOk, false, Good, true, 1, Good, {4}, false},
      {"resume", None, ResultOk, false, None, false, 1, Good, {3}, true},
      {"broken resume", None, ResultOk, false, None, false, 1, Broken, {}, false},
      {"broken restart", None, ResultOk, true, Broken, false, 0, None, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit.reset();
    // Resetting the edit service does not clear this flag, so a modified row would otherwise spill
    // into the next one.
    undo->setModified(false);
    for (const fs::path& p : {recoverFile(), restartFile(), resumeFile()}) fs::remove(p);
    const auto place = [this](File kind, const fs::path& path, int32_t start) {
      if (kind == Good)
        fs::copy_file(makeProjectFile("source.knp2", {start}), path, fs::copy_options::overwrite_existing);
      if (kind == Broken) writeBroken(path);
    };
    place(c.recover, recoverFile(), 1);
    place(c.restart, restartFile(), 2);
    place(c.resumeFile, resumeFile(), 3);
    // Made for every row, even when the argument is not passed; only the command line decides
    // whether it is opened.
    const fs::path argument = makeProjectFile("argument.knp2", {4});
    std::vector<std::wstring> arguments;
    if (c.restartOption) arguments.push_back(L"-restart");
    if (c.projectArgument) arguments.push_back(argument.wstring());
    // Must be set before begin(), where the choice of the source is made.
    service().EditResume = c.resume;
    boxes.script = {c.answer};
    begin(arguments);
    // A row without a recovery file never asks the question, so its answer would be left over for
    // a later box.
    boxes.script.clear();

    EXPECT_EQ(startsOfLayer0(), c.starts);
    EXPECT_EQ(undo->isModified(), c.modified);
    const std::vector<std::string> texts = boxTexts();
    // The question depends only on the file being there, not on its contents, so a broken recovery
    // file is offered too. Just the first box is compared; later ones do not matter here.
    EXPECT_EQ(!texts.empty() && texts[0] == kRecoverQuestion, c.recover != None);
    EXPECT_FALSE(fs::exists(recoverFile()));  // offered once, whatever the answer
    const bool recovered = c.recover == Good && c.answer == ResultOk;
    // After a successful recovery the restart file is not consulted, so nothing is expected of it,
    // as in the second row. Otherwise the option uses it up, even when it is broken.
    if (c.restartOption && !recovered) {
      EXPECT_FALSE(fs::exists(restartFile()));  // used once
    }
    EXPECT_EQ(fs::exists(resumeFile()), c.resumeFile != None);  // kept
    if (c.starts == std::vector<int32_t>{4}) {
      EXPECT_EQ(service().project.path, argument.wstring());
    }
  }
}

TEST_F(EditApplicationTest, ARecoveredProjectAsksToBeSavedWhenClosed) {
  // The file carries another path inside than the one it lies under, which tells the two apart
  // below.
  fs::copy_file(makeProjectFile("work.knp2", {7}, L"/home/u/work.knp2"), recoverFile());
  begin();
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].flags, 0x1u | 0x30 | 0x2000);
  EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2");
  boxes.requests.clear();
  EditService& s = service();
  EXPECT_EQ(s.project.path, L"/home/u/work.knp2");  // the path the file names, not the copy's
  EXPECT_EQ(s.projectHistory.getPath(0), L"/home/u/work.knp2");
  // Cancelling the question has to make confirmSaveChanges() return false, so that the caller does
  // not go on to close the project.
  boxes.script = {Platform::MessageBox::ResultCancel};
  EXPECT_FALSE(s.confirmSaveChanges());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"現在の編集データは更新されています\nプロジェクトを保存しますか？"});
}

TEST_F(EditApplicationTest, BeginAppliesTheHistoryLimitsAndStartsTheBackups) {
  Edit::ProjectHistory seed;
  for (int i = 0; i < 100; ++i) seed.addPath(L"/p/" + std::to_wstring(i) + L".knp2");
  seed.save();
  for (int i = 0; i < 3; ++i)
    writeFile(backupFolder / ("AutoBackup_2024-01-0" + std::to_string(i + 1) + "_10-00-00-000.knp2"), "x");
  struct Case {
    int32_t historyMax, backupMax;
    size_t history, backups, files;
    bool timer;
  };
  // The rows build on each other. The first limits exceed what is there and keep all 100 paths and
  // 3 backups. The second cuts them to 4 and 2 and deletes one backup file. The third therefore
  // starts with 2 files: a history limit of 0 empties the list, while a backup limit of -1 keeps
  // both files and only leaves the timer off.
  for (const Case& c : {Case{150, 150, 100, 3, 3, true}, Case{4, 2, 4, 2, 2, true}, Case{0, -1, 0, 2, 2, false}}) {
    edit.reset();
    EditService& s = service();
    s.HistoryFileMax = c.historyMax;
    s.AutoBackupFileMax = c.backupMax;
    begin();
    EXPECT_EQ(s.projectHistory.getPathList().size(), c.history) << c.historyMax;
    EXPECT_EQ(s.backupHistory.getPathList().size(), c.backups) << c.backupMax;
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(backupFolder)) ++files;
    EXPECT_EQ(files, c.files) << c.backupMax;  // a limit of 0 or less deletes nothing
    EXPECT_EQ(s.backupHistory.timer.isSet(), c.timer);
    s.HistoryFileMax = 100;
    s.AutoBackupFileMax = 20;
  }
  // The history is written when the service goes away, so the file can be compared only after
  // this.
  edit.reset();
  EXPECT_EQ(readFile(appData / "history.ini"), "[project]\r\n");  // saved empty
}

TEST_F(EditApplicationTest, ABadHistoryEntryCostsOnlyItselfAndAnUnchangedListIsNotRewritten) {
  // An empty entry first, among valid ones; keys past 100 are not the list's.
  std::string text = "[project]\r\n1=\r\n";
  // Keys run from 2 to 124. With key 1 empty and those past 100 ignored, 99 entries remain,
  // /p/2.knp2 to /p/100.knp2.
  for (int i = 2; i <= 124; ++i) text += std::to_string(i) + "=/p/" + std::to_string(i) + ".knp2\r\n";
  writeFile(appData / "history.ini", text);
  {
    TestSupport::LogCapture log;
    service().HistoryFileMax = 100;
    begin();
    const std::vector<std::wstring>& list = service().projectHistory.getPathList();
    ASSERT_EQ(list.size(), 99u);
    EXPECT_EQ(list.front(), L"/p/2.knp2");
    EXPECT_EQ(list.back(), L"/p/100.knp2");
    const std::vector<std::string> warnings = log.texts("WARN", "Edit::ProjectHistory::load");
    // Only the empty entry is reported; the keys past 100 are dropped without a warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("history entry 1 skipped"), std::string::npos) << warnings[0];
    // Ends the run inside the block; the list above refers into this service and must not be used
    // after it.
    edit.reset();
  }
  EXPECT_EQ(readFile(appData / "history.ini"), text);  // nothing changed: the user's file stays whole

  // Once the user opens a project, the list is written as it now stands, without the bad entry.
  service().HistoryFileMax = 100;
  begin();
  // The new path goes to the front and fills the place of the bad entry, so nothing falls off the
  // end: /p/2.knp2 moves to index 1 and /p/100.knp2 to index 99, which makes exactly 100.
  service().projectHistory.addPath(L"/p/new.knp2");
  edit.reset();
  Edit::ProjectHistory reread;
  reread.load();
  ASSERT_EQ(reread.getPathList().size(), 100u);
  EXPECT_EQ(reread.getPath(0), L"/p/new.knp2");
  EXPECT_EQ(reread.getPath(1), L"/p/2.knp2");
  EXPECT_EQ(reread.getPath(99), L"/p/100.knp2");
}

TEST_F(EditApplicationTest, ANormalEndWritesTheResumeFileWhenAskedFor) {
  EditService& s = service();
  begin();
  addObject(0, 30, 39);
  // EditResume has not been set yet, so the end stops the backup timer but writes no file. The
  // same event is fired again below with the setting on.
  events->applicationEndListeners.fireOrThrow();
  EXPECT_FALSE(fs::exists(resumeFile()));
  EXPECT_FALSE(s.backupHistory.timer.isSet());
  s.EditResume = 1;
  events->applicationEndListeners.fireOrThrow();
  ASSERT_TRUE(fs::exists(resumeFile()));
  EXPECT_TRUE(undo->isModified());  // a silent save
  // The next start without arguments opens it.
  edit.reset();
  undo->setModified(false);
  // Set again because the reset above made way for a new service.
  service().EditResume = 1;
  begin();
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{30});
}

TEST_F(EditApplicationTest, TheExceptionBackupGoesToTheBackupsAndTheRecoveryFile) {
  EditService& s = service();
  s.EditResume = 1;
  begin();
  addObject(0, 60, 69);
  // An older resume file must not survive the exception, or a later start could open outdated
  // work.
  writeFile(resumeFile(), "old");
  // Taken before the hook runs, to show that the new backup does not enter the list of the running
  // service.
  const size_t listed = s.backupHistory.getPathList().size();
  TestSupport::LogCapture log;
  const TestSupport::RunFlagsReset runFlags;
  System::Application::hooks().exceptionBackup();
  EXPECT_TRUE(System::Application::abortFlag());
  EXPECT_FALSE(fs::exists(resumeFile()));
  ASSERT_TRUE(fs::exists(recoverFile()));
  const std::vector<std::string> lines = log.texts("INFO", "Edit::EditService::applicationRecovery");
  ASSERT_EQ(lines.size(), 1u);
  // What follows the prefix in the log line is the full path of the backup, the only place where
  // the test learns its name.
  const std::string name = lines[0].substr(std::string("exception backup : ").size());
  EXPECT_EQ(fs::path(name).parent_path(), backupFolder);
  EXPECT_EQ(Edit::BackupHistory::kindOf(System::toWide(name)), Edit::BackupHistory::Kind::Exception);
  // Both files hold the same bytes, so the user can get the work back from either.
  EXPECT_EQ(readFile(name), readFile(recoverFile()));
  EXPECT_EQ(s.backupHistory.getPathList().size(), listed);  // listed at the next start
  // No resume file and no automatic backup follow.
  events->applicationEndListeners.fireOrThrow();
  EXPECT_FALSE(fs::exists(resumeFile()));

  edit.reset();
  undo->setModified(false);
  // A new service reads the folder again and puts the newest backup first, even before the begin
  // event.
  EXPECT_EQ(fs::path(service().backupHistory.getPath(0)).string(), name);
  service().EditResume = 1;
  begin();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kRecoverQuestion});
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{60});
}

TEST_F(EditApplicationTest, ATerminationSignalSavesOnlyAModifiedProject) {
  // Creates the service with an unmodified project, for which the hook must write nothing.
  service();
  System::Application::hooks().saveRecoveryFile();
  EXPECT_FALSE(fs::exists(recoverFile()));
  addObject(0, 0, 9);
  System::Application::hooks().saveRecoveryFile();
  EXPECT_TRUE(fs::exists(recoverFile()));
  // The save must not ask anything, as nobody may be there to answer during termination.
  EXPECT_TRUE(boxes.requests.empty());
}

TEST_F(EditApplicationTest, ARestartChecksItsSaveFirst) {
  EditService& s = service();
  int started = 0;
  bool startWorks = true;
  // Stands in for starting a real process. It checks that the restart file is already written when
  // the process would start, and its result follows startWorks, which the test changes between the
  // steps.
  s.restartProcess = [&] {
    ++started;
    EXPECT_TRUE(fs::exists(restartFile()));
    return startWorks;
  };
  addObject(0, 80, 89);
  // The restart file cannot be written: no restart.
  fs::create_directories(restartFile());
  // A directory lies where the file should go, so the save fails and the process must not be
  // started.
  EXPECT_FALSE(s.restartApplication());
  EXPECT_EQ(started, 0);
  EXPECT_EQ(notices(), std::vector<std::string>{"プロジェクトの保存に失敗しました"});
  // Frees the path again, so the next attempt gets past the save.
  fs::remove(restartFile());
  // The new process cannot be started: the file goes again.
  startWorks = false;
  EXPECT_FALSE(s.restartApplication());
  EXPECT_EQ(started, 1);
  // A file left behind would be opened by a later start with "-restart", although this restart
  // never happened.
  EXPECT_FALSE(fs::exists(restartFile()));
  // Event command 13 restarts too.
  startWorks = true;
  events->processEventCommandMessage(Event::EventCommandType::RestartApplication, 0);
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(fs::exists(restartFile()));
  EXPECT_TRUE(undo->isModified());  // a silent save

  // The next process opens it, modified.
  edit.reset();
  undo->setModified(false);
  begin({L"-restart"});
  EXPECT_EQ(startsOfLayer0(), std::vector<int32_t>{80});
  EXPECT_TRUE(undo->isModified());
  EXPECT_FALSE(fs::exists(restartFile()));
}

}  // namespace
