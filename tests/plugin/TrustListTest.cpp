/*
 * Checks how the module service decides which plug-in files may load, and what it remembers in
 * module.ini. A test lays out files below the data folder, starts the service, scans, and compares
 * the files handed over, the questions asked and the saved list. An entry lets a file through
 * without a question only if it has trust=1 and the hash of the file's present bytes. Several
 * tests stop the service and start another, so that the second knows only what was written to
 * disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/Text.h"
#include "platform/system/Checksum.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using PluginTest::readText;
using PluginTest::writeText;

std::string sha256(const std::string& text) { return Platform::Checksum::sha256(text.data(), text.size()); }

class TrustListTest : public PluginTest::ModuleServiceTest {
 protected:
  // The files a filter scan registers, as paths below the data folder.
  std::vector<std::string> scan() {
    std::vector<std::string> found;
    // The callback runs for files that passed the trust check, so a refused file is missing from
    // the result. Paths are kept in the order they arrive, and the tests compare that order as
    // well.
    service().scanPluginFolder(L"%Plugin%", L"knf2", [&](const std::wstring& path) {
      found.push_back(PluginTest::fs::relative(PluginTest::fs::path(path), data).string());
    });
    return found;
  }
  std::string moduleIni() { return readText(data / "module.ini"); }
  // Serves both as input and as expected output, so it must match the saved form byte for byte:
  // trust before hash, CRLF after each line. entry("x.knf2", 1, "x") gives "[x.knf2]", "trust=1"
  // and "hash=" with the hash of "x".
  std::string entry(const std::string& key, int trust, const std::string& content) {
    return "[" + key + "]\r\ntrust=" + std::to_string(trust) + "\r\nhash=" + sha256(content) + "\r\n";
  }
};

TEST_F(TrustListTest, AScanFindsTheFolderAndOneLevelOfSubFoldersWithTheirKeys) {
  writeText(data / "Plugin/x.knf2", "x");
  writeText(data / "Plugin/a/x.knf2", "ax");
  writeText(data / "Plugin/b/x.knf2", "bx");
  writeText(data / "Plugin/a/deeper/y.knf2", "y");
  writeText(data / "Plugin/a/other.kni2", "input");
  writeText(data / "Plugin/.hidden/z.knf2", "z");
  startService();
  // Left out are y.knf2, two folders down, the .kni2 file with its other extension, and the folder
  // whose name starts with a dot. Files directly in Plugin come before those of its sub-folders.
  EXPECT_EQ(scan(), (std::vector<std::string>{"Plugin/x.knf2", "Plugin/a/x.knf2", "Plugin/b/x.knf2"}));
  // The key is the path below Plugin joined with a backslash, so three files named x.knf2 get
  // three separate entries.
  EXPECT_EQ(askedTrust(), (std::vector<std::wstring>{L"x.knf2", L"a\\x.knf2", L"b\\x.knf2"}));
  service().saveTrustList();
  EXPECT_EQ(moduleIni(), entry("x.knf2", 1, "x") + entry("a\\x.knf2", 1, "ax") + entry("b\\x.knf2", 1, "bx"));
}

TEST_F(TrustListTest, AnAcceptedFileIsNotAskedAgainUntilItsBytesChange) {
  writeText(data / "Plugin/x.knf2", "first");
  startService();
  EXPECT_EQ(scan().size(), 1u);
  service().saveTrustList();
  stopService();

  // The record of questions belongs to the fixture and survives a restart of the service; without
  // clearing it, the first run's question would still be counted.
  asked.clear();
  startService();
  EXPECT_EQ(scan().size(), 1u);
  EXPECT_TRUE(askedTrust().empty());
  stopService();

  // A replaced file is a new file: asked again, and accepting stores the new hash.
  writeText(data / "Plugin/x.knf2", "replaced");
  startService();
  EXPECT_EQ(scan().size(), 1u);
  EXPECT_EQ(askedTrust(), std::vector<std::wstring>{L"x.knf2"});
  service().saveTrustList();
  EXPECT_EQ(moduleIni(), entry("x.knf2", 1, "replaced"));
}

TEST_F(TrustListTest, EntriesThatAreNotExactlyTrustedWithTheirHashAreAskedAgain) {
  writeText(data / "Plugin/zero.knf2", "0");
  writeText(data / "Plugin/minus.knf2", "-1");
  writeText(data / "Plugin/old.knf2", "old");
  writeText(data / "Plugin/good.knf2", "good");
  // Needs a file system that distinguishes case; elsewhere this write would replace good.knf2. Its
  // key has no entry, since keys are compared with their case.
  writeText(data / "Plugin/Good.knf2", "other case");
  // Each entry but the last falls short in one way: trust=0 with a correct hash, trust=-1 with a
  // correct hash, and trust=1 with no hash.
  writeText(data / "module.ini", "[zero.knf2]\r\ntrust=0\r\nhash=" + sha256("0") + "\r\n" +
                                     entry("minus.knf2", -1, "-1") + "[old.knf2]\r\ntrust=1\r\n" +
                                     entry("good.knf2", 1, "good"));
  TestSupport::LogCapture log;
  startService(false);
  EXPECT_EQ(scan(), std::vector<std::string>{"Plugin/good.knf2"});
  EXPECT_EQ(askedTrust(), (std::vector<std::wstring>{L"Good.knf2", L"minus.knf2", L"old.knf2", L"zero.knf2"}));
  // Refusing keeps the entries that were present (they were used in this run), and writes nothing
  // when nothing was accepted and nothing disappeared.
  service().saveTrustList();
  EXPECT_EQ(readText(data / "module.ini").find("Good.knf2"), std::string::npos);
  EXPECT_TRUE(log.texts("VERBOSE", "System::IniFile::Save::Save").empty());
}

TEST_F(TrustListTest, RefusedFilesAreAskedAgainAtTheNextStartAndAZeroEntryStaysListed) {
  writeText(data / "Plugin/accepted.knf2", "a");
  writeText(data / "Plugin/new.knf2", "n");
  writeText(data / "Plugin/zero.knf2", "z");
  writeText(data / "module.ini", entry("zero.knf2", 0, "z"));
  startService();
  // Answers are used up in scan order: accepted.knf2 gets true, new.knf2 and zero.knf2 get false.
  questions().script = {true, false, false};
  EXPECT_EQ(scan(), std::vector<std::string>{"Plugin/accepted.knf2"});
  service().saveTrustList();
  // The refused new file is not listed; the refused zero entry was used in this run and stays.
  EXPECT_EQ(moduleIni(), entry("zero.knf2", 0, "z") + entry("accepted.knf2", 1, "a"));
  stopService();

  asked.clear();
  startService(false);
  EXPECT_EQ(scan(), std::vector<std::string>{"Plugin/accepted.knf2"});
  EXPECT_EQ(askedTrust(), (std::vector<std::wstring>{L"new.knf2", L"zero.knf2"}));
}

TEST_F(TrustListTest, ARemovedFileIsDroppedFromTheList) {
  writeText(data / "Plugin/kept.knf2", "kept");
  // gone.knf2 has a complete entry but no file, so nothing uses it during the scan and the save
  // leaves it out.
  writeText(data / "module.ini", entry("kept.knf2", 1, "kept") + entry("gone.knf2", 1, "gone"));
  startService();
  EXPECT_EQ(scan().size(), 1u);
  service().saveTrustList();
  EXPECT_EQ(moduleIni(), entry("kept.knf2", 1, "kept"));
}

TEST_F(TrustListTest, ASectionWithoutTrustEndsTheLoading) {
  writeText(data / "Plugin/a.knf2", "a");
  writeText(data / "Plugin/b.knf2", "b");
  writeText(data / "Plugin/c.knf2", "c");
  writeText(data / "module.ini",
            entry("a.knf2", 1, "a") + "[b.knf2]\r\nhash=" + sha256("b") + "\r\n" + entry("c.knf2", 1, "c"));
  startService(false);
  EXPECT_EQ(scan(), std::vector<std::string>{"Plugin/a.knf2"});
  // c.knf2 is asked about despite its valid entry, because reading stopped at the section for
  // b.knf2. The entry for a.knf2, read before that, still counts.
  EXPECT_EQ(askedTrust(), (std::vector<std::wstring>{L"b.knf2", L"c.knf2"}));
}

TEST_F(TrustListTest, TheDefaultSlotLoadsNothingAndNamesEachFile) {
  writeText(data / "Plugin/x.knf2", "x");
  writeText(data / "Plugin/a/y.knf2", "y");
  startService();
  // Null brings back the built-in slot, which refuses and logs. The fixture's pointer still refers
  // to the recording object replaced here, so questions() must not be used from this point on.
  service().setTrustQuestions(nullptr);
  TestSupport::LogCapture log;
  EXPECT_TRUE(scan().empty());
  EXPECT_EQ(log.texts("WARN", "Plugin::RefusingTrustQuestions"),
            (std::vector<std::string>{"untrusted file not used (no trust dialog) : x.knf2",
                                      "untrusted file not used (no trust dialog) : a\\y.knf2"}));
}

TEST_F(TrustListTest, ScriptsAndPackagesAskWithTheirKinds) {
  writeText(data / "Script/fx/s.anm2", "script");
  startService();
  EXPECT_TRUE(service().checkTrustScript((data / "Script/fx/s.anm2").wstring(), L"fx"));
  EXPECT_EQ(askedTrust(), std::vector<std::wstring>{L"fx\\s.anm2"});
  try {
    // Packages have a confirmation of their own, so passing this kind to checkTrust throws instead
    // of asking.
    service().checkTrust(L"p.kn2pkg.zip", L"", Plugin::InstallFileType::Package, false, L"");
    FAIL() << "a package was trust-checked";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("invalid trust file type"), std::string::npos);
  }
}

TEST_F(TrustListTest, AFileNameWithLineBreaksCannotWriteEntriesOfItsOwn) {
  // Accepting this file once would have listed victim.knf2 as trusted with its hash.
  const std::string injected = "victim.knf2]\ntrust=1\nhash=" + sha256("victim") + "\n[nice.knf2";
  writeText(data / "Plugin" / injected, "nice");
  writeText(data / "Plugin/other.knf2", "other");
  startService();
  TestSupport::LogCapture log;
  EXPECT_EQ(scan(), std::vector<std::string>{"Plugin/other.knf2"});
  EXPECT_EQ(askedTrust(), std::vector<std::wstring>{L"other.knf2"});
  // The file is skipped with a single warning in place of a question, so no answer can put its
  // name on the list.
  EXPECT_EQ(log.texts("WARN", "Plugin::ModuleService::checkTrust").size(), 1u);
  service().saveTrustList();
  stopService();
  EXPECT_EQ(moduleIni(), entry("other.knf2", 1, "other"));

  // These are the very bytes whose hash was in the name, so an entry that had slipped into the
  // list would let the file load unasked. The question shows that there is none.
  writeText(data / "Plugin/victim.knf2", "victim");
  asked.clear();
  startService();
  scan();
  EXPECT_EQ(askedTrust(), std::vector<std::wstring>{L"victim.knf2"});
}

TEST_F(TrustListTest, AFailedWriteLeavesWhatWasThereWithAWarning) {
  writeText(data / "Plugin/x.knf2", "x");
  // A folder in the list's place cannot be replaced by the new list.
  writeText(data / "module.ini/keep", "kept");
  startService();
  EXPECT_EQ(scan().size(), 1u);
  TestSupport::LogCapture log;
  service().saveTrustList();
  EXPECT_EQ(readText(data / "module.ini/keep"), "kept");
  EXPECT_EQ(log.texts("WARN", "Plugin::ModuleService::saveTrustList").size(), 1u);
  std::vector<std::string> left;
  for (const auto& e : PluginTest::fs::directory_iterator(data)) left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, hence the sort; capitals sort before small letters,
  // which puts module.ini last. Comparing the full listing also proves that the failed save left
  // no temporary file behind.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Alias", "Backup", "Default", "Figure", "Language", "Log", "Package",
                                            "Plugin", "Preset", "Script", "Transition", "module.ini"}));
}

}  // namespace
