/*
 * Builds small archives with ZipWriter in a scratch folder, opens them with System::Zip and checks
 * listing order, name decoding, raw text reads, copying and the text of errors. The fixture points
 * the variable list at a scratch install folder, so that %AppData% in a copy destination lands in
 * appData. That list is shared state outside the fixture, set before each fixture test and reset
 * after it. The last test stands apart: it reads fixture archives and watches the memory peak of
 * the whole process.
 */
#include "foundation/Zip.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::ZipWriter;

class ZipTest : public testing::Test {
 protected:
  // The data folder is created before the variable list is initialized with its parent; the copy
  // tests rely on %AppData% expanding to root/install/data.
  void SetUp() override {
    root = TestSupport::makeScratchFolder("zip");
    fs::create_directories(root / "install" / "data");
    System::FileName::initializeVariableList((root / "install").wstring());
    appData = root / "install" / "data";
  }
  void TearDown() override { System::FileName::resetVariableList(); }

  std::vector<std::wstring> list(System::Zip& zip) {
    std::vector<std::wstring> files;
    zip.getFileList(zip.rootFolder(), L"", files);
    return files;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Turns a thrown std::exception into its text, so that a test can look for the failing step in
  // it. A call that does not throw yields a marker holding no step name, which makes the later
  // find fail and prints the marker.
  static std::string errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<no error>";
  }

  fs::path root, appData;
};

// Folders come in the order of their first appearance, each one emptied before the loose files
// beside it. So a.txt, stored first, is listed after the four folders that hold files, and
// x/y/z.txt precedes x/w.txt.
TEST_F(ZipTest, FilesOfSubFoldersComeBeforeThoseOfTheirFolder) {
  ZipWriter w;
  w.add("a.txt", "A");
  w.add("Plugin/b.knf2", "B");
  w.add("x/y/", "");
  w.add("x/y/z.txt", "Z");
  w.add("top.txt", "T");
  w.add("x/w.txt", "W");
  w.add("only/sub/f.txt", "F");
  // Stored with a backslash, yet expected as Script/legacy.anm2: the listing uses forward slashes
  // whichever separator the archive holds.
  w.add("Script\\legacy.anm2", "L");
  // An empty folder adds nothing to the file list but must still turn up when folders are
  // enumerated.
  w.add("empty/", "");
  w.write(root / "p.zip");
  System::Zip zip;
  zip.openFile((root / "p.zip").wstring());
  EXPECT_EQ(list(zip), (std::vector<std::wstring>{L"Plugin/b.knf2", L"x/y/z.txt", L"x/w.txt", L"only/sub/f.txt",
                                                  L"Script/legacy.anm2", L"a.txt", L"top.txt"}));
  std::vector<std::wstring> folders, files;
  // Enumeration covers one level only: x is reported, x/y is not. The two flags split that level
  // into folders and files.
  zip.enumFileList(zip.rootFolder(), System::Zip::Folders,
                   [&](const System::Zip::Item& item, const std::wstring& name) {
                     EXPECT_NE(item.folder, nullptr);
                     folders.push_back(name);
                   });
  zip.enumFileList(zip.rootFolder(), System::Zip::NonFolders,
                   [&](const System::Zip::Item&, const std::wstring& name) { files.push_back(name); });
  EXPECT_EQ(folders, (std::vector<std::wstring>{L"Plugin", L"x", L"only", L"Script", L"empty"}));
  EXPECT_EQ(files, (std::vector<std::wstring>{L"a.txt", L"top.txt"}));
}

TEST_F(ZipTest, EmptyArchiveListsNothing) {
  ZipWriter().write(root / "e.zip");
  System::Zip zip;
  zip.openFile((root / "e.zip").wstring());
  EXPECT_TRUE(list(zip).empty());
}

TEST_F(ZipTest, NamesInTheLegacyCodePageAndInUtf8) {
  ZipWriter w;
  // The literal is split after \x83 because a hex escape takes as many hex digits as follow:
  // joined, the C would become part of the escape instead of being a byte of its own.
  w.add(
      "\x83v\x83\x89\x83O\x83"
      "C\x83\x93/a.txt",
      "1", false);
  w.add("日本語.txt", "2", true);
  w.write(root / "n.zip");
  System::Zip zip;
  zip.openFile((root / "n.zip").wstring());
  EXPECT_EQ(list(zip), (std::vector<std::wstring>{L"プラグイン/a.txt", L"日本語.txt"}));
  EXPECT_EQ(zip.getFileText(L"プラグイン/a.txt"), "1");
}

TEST_F(ZipTest, FileTextIsTheUnconvertedBytes) {
  ZipWriter w;
  // The byte order mark and the CRLF line ends are there to show that reading neither strips nor
  // translates anything.
  const std::string ini = "\xEF\xBB\xBF[package]\r\nname=Sample\r\n";
  w.add("package.ini", ini);
  // The explicit length of 3 is needed because the data begins with a zero byte; built from the
  // bare literal, the string would be empty.
  w.add("Plugin/bin.knf2", std::string("\0\x01\xFF", 3));
  w.write(root / "t.zip");
  System::Zip zip;
  zip.openFile((root / "t.zip").wstring());
  EXPECT_EQ(zip.getFileText(L"package.ini"), ini);
  // The entry is stored with a forward slash and looked up with a backslash, so the look-up must
  // accept both.
  EXPECT_EQ(zip.getFileText(L"Plugin\\bin.knf2"), std::string("\0\x01\xFF", 3));
  const std::string missing = errorOf([&] { zip.getFileText(L"missing.ini"); });
  EXPECT_NE(missing.find("rootFolder->ParseDisplayName"), std::string::npos) << missing;
  EXPECT_NE(missing.find("System::Zip::getFileText"), std::string::npos) << missing;
}

TEST_F(ZipTest, OpeningFailuresNameTheirStep) {
  System::Zip zip;
  const std::string missing = errorOf([&] { zip.openFile((root / "none.zip").wstring()); });
  EXPECT_NE(missing.find("SHCreateItemFromParsingName"), std::string::npos) << missing;
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before openFile reads it.
  std::ofstream(root / "bad.zip") << "this is not an archive";
  const std::string bad = errorOf([&] { zip.openFile((root / "bad.zip").wstring()); });
  EXPECT_NE(bad.find("zipFile->BindToHandler"), std::string::npos) << bad;
}

// Covers three cases in one copy: folders that do not exist yet (Script/x), a file already there
// with other content, and a settings name that is accepted below Plugin although the next test has
// it refused directly in the data folder.
TEST_F(ZipTest, CopyCreatesFoldersAndReplacesFiles) {
  ZipWriter w;
  w.add("Script/x/y.anm2", "new script");
  w.add("Plugin/p.knf2", "plugin");
  w.add("Plugin/kinelo2.ini", "a plug-in's own settings");
  w.write(root / "c.zip");
  fs::create_directories(appData / "Plugin");
  std::ofstream(appData / "Plugin" / "p.knf2") << "old";
  System::Zip zip;
  zip.openFile((root / "c.zip").wstring());
  zip.copyFile({L"Script/x/y.anm2", L"Plugin/p.knf2", L"Plugin/kinelo2.ini"}, L"%AppData%/");
  EXPECT_EQ(read(appData / "Script" / "x" / "y.anm2"), "new script");
  EXPECT_EQ(read(appData / "Plugin" / "p.knf2"), "plugin");
  EXPECT_EQ(read(appData / "Plugin" / "kinelo2.ini"), "a plug-in's own settings");
  // No temporary file stays behind.
  size_t files = 0;
  // Plugin must hold just p.knf2 and kinelo2.ini; a leftover temporary file would raise the count
  // to 3.
  for (const auto& e : fs::recursive_directory_iterator(appData / "Plugin")) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST_F(ZipTest, UnsafeEntriesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* stored;     // the name in the archive
    const wchar_t* listed;  // the entry path handed to copyFile
    const wchar_t* destination;
  };
  // The table keeps a pointer into this string, so it has to outlive the cases and stay
  // unmodified.
  const std::wstring install = (root / "install").wstring();
  // The rows mix names that climb out with "..", rooted and drive paths, and settings files that
  // would land directly in the data folder. The last two reach that folder indirectly: "Plugin/.."
  // leads back to it, and install plus data/system.conf names a file in it. Module.INI shows that
  // letter case makes no difference.
  const Case cases[] = {
      {"../evil.txt", L"../evil.txt", L"%AppData%/Plugin/"},
      {"..\\evil.txt", L"../evil.txt", L"%AppData%/Plugin/"},
      {"Plugin/../../evil.txt", L"Plugin/../../evil.txt", L"%AppData%/"},
      {"/tmp/evil.txt", L"/tmp/evil.txt", L"%AppData%/"},
      {"C:/evil.txt", L"C:/evil.txt", L"%AppData%/"},
      {"kinelo2.ini", L"kinelo2.ini", L"%AppData%/"},
      {"Module.INI", L"Module.INI", L"%AppData%"},
      {"module.ini", L"module.ini", L"%AppData%/Plugin/.."},
      {"data/system.conf", L"data/system.conf", install.c_str()},
  };
  for (const Case& c : cases) {
    const fs::path archive = root / "u.zip";
    ZipWriter w;
    w.add("Plugin/good.knf2", "good");
    w.add(c.stored, "evil");
    w.write(archive);
    System::Zip zip;
    zip.openFile(archive.wstring());
    // The acceptable entry comes first on purpose. If copyFile checked and wrote one entry at a
    // time, good.knf2 would exist by the time the second was refused.
    const std::string error = errorOf([&] { zip.copyFile({L"Plugin/good.knf2", c.listed}, c.destination); });
    EXPECT_NE(error.find("System::Zip::copyFile"), std::string::npos) << c.stored << ": " << error;
    EXPECT_FALSE(fs::exists(appData / "Plugin" / "good.knf2")) << c.stored;
    EXPECT_FALSE(fs::exists(root / "install" / "evil.txt")) << c.stored;
    EXPECT_FALSE(fs::exists(appData / "kinelo2.ini")) << c.stored;
    EXPECT_FALSE(fs::exists(appData / "Module.INI")) << c.stored;
    EXPECT_FALSE(fs::exists(appData / "module.ini")) << c.stored;
    EXPECT_FALSE(fs::exists(appData / "system.conf")) << c.stored;
  }
  // Entries that leave the folder are not even listed.
  ZipWriter w;
  w.add("../evil.txt", "evil");
  // Goes down one folder and up two, so it ends one level above the root even though it starts
  // with an ordinary folder name.
  w.add("a/../../evil.txt", "evil");
  w.add("ok.txt", "ok");
  w.write(root / "l.zip");
  System::Zip zip;
  zip.openFile((root / "l.zip").wstring());
  EXPECT_EQ(list(zip), (std::vector<std::wstring>{L"ok.txt"}));
}

TEST_F(ZipTest, CopyOfAMissingEntryFailsAsAParseError) {
  ZipWriter w;
  w.add("a.txt", "A");
  w.write(root / "m.zip");
  System::Zip zip;
  zip.openFile((root / "m.zip").wstring());
  // The existing entry precedes the missing one, so the absence of a.txt afterwards shows that the
  // names are looked up before the first write.
  const std::string error = errorOf([&] { zip.copyFile({L"a.txt", L"b.txt"}, L"%AppData%/"); });
  EXPECT_NE(error.find("rootFolder->ParseDisplayName"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(appData / "a.txt"));
}

}  // namespace

namespace {

// Archives that once made the reader allocate what their headers declared (up to 4 GiB) before
// reading a byte: each declared size is refused against the archive's length, and nothing is
// written anywhere.
long peakMemoryKiB() {
  // The value is a high-water mark that never falls, in KiB on Linux. Memory allocated and freed
  // again still shows, which is what lets the test notice a brief oversized allocation.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ZipFuzzTest, DeclaredSizesBeyondTheArchiveAreRefused) {
  // Taken once before both archives, so the limit below applies to their combined growth.
  const long peakBefore = peakMemoryKiB();
  const fs::path scratch = TestSupport::makeScratchFolder("zip-fuzz");
  for (const char* name : {"zip-1", "zip-1-handmade"}) {
    const fs::path archive = fs::path(KINELO_FIXTURE_DIR) / "fuzz" / name;
    System::Zip zip;
    zip.openFile(archive.wstring());
    // Counts only failures at the read step. Other errors are swallowed, so an archive whose
    // entries all failed at the look-up would leave this at 0 and fail the test.
    size_t refused = 0;
    for (const System::Zip::EntryInfo& entry : zip.getEntryList()) {
      try {
        const std::string text = zip.getFileText(entry.path);
        EXPECT_LE(text.size(), fs::file_size(archive)) << name;  // stored entries: the data is in the archive
      } catch (const std::exception& e) {
        // Names the archive may not hold ("../x") are refused by the look-up, before any read.
        if (std::string(e.what()).find("stream->Read") != std::string::npos) ++refused;
      }
    }
    EXPECT_GE(refused, 1u) << name;
    EXPECT_TRUE(fs::is_empty(scratch)) << name;
    // The refusal came before the allocation: the process never grew by the declared size.
    EXPECT_LT(peakMemoryKiB(), peakBefore + 256 * 1024) << name;
  }
}

}  // namespace
