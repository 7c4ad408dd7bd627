// The recent-project list and its file, the backup list, its trimming and the backup timer.
#include "project/FileHistory.h"

#include <gtest/gtest.h>

#include "foundation/Application.h"
#include "foundation/Timer.h"
#include "tests/project/EditTestSupport.h"
#include "tests/support/RunFlagsReset.h"

namespace {

using Edit::BackupHistory;
using Edit::FileHistory;
using EditTest::readFile;
using EditTest::writeFile;
namespace fs = std::filesystem;

// Records what trimming lets go of.
struct RecordingHistory : FileHistory {
  // Overrides the hook called for a path that falls off the list, so a test sees which paths went
  // and in what order.
  void removeEntry(const std::wstring& path) override { removed.push_back(path); }
  std::vector<std::wstring> removed;
};

// One history runs through all the steps, so a row's expected list builds on the rows before it
// and removed only grows.
TEST(FileHistoryTest, AddPathPutsThePathFirstAndTrims) {
  RecordingHistory h;
  // With room for three, the fifth step is the first to overflow: c goes in front of a, A, b, and
  // b drops off the end.
  h.max = 3;
  struct Step {
    std::wstring path;
    std::vector<std::wstring> list;
    std::vector<std::wstring> removed;
  };
  // The three rows without a file name repeat the lists of the row before: a refused path must
  // neither enter nor push another one out.
  const Step steps[] = {
      {L"/p/a.knp2", {L"/p/a.knp2"}, {}},
      {L"/p/b.knp2", {L"/p/b.knp2", L"/p/a.knp2"}, {}},
      {L"/p/A.knp2", {L"/p/A.knp2", L"/p/b.knp2", L"/p/a.knp2"}, {}},  // letter case counts
      {L"/p/a.knp2", {L"/p/a.knp2", L"/p/A.knp2", L"/p/b.knp2"}, {}},  // moves to the front
      {L"/p/c.knp2", {L"/p/c.knp2", L"/p/a.knp2", L"/p/A.knp2"}, {L"/p/b.knp2"}},
      {L"C:\\p\\", {L"/p/c.knp2", L"/p/a.knp2", L"/p/A.knp2"}, {L"/p/b.knp2"}},  // no file name
      {L"/p/", {L"/p/c.knp2", L"/p/a.knp2", L"/p/A.knp2"}, {L"/p/b.knp2"}},
      {L"", {L"/p/c.knp2", L"/p/a.knp2", L"/p/A.knp2"}, {L"/p/b.knp2"}},
  };
  for (const Step& s : steps) {
    h.addPath(s.path);
    EXPECT_EQ(h.getPathList(), s.list) << System::toNarrow(s.path);
    EXPECT_EQ(h.removed, s.removed) << System::toNarrow(s.path);
  }
  EXPECT_EQ(h.getPath(0), L"/p/c.knp2");
  EXPECT_EQ(h.getPath(2), L"/p/A.knp2");
  // Index 3 is one past the three entries. Out of range on either side gives an empty string
  // instead of throwing.
  EXPECT_EQ(h.getPath(3), L"");
  EXPECT_EQ(h.getPath(-1), L"");
  // The lowered limit is applied by trim() without a new path being added; the two removals are
  // appended after the b recorded earlier.
  h.max = 1;
  h.trim();
  EXPECT_EQ(h.getPathList(), std::vector<std::wstring>{L"/p/c.knp2"});
  EXPECT_EQ(h.removed, (std::vector<std::wstring>{L"/p/b.knp2", L"/p/A.knp2", L"/p/a.knp2"}));  // oldest first
}

class HistoryFileTest : public EditTest::EditFixture {};

TEST_F(HistoryFileTest, KeysLoadInOrderWithGapsAndAreWrittenWithoutThem) {
  // Keys stand out of order with 3 and 4 absent, 101 lies past the range that is read, and key 3
  // of the other section must not leak in. That leaves 1, 2 and 5, in this order.
  writeFile(appData / "history.ini",
            "[project]\r\n5=/w/five.knp2\r\n1=C:\\old\\one.knp2\r\n2=/w/two.knp2\r\n101=/w/"
            "beyond.knp2\r\n[other]\r\n3=x\r\n");
  Edit::ProjectHistory history;
  history.load();
  EXPECT_EQ(history.getPathList(), (std::vector<std::wstring>{L"C:\\old\\one.knp2", L"/w/two.knp2", L"/w/five.knp2"}));
  // The new path takes key 1 and moves the others down to 2, 3 and 4. Saving replaces the whole
  // file, so key 101 and the foreign section are gone afterwards.
  history.addPath(L"/w/new.knp2");
  TestSupport::LogCapture log;
  history.save();
  EXPECT_EQ(readFile(appData / "history.ini"),
            "[project]\r\n1=/w/new.knp2\r\n2=C:\\old\\one.knp2\r\n3=/w/two.knp2\r\n4=/w/five.knp2\r\n");
  EXPECT_EQ(log.texts("VERBOSE", "System::IniFile::Save::Save"),
            std::vector<std::string>{"saveFile : " + (appData / "history.ini").string()});
}

TEST_F(HistoryFileTest, AMissingOrBrokenFileGivesAnEmptyList) {
  Edit::ProjectHistory history;
  // Put in first so that an empty result proves that load() replaces the list instead of adding to
  // it.
  history.addPath(L"/w/kept.knp2");
  history.load();
  EXPECT_TRUE(history.getPathList().empty());
  fs::create_directories(appData / "history.ini");  // a folder in its place: unreadable, unwritable
  history.load();
  EXPECT_TRUE(history.getPathList().empty());
  history.addPath(L"/w/a.knp2");
  // A list that cannot be stored must not disturb the caller, so save() has to keep the write
  // failure to itself.
  EXPECT_NO_THROW(history.save());
}

// Backup files named by their time stamps.
class BackupHistoryTest : public EditTest::EditFixture {
 protected:
  // The content is a dummy: order and kind are taken from the file name, so that is what the tests
  // vary.
  fs::path backup(const std::string& name) {
    const fs::path p = backupFolder / name;
    writeFile(p, "old");
    return p;
  }
  // Cuts the paths down to file names but keeps the order of the list, which is what the callers
  // check.
  std::vector<std::string> listed(const FileHistory& h) {
    std::vector<std::string> names;
    for (const std::wstring& p : h.getPathList()) names.push_back(fs::path(p).filename().string());
    return names;
  }
  // Directory iteration has no defined order, so the names are sorted to make them comparable.
  std::vector<std::string> onDisk() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(backupFolder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BackupHistoryTest, LoadOrdersByTimeStampNewestFirstAndSkipsOtherFiles) {
  backup("AutoBackup_2024-01-05_10-00-00-000.knp2");
  backup("AutoBackup_2024-1-10_09-00-00-000.knp2");  // later, though its name sorts first
  backup("ExceptionBackup_2023-12-31_23-59-59-999.knp2");
  backup("AutoBackup_2024-01-05_10-00-00-001.knp2");
  backup("AutoBackup_2024-01-05_10-00-00.knp2");      // no milliseconds
  backup("autobackup_2024-01-06_10-00-00-000.knp2");  // letter case
  backup("AutoBackup_2024-01-07_10-00-00-000.knp2.bak");
  backup("Project.knp2");
  // There is no load() here: the list is expected to be filled when service() hands it out, so the
  // files have to be on disk first. The single-digit month is read as a number, which makes 10
  // January the newest.
  BackupHistory& h = service().backupHistory;
  EXPECT_EQ(listed(h), (std::vector<std::string>{
                           "AutoBackup_2024-1-10_09-00-00-000.knp2", "AutoBackup_2024-01-05_10-00-00-001.knp2",
                           "AutoBackup_2024-01-05_10-00-00-000.knp2", "ExceptionBackup_2023-12-31_23-59-59-999.knp2"}));
  // Entries hold the full path, not the bare name, since trimming has to find the file again.
  EXPECT_EQ(fs::path(h.getPathList()[0]).parent_path(), backupFolder);
}

TEST_F(BackupHistoryTest, EachKindIsTrimmedOnItsOwnAndALimitOfZeroKeepsEveryFile) {
  backup("AutoBackup_2024-01-01_10-00-00-000.knp2");
  backup("AutoBackup_2024-01-02_10-00-00-000.knp2");
  backup("AutoBackup_2024-01-03_10-00-00-000.knp2");
  backup("ExceptionBackup_2023-01-01_10-00-00-000.knp2");
  backup("ExceptionBackup_2023-01-02_10-00-00-000.knp2");
  BackupHistory& h = service().backupHistory;
  // Zero and negative limits both mean unlimited, so five entries stay in the list and five files
  // on disk.
  for (const int32_t limit : {0, -1}) {
    h.max = limit;
    h.trim();
    EXPECT_EQ(h.getPathList().size(), 5u);
    EXPECT_EQ(onDisk().size(), 5u);
  }
  // The limit counts per kind and not in total: with 1, three automatic backups shrink to one and
  // two exception backups to one, leaving two. The files are deleted as well as the entries.
  h.max = 1;
  h.trim();
  EXPECT_EQ(listed(h), (std::vector<std::string>{"AutoBackup_2024-01-03_10-00-00-000.knp2",
                                                 "ExceptionBackup_2023-01-02_10-00-00-000.knp2"}));
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"AutoBackup_2024-01-03_10-00-00-000.knp2",
                                                "ExceptionBackup_2023-01-02_10-00-00-000.knp2"}));
}

// The timer's ticks, counted by hand.
class BackupTimerTest : public BackupHistoryTest {
 protected:
  // Calls the callback directly with the timer's own id, so one call stands for one minute and no
  // time passes. Tests call restartTimer() first, so that the id belongs to a timer that was set
  // up.
  void tick() { System::Timer::timerProc(service().backupHistory.timer.id()); }
  std::vector<std::string> autoBackups() {
    std::vector<std::string> names = onDisk();
    // rfind from position 0 can match at the very start only, which makes this a prefix test.
    // Erasing keeps the sorted order, so the oldest stamp stays first.
    std::erase_if(names, [](const std::string& n) { return n.rfind("AutoBackup_", 0) != 0; });
    return names;
  }
};

TEST_F(BackupTimerTest, TheTimerRunsOnlyWithBackupsOnAndPositiveIntervalAndLimit) {
  Edit::EditService& s = service();
  struct Case {
    int32_t on, interval, max;
    bool runs;
  };
  // The failing rows each spoil one of the three conditions. The first row leaves the timer
  // running, so the second also shows that restartTimer() stops a running one.
  for (const Case& c : {Case{1, 5, 20, true}, Case{0, 5, 20, false}, Case{1, 0, 20, false}, Case{1, 5, 0, false},
                        Case{1, -3, 20, false}, Case{1, 5, -1, false}}) {
    s.AutoBackup = c.on;
    s.AutoBackupInterval = c.interval;
    s.AutoBackupFileMax = c.max;
    // A planted value: the 0 expected after a successful start then proves a reset.
    s.backupHistory.minutes = 7;
    s.backupHistory.restartTimer();
    EXPECT_EQ(s.backupHistory.timer.isSet(), c.runs) << c.on << " " << c.interval << " " << c.max;
    if (c.runs) {
      EXPECT_EQ(s.backupHistory.minutes, 0);
    }
  }
}

TEST_F(BackupTimerTest, ABackupIsWrittenOnTheIntervalOnlyWhenTheProjectChanged) {
  Edit::EditService& s = service();
  s.AutoBackupInterval = 2;
  s.AutoBackupFileMax = 3;
  s.applyHistoryLimits();
  s.backupHistory.restartTimer();
  // Opening the project already counted as edits: the first interval writes a backup.
  tick();
  EXPECT_TRUE(autoBackups().empty());
  EXPECT_EQ(s.backupHistory.minutes, 1);
  // With an interval of 2 the first tick only raised the count to 1; this one reaches 2, writes
  // and starts again from 0.
  tick();
  ASSERT_EQ(autoBackups().size(), 1u);
  EXPECT_EQ(s.backupHistory.minutes, 0);
  // The edit count at the time of writing is kept, so later ticks can tell whether anything has
  // changed since.
  EXPECT_EQ(s.backupHistory.lastEditCount, Edit::EditService::editCounter());
  EXPECT_EQ(s.backupHistory.getPathList().size(), 1u);
  EXPECT_FALSE(undo->isModified());  // a backup is no save of the user's

  // Idle: the ticks write nothing, however many pass.
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(autoBackups().size(), 1u);
  // The first edit after the interval is backed up at the next tick.
  addObject(0, 0, 9);
  // The idle ticks have already carried the count past the interval, so one tick is enough here
  // instead of two.
  tick();
  EXPECT_EQ(autoBackups().size(), 2u);
  EXPECT_EQ(s.backupHistory.minutes, 0);
}

TEST_F(BackupTimerTest, NoBackupWhilePlayingOutputtingOrInsideAnEdit) {
  Edit::EditService& s = service();
  s.AutoBackupInterval = 1;
  s.backupHistory.restartTimer();
  // The three obstacles are raised for one tick each and then cleared, so the final count shows
  // that blocked ticks still count.
  s.currentScene->playing = true;
  tick();
  s.currentScene->playing = false;
  bool outputRunning = true;
  // The lambda holds the local by reference: flipping it changes the answer without installing the
  // hook again, and the hook must not be called once this test has returned.
  Edit::EditHooks::instance().isOutputRunning = [&] { return outputRunning; };
  tick();
  outputRunning = false;
  {
    // A question inside an update scope lets the timer through: it must not save.
    Edit::UpdateSection scope = s.beginEdit();
    tick();
  }
  EXPECT_TRUE(autoBackups().empty());
  EXPECT_EQ(s.backupHistory.minutes, 3);  // still counting: the next tick writes
  // Three minutes are past the interval of 1 and nothing blocks any more, so the overdue backup is
  // written at once, and as one file, not three.
  tick();
  EXPECT_EQ(autoBackups().size(), 1u);
}

TEST_F(BackupTimerTest, TheOldestBackupGoesOnlyOnceTheNewOneIsWritten) {
  backup("AutoBackup_2024-01-01_10-00-00-000.knp2");
  backup("AutoBackup_2024-01-02_10-00-00-000.knp2");
  backup("AutoBackup_2024-01-03_10-00-00-000.knp2");
  backup("ExceptionBackup_2020-01-01_10-00-00-000.knp2");
  Edit::EditService& s = service();
  s.AutoBackupInterval = 1;
  s.AutoBackupFileMax = 3;
  s.applyHistoryLimits();
  s.backupHistory.restartTimer();

  // The backup cannot be written (the folder is a file now): nothing is deleted.
  fs::rename(backupFolder, install / "moved");
  // A plain file now bears the folder's name, so creating a file below it fails, while the old
  // backups wait in install/moved for the check.
  writeFile(backupFolder, "not a folder");
  tick();
  fs::remove(backupFolder);
  fs::rename(install / "moved", backupFolder);
  EXPECT_EQ(autoBackups().size(), 3u);
  // Three automatic backups and the exception one: the name that could not be written must not
  // enter the list.
  EXPECT_EQ(s.backupHistory.getPathList().size(), 4u);
  EXPECT_EQ(notices(), std::vector<std::string>{"プロジェクトの保存に失敗しました"});

  // Makes sure that the next tick has a change to back up, whatever the failed attempt recorded.
  addObject(0, 0, 9);
  tick();
  const std::vector<std::string> left = autoBackups();
  // Still at the limit of 3: the new backup came in and the one of 1 January went. The exception
  // backup is older but is counted with its own kind, so it stays.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0], "AutoBackup_2024-01-02_10-00-00-000.knp2");
  EXPECT_EQ(left[1], "AutoBackup_2024-01-03_10-00-00-000.knp2");
  EXPECT_TRUE(fs::exists(backupFolder / "ExceptionBackup_2020-01-01_10-00-00-000.knp2"));
  // The new file is stamped with the time of the run and therefore sorts last. Its beginning is
  // checked to show that a project was really written.
  EXPECT_EQ(readFile(backupFolder / left[2]).rfind("[project]", 0), 0u);
  EXPECT_EQ(fs::path(s.backupHistory.getPath(0)).filename().string(), left[2]);
}

TEST_F(BackupTimerTest, NoBackupOnceTheRunIsAborting) {
  Edit::EditService& s = service();
  s.AutoBackupInterval = 1;
  s.backupHistory.restartTimer();
  // Declared before the flag is set, so the flags are put back however the test ends; the abort
  // flag is shared by the whole process.
  const TestSupport::RunFlagsReset runFlags;
  System::Application::setAbortFlag();
  // With an interval of 1 and the project's opening counted as edits, this tick would otherwise
  // write.
  tick();
  EXPECT_TRUE(autoBackups().empty());
}

}  // namespace
