/*
 * Drives the module service over a scratch folder and checks, through the files left on disk, how
 * dropped plugins, scripts and packages get installed and uninstalled. An accepted request works
 * in two stages: the service puts a question, which the fixture records in `asked`, then stages a
 * copy, saves the trust entries and requests a restart; the files under `data` change only when
 * stopService() runs the pending work. Assertions placed before stopService() therefore cover the
 * question and the staging, and those after it cover the result. Refusals are checked by comparing
 * the list of paths before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "platform/system/Checksum.h"
#include "platform/system/Process.h"
#include "plugin/ModuleServicePackage.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using Plugin::ModuleService;
using PluginTest::readText;
using PluginTest::writeText;
using State = Plugin::PackageFileEntry::State;

std::string sha256(const std::string& text) { return Platform::Checksum::sha256(text.data(), text.size()); }

// Adds a `drops` folder beside the service's own data, so that source files are never mistaken for
// installed ones. The base SetUp() has to run first because `root` is used right after it.
class InstallTest : public PluginTest::ModuleServiceTest {
 protected:
  void SetUp() override {
    ModuleServiceTest::SetUp();
    drops = root / "drops";
    fs::create_directories(drops);
  }
  fs::path drop(const std::string& name, const std::string& content) {
    writeText(drops / name, content);
    return drops / name;
  }
  // Every file and link below the scratch folder, links not followed.
  std::set<std::string> everything() const {
    // Holds names only, so two equal sets mean that no path appeared or vanished, not that
    // contents are unchanged. Being sorted, the set does not depend on the order in which the
    // directory is walked.
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      paths.insert(fs::relative(it->path(), root).string());
    }
    return paths;
  }
  std::vector<std::wstring> entryPaths(const std::vector<Plugin::PackageFileEntry>& entries) {
    std::vector<std::wstring> paths;
    for (const auto& e : entries) paths.push_back(e.path);
    return paths;
  }

  fs::path drops;
};

TEST_F(InstallTest, FileTypesFollowTheirExtensions) {
  // Plugin extensions match in either case, as X.KNI2 shows, but the package suffix .kn2pkg.zip
  // must be lower case. A plain .zip is no package, so the whole double suffix counts and not just
  // the last part.
  struct Case {
    const wchar_t* path;
    Plugin::InstallFileType type;
  } cases[] = {
      {L"/a/x.knf2", Plugin::InstallFileType::Plugin},     {L"X.KNI2", Plugin::InstallFileType::Plugin},
      {L"x.kno2", Plugin::InstallFileType::Plugin},        {L"x.knx2", Plugin::InstallFileType::Plugin},
      {L"m.mod2", Plugin::InstallFileType::Script},        {L"s.anm2", Plugin::InstallFileType::Script},
      {L"old.tra", Plugin::InstallFileType::Script},       {L"y.kn2pkg.zip", Plugin::InstallFileType::Package},
      {L"y.KN2PKG.zip", Plugin::InstallFileType::Invalid}, {L"y.zip", Plugin::InstallFileType::Invalid},
      {L"noextension", Plugin::InstallFileType::Invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(ModuleService::getInstallFileType(c.path), c.type) << c.path;
  // A script's target folder is built from the name passed in, with a trailing slash. A package
  // has no single target folder, so asking for one throws.
  EXPECT_EQ(ModuleService::getInstallPluginScriptPath(Plugin::InstallFileType::Script, L"fx"), L"%Script%/fx/");
  EXPECT_THROW(ModuleService::getInstallPluginScriptPath(Plugin::InstallFileType::Package, L""), std::exception);
}

TEST_F(InstallTest, ADroppedPluginIsStagedTrustedAndCopiedAtShutdown) {
  const fs::path source = drop("x.knf2", "confirmed bytes");
  startService();
  // The call returns with the question answered, the file staged and the restart requested; the
  // copy itself waits for stopService().
  service().requestInstallPluginScriptFile({source.wstring()});
  // Must be an ASSERT, because the lines below index the first question and would read past an
  // empty list.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, "file");
  EXPECT_EQ(asked[0].text, L"x.knf2");
  EXPECT_FALSE(asked[0].exists);
  EXPECT_EQ(restarts, 1);
  // The trust list was saved before the restart, with the hash of what was confirmed.
  EXPECT_EQ(readText(data / "module.ini"), "[x.knf2]\r\ntrust=1\r\nhash=" + sha256("confirmed bytes") + "\r\n");
  EXPECT_FALSE(fs::exists(data / "Plugin/x.knf2"));  // nothing is copied while the program runs

  // Replaced after the question: the confirmed bytes are what gets installed.
  writeText(source, "replaced bytes");
  stopService();
  EXPECT_EQ(readText(data / "Plugin/x.knf2"), "confirmed bytes");
  // The staging folder is named after the process id, and finishing the work at shutdown has to
  // remove it along with its contents.
  EXPECT_FALSE(fs::exists(data / "Staging" / std::to_string(Platform::Process::currentProcessId())));

  // The restarted program uses it without asking.
  asked.clear();
  // A second service in the same process stands for the restarted program. It has to read the
  // trust list back from disk, and the installed bytes still match the hash stored there, so the
  // scan finds the plugin without a question.
  startService();
  std::vector<std::wstring> found;
  service().scanPluginFolder(L"%Plugin%", L"knf2", [&](const std::wstring& path) { found.push_back(path); });
  EXPECT_EQ(found.size(), 1u);
  EXPECT_TRUE(asked.empty());
}

TEST_F(InstallTest, ScriptsReplaceTheirNamesakeInASubFolderOrGoToTheScriptFolder) {
  // An existing script of the same name in a sub folder decides the target: s.anm2 goes to
  // Script/fx, while t.obj2 has no namesake and lands directly in Script.
  writeText(data / "Script/fx/s.anm2", "old");
  const fs::path known = drop("s.anm2", "new s");
  const fs::path fresh = drop("t.obj2", "new t");
  startService();
  service().requestInstallPluginScriptFile({known.wstring(), fresh.wstring()});
  ASSERT_EQ(asked.size(), 2u);
  // The question shows the path relative to the script folder with a backslash, so the user can
  // see which sub folder is affected.
  EXPECT_EQ(asked[0].text, L"fx\\s.anm2");
  EXPECT_TRUE(asked[0].exists);
  EXPECT_EQ(asked[1].text, L"t.obj2");
  stopService();
  EXPECT_EQ(readText(data / "Script/fx/s.anm2"), "new s");
  EXPECT_EQ(readText(data / "Script/t.obj2"), "new t");
}

TEST_F(InstallTest, RefusedOrInvalidDropsLeaveNothingBehind) {
  const fs::path source = drop("x.knf2", "x");
  const fs::path other = drop("notes.txt", "n");
  // With false the questions are still recorded but lead to no install. The snapshot comes after
  // the start, so that paths created by starting the service do not count as leftovers.
  startService(false);
  const std::set<std::string> before = everything();
  // x.knf2 could be installed, but it comes in one call with notes.txt. Types are checked for the
  // whole list before the first question, otherwise `asked` would already hold x.knf2 when the
  // exception arrives.
  EXPECT_THROW(service().requestInstallPluginScriptFile({source.wstring(), other.wstring()}), std::exception);
  EXPECT_TRUE(asked.empty());  // one file that cannot be installed stops the whole drop first
  service().requestInstallPluginScriptFile({source.wstring()});
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(restarts, 0);
  stopService();
  // Taken after shutdown, so this covers the staging folder as well as the data folder.
  EXPECT_EQ(everything(), before);
}

TEST_F(InstallTest, WithoutDialogsNothingIsInstalledOrUninstalled) {
  const fs::path file = drop("x.knf2", "x");
  TestSupport::ZipWriter zip;
  zip.add("Plugin/a.knf2", "a");
  zip.write(drops / "y.kn2pkg.zip");
  writeText(data / "Package/old.ini", "[package]\r\nname=old\r\n[files]\r\n0=Plugin\\old.knf2\r\n");
  writeText(data / "Plugin/old.knf2", "old");
  startService();
  // Without a question handler the service falls back to refusing. Each of the three kinds of
  // request then logs its own warning, and neither a restart nor a change on disk follows.
  service().setTrustQuestions(nullptr);
  const std::set<std::string> before = everything();
  TestSupport::LogCapture log;
  service().requestInstallPluginScriptFile({file.wstring(), (drops / "y.kn2pkg.zip").wstring()});
  service().requestUninstallPackage(nullptr, {(data / "Package/old.ini").wstring()});
  // The order is that of the requests: the two dropped items in list order, then the uninstall.
  // The package is called y after its file name, while the installed one takes its name from the
  // record.
  EXPECT_EQ(log.texts("WARN", "Plugin::RefusingTrustQuestions"),
            (std::vector<std::string>{"file not installed (no install dialog) : x.knf2",
                                      "package not installed (no install dialog) : y",
                                      "package not uninstalled (no uninstall dialog) : old"}));
  EXPECT_EQ(restarts, 0);
  stopService();
  EXPECT_EQ(everything(), before);
}

TEST_F(InstallTest, AShutdownErrorIsShownForItsRequestAndTheOthersStillRun) {
  TestSupport::ZipWriter zip;
  zip.add("Plugin/a.knf2", "a");
  zip.write(drops / "y.kn2pkg.zip");
  const fs::path file = drop("x.knf2", "x");
  startService();
  // Both items are accepted in one request, the package first, so its later failure comes before
  // the plugin's turn.
  service().requestInstallPluginScriptFile({(drops / "y.kn2pkg.zip").wstring(), file.wstring()});
  ASSERT_EQ(asked.size(), 2u);
  // The staged archive is gone by shutdown.
  size_t removed = 0;
  // The search is recursive so that the test does not depend on where below the staging folder the
  // copy is kept.
  for (const auto& e : fs::recursive_directory_iterator(ModuleService::stagingFolder())) {
    if (e.path().filename() == "y.kn2pkg.zip") removed += fs::remove(e.path());
  }
  // Exactly one staged copy must have been removed. With none removed the package would install
  // normally and the checks below would test nothing.
  ASSERT_EQ(removed, 1u);
  // Has to exist before stopService(), since that is when the errors are shown.
  TestSupport::MessageBoxRecorder boxes;
  stopService();
  ASSERT_EQ(boxes.requests.size(), 2u);  // the opening error, then the failed install
  EXPECT_NE(boxes.requests[0].text.find("System::Zip::openFile()"), std::string::npos) << boxes.requests[0].text;
  EXPECT_NE(boxes.requests[1].text.find("package install failed"), std::string::npos) << boxes.requests[1].text;
  EXPECT_FALSE(fs::exists(data / "Plugin/a.knf2"));
  // The plugin was queued after the failing package and is still installed, so one failed request
  // does not end the run.
  EXPECT_EQ(readText(data / "Plugin/x.knf2"), "x");
}

TEST_F(InstallTest, APackageInstallsItsFoldersAndRecordsItsFiles) {
  TestSupport::ZipWriter zip;
  // Eight entries go in and four are offered. Dropped are the unknown folder Other, package.txt,
  // the lower case plugin folder and the name containing two dots; Default and Figure are accepted
  // next to Plugin and Script.
  zip.add("Plugin/a.knf2", "plugin a");
  zip.add("Script/fx/s.anm2", "script s");
  zip.add("Figure/f.svg", "<svg/>");
  zip.add("Other/ignored.txt", "ignored");
  zip.add("package.txt", "説明");
  zip.add("plugin/lower.knf2", "wrong case");
  zip.add("Plugin/a..b.knf2", "two dots in a name");
  zip.add("Default/d.anm2", "script outside the script folder");
  zip.write(drops / "y.kn2pkg.zip");
  startService();
  service().requestInstallPluginScriptFile({(drops / "y.kn2pkg.zip").wstring()});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, "package");
  EXPECT_EQ(asked[0].text, L"y");
  // The list comes out sorted by path and not in archive order, and the numbering in the installed
  // record follows it.
  EXPECT_EQ(entryPaths(asked[0].entries),
            (std::vector<std::wstring>{L"Default/d.anm2", L"Figure/f.svg", L"Plugin/a.knf2", L"Script/fx/s.anm2"}));
  EXPECT_EQ(restarts, 1);
  const std::string trust = readText(data / "module.ini");
  // Trust keys are made from the archive path with backslashes and without the leading Plugin or
  // Script folder: Script/fx/s.anm2 becomes fx\s.anm2. A key that differed from the one used by a
  // scan would make the program ask again.
  EXPECT_NE(trust.find("[a.knf2]\r\ntrust=1\r\nhash=" + sha256("plugin a")), std::string::npos) << trust;
  EXPECT_NE(trust.find("[fx\\s.anm2]\r\ntrust=1\r\nhash=" + sha256("script s")), std::string::npos) << trust;
  // Only "Plugin/" and "Script/" are left out of a key, as the scans below them make it.
  EXPECT_NE(trust.find("[Default\\d.anm2]\r\ntrust=1\r\nhash=" + sha256("script outside the script folder")),
            std::string::npos)
      << trust;
  stopService();

  EXPECT_EQ(readText(data / "Plugin/a.knf2"), "plugin a");
  EXPECT_EQ(readText(data / "Script/fx/s.anm2"), "script s");
  EXPECT_FALSE(fs::exists(data / "Other"));
  EXPECT_FALSE(fs::exists(data / "package.txt"));
  // Without an id of its own the package is recorded under its archive name less the .zip, giving
  // y.kn2pkg.ini. The information line is written even when it is empty.
  EXPECT_EQ(readText(data / "Package/y.kn2pkg.ini"),
            "[package]\r\nname=y\r\ninformation=\r\nfile=y.kn2pkg.zip\r\n"
            "[files]\r\n0=Default\\d.anm2\r\n1=Figure\\f.svg\r\n2=Plugin\\a.knf2\r\n3=Script\\fx\\s.anm2\r\n");
  EXPECT_FALSE(fs::exists(data / "Plugin/a..b.knf2"));
}

TEST_F(InstallTest, ReinstallingReplacesRemovesWhatTheNewVersionLacksAndSharedFilesAreMarked) {
  // This is the record name an archive called y.kn2pkg.zip gets, so the drop below counts as a
  // reinstall. The old record lists a and gone, the new archive holds a and b.
  writeText(data / "Package/y.kn2pkg.ini",
            "[package]\r\nname=y\r\nfile=y.kn2pkg.zip\r\n[files]\r\n0=Plugin\\a.knf2\r\n1=Plugin\\gone.knf2\r\n");
  writeText(data / "Package/other.ini", "[package]\r\nname=other\r\n[files]\r\n0=Plugin\\a.knf2\r\n");
  writeText(data / "Plugin/a.knf2", "old a");
  writeText(data / "Plugin/gone.knf2", "old gone");
  TestSupport::ZipWriter zip;
  zip.add("Plugin/a.knf2", "new a");
  zip.add("Plugin/b.knf2", "new b");
  zip.write(drops / "y.kn2pkg.zip");
  startService();
  service().requestInstallPluginScriptFile({(drops / "y.kn2pkg.zip").wstring()});
  ASSERT_EQ(asked.size(), 1u);
  // A reference into `asked`, valid only as long as that list is not changed.
  const auto& entries = asked[0].entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].path, L"Plugin/a.knf2");
  // a.knf2 is in the archive and already on disk, so it is replaced; it is also shared because
  // other.ini lists it. b.knf2 is in the archive only, and gone.knf2 in the old record only, which
  // marks it for deletion.
  EXPECT_EQ(entries[0].state, State::Replaces);
  EXPECT_TRUE(entries[0].shared);
  EXPECT_EQ(entries[1].path, L"Plugin/b.knf2");
  EXPECT_EQ(entries[1].state, State::New);
  EXPECT_EQ(entries[2].path, L"Plugin/gone.knf2");
  EXPECT_EQ(entries[2].state, State::Deleted);
  stopService();
  EXPECT_EQ(readText(data / "Plugin/a.knf2"), "new a");
  EXPECT_EQ(readText(data / "Plugin/b.knf2"), "new b");
  EXPECT_FALSE(fs::exists(data / "Plugin/gone.knf2"));
}

TEST_F(InstallTest, UninstallingDeletesEveryListedFileAndTheRecord) {
  writeText(data / "Package/y.ini", "[package]\r\nname=y\r\n[files]\r\n0=Plugin\\a.knf2\r\n1=Script\\s.anm2\r\n");
  writeText(data / "Package/other.ini", "[package]\r\nname=other\r\n[files]\r\n0=Plugin\\a.knf2\r\n");
  writeText(data / "Package/empty.ini", "[package]\r\nname=empty\r\n");
  writeText(data / "Plugin/a.knf2", "a");
  writeText(data / "Script/s.anm2", "s");
  startService();
  const auto list = service().getInstalledPackageList();
  ASSERT_EQ(list.size(), 2u);  // the record without files is not listed
  EXPECT_EQ(list[0].name(), L"other");
  EXPECT_EQ(list[1].name(), L"y");
  EXPECT_EQ(list[1].time().size(), 19u);  // "YYYY/MM/DD hh:mm:ss"

  // The package is identified by the path of its record, taken from the list above.
  service().requestUninstallPackage(nullptr, {list[1].recordPath()});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, "uninstall");
  // Entries keep the record's order: 0 is a.knf2, listed by both packages, and 1 is s.anm2, listed
  // by y alone.
  EXPECT_TRUE(asked[0].entries[0].shared);
  EXPECT_FALSE(asked[0].entries[1].shared);
  EXPECT_EQ(restarts, 1);
  // Uninstalling is deferred like installing: accepting it requests a restart, and the files
  // remain until shutdown.
  EXPECT_TRUE(fs::exists(data / "Plugin/a.knf2"));
  stopService();
  // Deleted even though another package lists it too.
  EXPECT_FALSE(fs::exists(data / "Plugin/a.knf2"));
  EXPECT_FALSE(fs::exists(data / "Script/s.anm2"));
  EXPECT_FALSE(fs::exists(data / "Package/y.ini"));
  EXPECT_TRUE(fs::exists(data / "Package/other.ini"));
}

TEST_F(InstallTest, TheDescriptionNamesThePackageAndItsIdIsMadeSafe) {
  TestSupport::ZipWriter zip;
  zip.add("package.ini", "[package]\r\nname=Named\r\ninformation=about it\r\nid=a,b:c/d\r\n");
  zip.add("Plugin/p.knf2", "p");
  zip.write(drops / "z.kn2pkg.zip");
  // Reads the archive directly, without a running service.
  const ModuleService::Package package((drops / "z.kn2pkg.zip").wstring());
  EXPECT_EQ(package.getName(), L"Named");
  EXPECT_EQ(package.getInformation(), L"about it");
  // The id becomes the record's file name, so the comma, the colon and the slash are each turned
  // into an underscore. A slash left in place would have put the record into a sub folder.
  EXPECT_EQ(package.getId(), L"a_b_c_d");
  EXPECT_EQ(package.getRecordPath(), (data / "Package/a_b_c_d.ini").wstring());
  EXPECT_EQ(package.files(), std::vector<std::wstring>{L"Plugin/p.knf2"});
}

TEST_F(InstallTest, UnsafeArchivesAreRefusedWithTheirReasonAndWriteNothing) {
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  // The link gives the last case a path that looks ordinary, Plugin/out/x.knf2, yet ends up
  // outside the data folder. Only a check of the resolved location can catch it.
  fs::create_directory_symlink(outside, data / "Plugin/out");
  struct Case {
    const char* name;
    const char* reason;
    std::function<void(TestSupport::ZipWriter&)> fill;
  } cases[] = {
      {"parent", "parent folder part", [](auto& z) { z.add("Plugin/../../x", "x"); }},
      {"absolute", "absolute path", [](auto& z) { z.add("/etc/x", "x"); }},
      {"backslash", "parent folder part", [](auto& z) { z.add("Plugin\\..\\..\\x", "x"); }},
      {"drive", "drive letter", [](auto& z) { z.add("C:/x", "x"); }},
      {"dot", "empty or current folder part", [](auto& z) { z.add("Plugin/./x", "x"); }},
      {"empty part", "empty or current folder part", [](auto& z) { z.add("Plugin//x", "x"); }},
      // libzip itself refuses a C0 control character under the UTF-8 flag.
      {"control", "control character",
       [](auto& z) {
         // The literal is split because a hex escape takes every hex digit that follows: unsplit,
         // \x01b would be the single character 0x1B.
         z.add(
             "Plugin/a\x01"
             "b.knf2",
             "x", false);
       }},
      {"delete", "control character",
       [](auto& z) {
         // Split for the same reason; \x7fb would not even fit into a char.
         z.add(
             "Plugin/a\x7f"
             "b.knf2",
             "x");
       }},
      {"symlink", "symbolic link",
       [](auto& z) {
         // The first entry is a link to the root folder and the second a file below that link, so
         // extracting them in order would write through it.
         z.addWithMode("Plugin/l", "/", TestSupport::ZipWriter::kSymbolicLink);
         z.add("Plugin/l/x", "x");
       }},
      {"device", "special file",
       [](auto& z) { z.addWithMode("Plugin/dev", "", TestSupport::ZipWriter::kCharacterDevice); }},
      {"duplicate", "duplicate entry",
       [](auto& z) {
         // Two entries with one path would leave it open which content the user confirmed.
         z.add("Plugin/d.knf2", "first");
         z.add("Plugin/d.knf2", "second");
       }},
      {"link out", "package file leaves its folder.", [](auto& z) { z.add("Plugin/out/x.knf2", "x"); }},
  };
  startService();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::ZipWriter zip;
    c.fill(zip);
    // Numbered by the position in the table, since some case names contain spaces.
    const fs::path archive = drops / (std::string("crafted-") + std::to_string(&c - cases) + ".kn2pkg.zip");
    zip.write(archive);
    asked.clear();
    TestSupport::MessageBoxRecorder boxes;
    // Taken after the archive is written, as the archive lies below the same root and would
    // otherwise show up as a difference.
    const std::set<std::string> before = everything();
    // A bad archive is reported in one message box and the call returns normally, unlike a file of
    // an unknown type, which throws.
    service().requestInstallPluginScriptFile({archive.wstring()});
    EXPECT_TRUE(asked.empty());  // not offered
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_NE(boxes.requests[0].text.find(c.reason), std::string::npos) << boxes.requests[0].text;
    EXPECT_EQ(everything(), before);
  }
  EXPECT_EQ(restarts, 0);
  stopService();
  // Checked after shutdown too, so nothing was queued that writes through the link later.
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(InstallTest, AnArchiveReplacedAfterConfirmationInstallsTheConfirmedBytes) {
  TestSupport::ZipWriter first;
  first.add("Plugin/a.knf2", "confirmed");
  first.write(drops / "y.kn2pkg.zip");
  startService();
  service().requestInstallPluginScriptFile({(drops / "y.kn2pkg.zip").wstring()});
  // The archive is overwritten between the confirmation and the shutdown. The new version changes
  // a.knf2 and adds extra.knf2, so reading either the content or the entry list from the dropped
  // path would be noticed.
  TestSupport::ZipWriter second;
  second.add("Plugin/a.knf2", "swapped in");
  second.add("Plugin/extra.knf2", "extra");
  second.write(drops / "y.kn2pkg.zip");
  stopService();
  EXPECT_EQ(readText(data / "Plugin/a.knf2"), "confirmed");
  EXPECT_FALSE(fs::exists(data / "Plugin/extra.knf2"));
}

}  // namespace
