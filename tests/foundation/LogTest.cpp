/*
 * Exercises the logging front ends together with the Logger they report to. The front ends are
 * free functions that reach a Logger only while one is alive, so each routing test creates one
 * first and then looks at its view lines, its counter or the files in the log folder. A Logger is
 * configured from two ini files, one for limits and levels and one for colours, and writes its
 * settings back when destroyed. The formatting and colour tests need no Logger at all.
 */
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The ini files are members, while tests keep the Logger in a local variable. The Logger therefore
// goes first, its destructor can still write to the settings, and its log file is closed before
// TearDown removes the folder.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    std::wstring folder = L"%Log%";
    System::FileName::expandVariable(folder);
    logFolder = fs::path(folder);
    // This deletes everything below the folder that %Log% expands to, so the variable has to name
    // a folder used for nothing but test output.
    fs::remove_all(logFolder);
    fs::create_directories(logFolder);
  }
  void TearDown() override { fs::remove_all(logFolder); }

  std::unique_ptr<System::Log::Logger> makeLogger(const char* loggerSection, const char* style = "") {
    settings.loadMemory(loggerSection);
    styleFile.loadMemory(style);
    return std::make_unique<System::Log::Logger>(settings, styleFile);
  }

  // Gives bare file names, so a caller has to put logFolder in front to open one. Directory
  // iteration has no defined order; sorting makes index 0 predictable.
  std::vector<fs::path> logFiles() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(logFolder)) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path logFolder;
  System::IniFile settings;
  System::IniFile styleFile;
};

TEST(LogFormatTest, LineFormatAndCut) {
  char line[1024];
  System::Log::formatLine(line, "INFO", "Edit::EditCommand::splitObject", "split object num=1 frame=2");
  EXPECT_TRUE(std::regex_match(
      line,
      std::regex(
          R"(\[\d\d/\d\d \d\d:\d\d:\d\d\] \[INFO\] \[Edit::EditCommand::splitObject\] split object num=1 frame=2\n)")))
      << line;
  const std::string big(1500, 'x');
  System::Log::formatLine(line, "INFO", "p", big.c_str());
  // The buffer of 1024 holds 1023 characters and the terminator. A line that is too long loses its
  // end, and with it the line feed: the last character here is still an 'x'.
  EXPECT_EQ(std::strlen(line), 1023u);
  EXPECT_NE(line[1022], '\n');
}

TEST(LogFormatTest, PackColor) {
  EXPECT_EQ(System::packColorRGB({1.0f, 0.5f, 0.0f, 0.2f}), 0xFF8000u);
  EXPECT_EQ(System::packColorRGB({2.0f, -1.0f, 0.0f, 1.0f}), 0xFF0000u);
}

TEST_F(LogTest, FrontEndsBeforeAndAfterTheServiceReachNothing) {
  System::Log::info("X::y", "dropped");
  {
    auto logger = makeLogger("[Logger]\nMaxViewLine=10\n");
    System::Log::info("X::y", "kept");
    // A count of 1 also shows that the earlier message was not queued for the Logger that came
    // later.
    EXPECT_EQ(logger->viewLines().size(), 1u);
  }
  System::Log::error("X::y", "dropped too");
  EXPECT_TRUE(logFiles().empty());
}

// With the default levels a verbose line goes nowhere, a warning reaches the view only, and an
// error reaches both view and file. The warning stays out of the file even after the error has
// opened it.
TEST_F(LogTest, RoutingByLevel) {
  auto logger = makeLogger("");  // defaults: view 2, file 4
  System::Log::verbose("A::b", "verbose");
  System::Log::warn("A::b", "warn");
  EXPECT_EQ(logger->viewLines().size(), 1u);
  EXPECT_TRUE(logFiles().empty());  // no file before the first ERROR line
  System::Log::error("A::b", L"error %ls", L"text");
  EXPECT_EQ(logger->viewLines().size(), 2u);
  ASSERT_EQ(logFiles().size(), 1u);
  const std::string name = logFiles()[0].string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(kinelo2_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}\.log)"))) << name;
  // The Logger is still alive here, so the error line must already have reached the file without
  // waiting for it to be closed.
  std::ifstream in(logFolder / name);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(content.find("] [ERROR] [A::b] error text\n"), std::string::npos);
  EXPECT_EQ(content.find("warn"), std::string::npos);
}

TEST_F(LogTest, ViewLinesNewestFirstWithLimit) {
  auto logger = makeLogger("[Logger]\nMaxViewLine=3\n");
  const int before = logger->viewCounter();
  for (int i = 1; i <= 5; ++i) System::Log::info("P::q", "line %d", i);
  ASSERT_EQ(logger->viewLines().size(), 3u);
  EXPECT_NE(logger->viewLines()[0].text.find("line 5"), std::string::npos);
  EXPECT_NE(logger->viewLines()[2].text.find("line 3"), std::string::npos);
  EXPECT_EQ(logger->viewCounter() - before, 5);

  // A message with a line feed becomes one view entry per line. As the newest comes first, the
  // second line is at index 0, without the time and level prefix, and the first line follows at
  // index 1.
  System::Log::info("P::q", "show error dialog.\n%s", "second");
  EXPECT_EQ(logger->viewLines()[0].text, "second");
  EXPECT_NE(logger->viewLines()[1].text.find("[INFO] [P::q] show error dialog."), std::string::npos);
}

TEST_F(LogTest, ZeroViewLinesStillCounts) {
  auto logger = makeLogger("[Logger]\nMaxViewLine=0\n");
  const int before = logger->viewCounter();
  System::Log::info("P::q", "x");
  EXPECT_TRUE(logger->viewLines().empty());
  EXPECT_EQ(logger->viewCounter() - before, 1);
}

// Constructing a Logger recolours the shared level objects, so the colours are read from
// System::Log and not from the Logger.
TEST_F(LogTest, TypeColoursFromStyle) {
  auto logger = makeLogger("", "[Color]\nLogError=ff0000\n");
  EXPECT_EQ(System::Log::ERROR.color, 0xFF0000u);
  EXPECT_EQ(System::Log::WARN.color, 0xFFFFFFu);  // missing key: white, not the built-in colour
}

TEST_F(LogTest, OldLogCleanupKeepsOtherFilesAndTheOpenOne) {
  for (int i = 1; i <= 5; ++i) {
    std::ofstream(logFolder / ("kinelo2_2000-01-0" + std::to_string(i) + "_00-00-00-000.log")) << "old";
  }
  std::ofstream(logFolder / "other.log") << "not ours";
  {
    auto logger = makeLogger("[Logger]\nMaxFileNum=5\n");
    System::Log::error("A::b", "first error");
    auto files = logFiles();
    // The oldest of ours went; the stranger stayed.
    EXPECT_EQ(std::count(files.begin(), files.end(), fs::path("kinelo2_2000-01-01_00-00-00-000.log")), 0);
    EXPECT_EQ(std::count(files.begin(), files.end(), fs::path("kinelo2_2000-01-02_00-00-00-000.log")), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), fs::path("other.log")), 1);
    // Five old files and the newly opened one make six of ours. One is deleted, which leaves five,
    // and "other.log" brings the folder to six.
    EXPECT_EQ(files.size(), 6u);
  }
  {
    // The first Logger is gone by now, so its file counts as old and is removed with the rest.
    // Even a limit of 0 spares the file that is open.
    System::IniFile s2;
    s2.loadMemory("[Logger]\nMaxFileNum=0\n");
    System::IniFile style;
    System::Log::Logger logger(s2, style);
    System::Log::error("A::b", "second run");
    auto files = logFiles();
    ASSERT_EQ(files.size(), 2u);  // the open one and the stranger
    // logFilePath is a full path, so it is cut after the last slash. files[0] is the log because
    // "kinelo2_" sorts before "other.log".
    EXPECT_EQ(logger.logFilePath().substr(logger.logFilePath().rfind(L'/') + 1), files[0].wstring());
  }
}

TEST_F(LogTest, AFullLogFileGoesOnInTheNextAndTheFolderStaysBounded) {
  auto logger = makeLogger("[Logger]\nMaxFileNum=2\n");
  const std::string text(900, 'x');
  // Three times what two files hold.
  const size_t lines = 3 * 2 * System::Log::Logger::kMaxFileBytes / 900;
  for (size_t i = 0; i < lines; ++i) System::Log::error("A::b", "%s", text.c_str());
  System::Log::error("A::b", "last line");
  uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(logFolder)) {
    // A formatted line has at most 1023 characters, so the allowance of 1024 lets a file pass the
    // limit by one line.
    EXPECT_LE(e.file_size(), System::Log::Logger::kMaxFileBytes + 1024) << e.path();
    total += e.file_size();
  }
  EXPECT_LE(logFiles().size(), 3u);  // the two kept and the open one
  EXPECT_GE(logFiles().size(), 2u);
  EXPECT_LE(total, 3 * (System::Log::Logger::kMaxFileBytes + 1024));
  // The path has to follow the change of files: it names the one now open, where the latest line
  // went.
  std::ifstream open{fs::path(logger->logFilePath())};
  const std::string written((std::istreambuf_iterator<char>(open)), {});
  EXPECT_NE(written.find("last line"), std::string::npos);
}

TEST_F(LogTest, SettingsWrittenBackOnDestruction) {
  {
    auto logger = makeLogger("[Logger]\nMaxViewLine=7\n");
    // The destructor stores the current member values, so a change made at run time replaces what
    // was loaded. DebuggerLogLevel was never given, yet is written with its default.
    logger->MaxFileNum = 9;
  }
  EXPECT_EQ(settings.getSection("Logger").getValue("MaxViewLine").text, "7");
  EXPECT_EQ(settings.getSection("Logger").getValue("MaxFileNum").text, "9");
  EXPECT_EQ(settings.getSection("Logger").getValue("DebuggerLogLevel").text, "0");
}

}  // namespace
