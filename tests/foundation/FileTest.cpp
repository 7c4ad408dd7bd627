/*
 * Runs path variables, file names, listings, text reading, the open modes of File, moves and the
 * memory buffers against real files. Disk tests mostly work in a folder from makeScratchFolder and
 * look at the outcome through std::filesystem or a plain stream, so File does not vouch for
 * itself. The FileNameTest cases share one process-wide variable list: a case that points it at
 * another folder has to reset it before it ends, or later expansions of %Log% and %Backup% land in
 * the wrong place.
 */
#include "foundation/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>

#include "foundation/DataBuffer.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using System::FileName::expandVariable;

namespace {

// expandVariable changes its argument in place. Taking the path by value lets a test pass a
// literal and compare the returned copy.
std::wstring expanded(std::wstring path) {
  expandVariable(path);
  return path;
}

// Goes round System::File on purpose, so the bytes on disk are judged independently of the class
// under test. A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(FileNameTest, DataFolderFallsBackToXdgAndCreatesTheFolders) {
  System::FileName::resetVariableList();
  // The test environment has to set XDG_DATA_HOME, because a null pointer from getenv cannot be
  // turned into a path.
  const fs::path xdg = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(expanded(L"%AppData%/kinelo2.ini"), (xdg / "kinelo2" / "kinelo2.ini").wstring());
  // Nothing in the test creates these folders; they must exist as a result of the reset and the
  // expansion above.
  for (const char* sub : {"Plugin", "Script", "Default", "Alias", "Preset", "Figure", "Transition", "Language",
                          "Backup", "Log", "Package"}) {
    EXPECT_TRUE(fs::is_directory(xdg / "kinelo2" / sub)) << sub;
  }
  EXPECT_FALSE(System::FileName::getVariable(L"%AppInstall%").empty());
}

TEST(FileNameTest, DataFolderBesideTheInstallFolderWins) {
  const fs::path install = TestSupport::makeScratchFolder("install");
  // Made before the list is initialized, so that it is already there when the data folder is
  // chosen.
  fs::create_directories(install / "data");
  System::FileName::initializeVariableList(install.wstring());
  EXPECT_EQ(expanded(L"%AppData%"), (install / "data").wstring());
  EXPECT_EQ(expanded(L"%Log%/x.log"), (install / "data" / "Log" / "x.log").wstring());
  EXPECT_TRUE(fs::is_directory(install / "data" / "Package"));
  // Drops the variables that point into the scratch folder, which the following tests would
  // otherwise inherit.
  System::FileName::resetVariableList();
}

TEST(FileNameTest, ExpansionOnlyAtTheStartAndExactCase) {
  System::FileName::resetVariableList();
  const std::wstring log = System::FileName::getVariable(L"%Log%");
  // A path that begins with a known variable also has a later one replaced, so "%Log%/%Log%"
  // becomes the log folder twice. A path that begins with anything else keeps its variables, as
  // "/c/%AppData%/x" shows. Wrong letter case, an unknown name and the empty name "%%" leave the
  // text unchanged without an error.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"%appdata%/x", L"%appdata%/x"},   {L"%Nothing%/x", L"%Nothing%/x"}, {L"/c/%AppData%/x", L"/c/%AppData%/x"},
      {L"%Log%/%Log%", log + L"/" + log}, {L"no variable", L"no variable"}, {L"%%", L"%%"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(expanded(in), out) << System::toNarrow(in);
  // Expanding twice must equal expanding once, so callers may pass a path that was already
  // expanded.
  EXPECT_EQ(expanded(expanded(L"%Log%/a")), expanded(L"%Log%/a"));
}

TEST(FileNameTest, PathParts) {
  using namespace System::FileName;
  // Both slash and backslash separate folders, whatever the platform. A bare name has an empty
  // folder part.
  EXPECT_EQ(getDirectoryName(L"/a/b.txt"), L"/a");
  EXPECT_EQ(getDirectoryName(L"C:\\a\\b.txt"), L"C:\\a");
  EXPECT_EQ(getDirectoryName(L"b.txt"), L"");
  // Only the last dot of the last component counts: "/a.b/c.d.e" gives "c.d", and the dot in the
  // folder name "a.b" is never taken for the start of an extension.
  EXPECT_EQ(getNameWithoutExtension(L"/a.b/c.d.e"), L"c.d");
  EXPECT_EQ(getNameWithoutExtension(L"C:\\a.b\\c"), L"c");
  // The extension comes without its dot and in lower case, so callers can compare it directly.
  EXPECT_EQ(getExtension(L"/a.b/C.PNG"), L"png");
  EXPECT_EQ(getExtension(L"/a.b/c"), L"");
}

TEST(FileNameTest, TimeStampedNames) {
  const std::wstring name = System::FileName::makeTimeStampFileName(L"%Backup%/", L"AutoBackup", L"knp2");
  const std::wstring prefix = expanded(L"%Backup%/");
  // rfind limited to position 0 is a starts-with test. It also shows that makeTimeStampFileName
  // expands the variable in its folder argument.
  ASSERT_EQ(name.rfind(prefix, 0), 0u);
  // The fields have fixed widths and run from the year down to the millisecond, which is what
  // makes names sort by time as plain text.
  EXPECT_TRUE(std::regex_match(System::toNarrow(name.substr(prefix.size())),
                               std::regex(R"(AutoBackup_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}\.knp2)")));
}

// Names asked for one after the other, each file written before the next name: never one file
// twice, however fast (they fall in one millisecond), and each later name sorts after the earlier.
TEST(FileNameTest, TimeStampedNamesWithinOneMillisecondNameDifferentFiles) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 5; ++i) {
    names.push_back(System::FileName::makeTimeStampFileName(L"%Backup%/", L"Stamp", L"knp2"));
    std::filesystem::create_directories(std::filesystem::path(names.back()).parent_path());
    std::ofstream(std::filesystem::path(names.back())) << i;
  }
  // Strictly ascending neighbours prove both claims at once: equal names would fail, and the order
  // carries over to names further apart.
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
  // The files lie in the shared %Backup% folder rather than in a scratch folder, so they are
  // removed by hand.
  for (const std::wstring& name : names) std::filesystem::remove(name);
}

TEST(FileNameTest, FilterStrings) {
  using namespace System::FileName;
  // Label and pattern alternate, each ended by a zero character. The literal's own terminator
  // supplies the second zero that ends the list.
  const wchar_t filter[] =
      L"PngFile (*.png)\0*.png\0JpegFile (*.jpg)\0*.jpg\0BmpFile (*.bmp)\0*.bmp\0AllFile (*.*)\0*.*\0";
  // The index counts label and pattern pairs from 1, and 0 means no match. The "*.*" pair does not
  // count as a match, so "a.gif" gives 0 although that pair would admit it.
  EXPECT_EQ(findFilterIndex(filter, L"a.JPG"), 2);
  EXPECT_EQ(findFilterIndex(filter, L"a.gif"), 0);
  // Unlike findFilterIndex this counts pairs from 0: 1 is the JPEG pair. An index past the end
  // gives an empty string.
  EXPECT_EQ(getFilterExtension(filter, 1), L"jpg");
  EXPECT_EQ(getFilterExtension(filter, 3), L"*");
  EXPECT_EQ(getFilterExtension(filter, 9), L"");
  // The extension "*" of the last pair is left out of the list.
  EXPECT_EQ(getFilterExtensions(filter), (std::vector<std::wstring>{L"png", L"jpg", L"bmp"}));
  // One pattern may name several extensions separated by semicolons. They are split and put in
  // lower case, and each of them matches for the whole pair.
  const wchar_t multi[] = L"AllFile (*.*)\0*.*\0JPEG File (*.jpg;*.jpeg)\0*.jpg;*.JPEG\0";
  EXPECT_EQ(getFilterExtensions(multi), (std::vector<std::wstring>{L"jpg", L"jpeg"}));
  EXPECT_EQ(findFilterIndex(multi, L"x.jpeg"), 2);
}

TEST(FileTest, WildcardListings) {
  const fs::path dir = TestSupport::makeScratchFolder("list");
  // "x.knl2x" must not match "*.knl2", which a comparison of only the first characters would let
  // through.
  for (const char* name : {"b.knl2", "A.KNL2", "x.knl2x", "c.txt"}) std::ofstream(dir / name) << "x";
  // A folder whose name fits the pattern: it has to be missing from findFiles and present in
  // findFolders.
  fs::create_directories(dir / "y.knl2");
  fs::create_directories(dir / ".git");
  fs::create_directories(dir / "sub");
  const auto bare = System::File::findFiles((dir / "*.knl2").wstring());
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_EQ(bare[0].path, L"A.KNL2");  // sorted by name, letter case ignored in the match
  EXPECT_EQ(bare[1].path, L"b.knl2");
  EXPECT_EQ(bare[1].size, 1u);
  // lastWriteTime is on the Windows file time scale, which counts 100-nanosecond steps from 1601.
  EXPECT_GT(bare[1].lastWriteTime, 116444736000000000ull);  // after 1970
  const std::wstring folder = dir.wstring();
  // With a folder as second argument each path gets that folder and a slash in front; without it
  // only the bare name is returned.
  const auto full = System::File::findFiles((dir / "*.knl2").wstring(), folder.c_str());
  EXPECT_EQ(full[0].path, folder + L"/A.KNL2");
  const auto folders = System::File::findFolders((dir / "*").wstring());
  // Two, not three: ".git" is left out of the listing.
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].path, L"sub");
  EXPECT_EQ(folders[1].path, L"y.knl2");
  EXPECT_TRUE(System::File::findFiles((dir / "missing" / "*.x").wstring()).empty());

  // Upper case sorts before lower case here, as by character code: "B" comes first, then "a", "ab"
  // and "b".
  std::vector<System::File::FileInfo> list{{L"b", 0, 0}, {L"B", 0, 0}, {L"ab", 0, 0}, {L"a", 0, 0}};
  const auto sorted = System::File::getSortedFileList(list);
  EXPECT_EQ(sorted[0]->path, L"B");
  EXPECT_EQ(sorted[1]->path, L"a");
  EXPECT_EQ(sorted[2]->path, L"ab");
}

TEST(FileTest, ReadTextInUtf8OrLegacyCodePage) {
  const fs::path dir = TestSupport::makeScratchFolder("read");
  // The literal is split because 'b' is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  std::ofstream(dir / "utf8.txt", std::ios::binary) << "\xE3\x81\x82"
                                                       "b";
  // The same character in Shift-JIS. The byte 0x82 cannot start a UTF-8 sequence, so the text has
  // to be decoded by the legacy code page.
  std::ofstream(dir / "sjis.txt", std::ios::binary) << "\x82\xA0"
                                                       "b";
  // The explicit length 5 keeps the zero byte in the file. Reading then ends the text there, so
  // "cd" is dropped.
  std::ofstream(dir / "nul.txt", std::ios::binary) << std::string("ab\0cd", 5);
  std::wstring text;
  ASSERT_TRUE(System::File::read((dir / "utf8.txt").wstring(), text));
  EXPECT_EQ(text, L"\u3042b");
  ASSERT_TRUE(System::File::read((dir / "sjis.txt").wstring(), text));
  EXPECT_EQ(text, L"\u3042b");
  ASSERT_TRUE(System::File::read((dir / "nul.txt").wstring(), text));
  EXPECT_EQ(text, L"ab");
  EXPECT_FALSE(System::File::read((dir / "missing.txt").wstring(), text));
}

// The second argument of open selects the mode. As used here, 0 reads, 1 writes a new file that
// takes the target's place at close(), 3 changes an existing file in place, and 4 makes a file
// that is gone after close().
TEST(FileTest, ModesAndErrors) {
  const fs::path dir = TestSupport::makeScratchFolder("modes");
  const std::wstring path = (dir / "f.bin").wstring();
  {
    System::File f;
    f.open(path, 1);
    f.write("hello world", 11);
    // Nothing replaces the target before close().
    EXPECT_FALSE(fs::exists(dir / "f.bin"));
    f.close();
  }
  EXPECT_EQ(readAll(dir / "f.bin"), "hello world");
  {
    System::File f;
    f.open(path, 1);
    f.write("partial", 7);
    // Destroyed without close(): an error on the way. The old content stays, no temporary is left.
  }
  EXPECT_EQ(readAll(dir / "f.bin"), "hello world");
  // One entry means that only f.bin is left and the temporary of the abandoned write was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  {
    System::File f;
    f.open(path, 3);
    // Offset 6 skips "hello ", so the five bytes replace only the second word. The first word
    // surviving shows that mode 3 does not truncate.
    f.seek(6);
    f.write("WORLD", 5);
    f.close();
  }
  EXPECT_EQ(readAll(dir / "f.bin"), "hello WORLD");
  {
    System::File f;
    f.open(path, 0);
    char buffer[5];
    f.readBlock(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Five of the eleven bytes remain from offset 6. A request for ten must throw instead of
    // returning a short block.
    f.seek(6);
    try {
      char big[10];
      f.readBlock(big, 10);
      FAIL();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "The system cannot read from the specified device.\n\n[Place]\nSystem::File::readBlock()");
    }
  }
  {
    const std::wstring scratch = (dir / "alias.tmp").wstring();
    System::File f;
    f.open(scratch, 4);
    f.write("x", 1);
    // In contrast to mode 1, the file is visible under its own name while it is still open.
    EXPECT_TRUE(fs::exists(dir / "alias.tmp"));
    f.close();
    EXPECT_FALSE(fs::exists(dir / "alias.tmp"));
  }
  // Declared outside the try block so that its state can still be asked for after open has thrown.
  System::File missing;
  try {
    missing.open((dir / "nope.bin").wstring(), 0);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "failed to open file.\n\n[Note]\n" + (dir / "nope.bin").string() + "\n\n[Place]\nSystem::File::open()");
  }
  EXPECT_FALSE(missing.isOpen());
}

TEST(FileTest, CreateDirectoryMakesParentsAndFailsOnAFile) {
  const fs::path dir = TestSupport::makeScratchFolder("mk");
  System::File::createDirectory((dir / "a" / "b" / "c").wstring());
  // A folder that already exists is no error.
  System::File::createDirectory((dir / "a" / "b").wstring());
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
  std::ofstream(dir / "file") << "x";
  try {
    System::File::createDirectory((dir / "file" / "sub").wstring());
    FAIL();
  } catch (const std::exception& e) {
    // Only the start of the message is compared; the text after it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("SHCreateDirectory() failed.", 0), 0u);
  }
}

TEST(FileTest, MoveNeverReplacesAnExistingFile) {
  const fs::path dir = TestSupport::makeScratchFolder("move");
  std::ofstream(dir / "a") << "first";
  std::ofstream(dir / "b") << "second";
  // The result is an errno value, 0 on success. A plain POSIX rename would silently replace "b",
  // so both contents are checked after the refusal.
  EXPECT_EQ(System::File::move((dir / "a").wstring(), (dir / "b").wstring()), EEXIST);
  EXPECT_EQ(readAll(dir / "a"), "first");
  EXPECT_EQ(readAll(dir / "b"), "second");
  EXPECT_EQ(System::File::move((dir / "a").wstring(), (dir / "c").wstring()), 0);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_EQ(readAll(dir / "c"), "first");
  // "a" was moved away above, so the source is now the missing one.
  EXPECT_EQ(System::File::move((dir / "a").wstring(), (dir / "d").wstring()), ENOENT);
}

TEST(FileTest, AlignedBufferGrowsOnlyWhenNeeded) {
  System::AlignedBuffer buffer;
  buffer.allocMemory(256);
  void* first = buffer.data();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 32, 0u);
  // A smaller request only lowers the size. The block and its capacity of 256 stay, so pointers
  // into it remain valid.
  buffer.allocMemory(100);
  EXPECT_EQ(buffer.data(), first);
  EXPECT_EQ(buffer.size(), 100u);
  EXPECT_EQ(buffer.capacity(), 256u);
  // 300 exceeds the capacity of 256, so a new block of exactly 300 bytes is made, again aligned to
  // 32.
  buffer.allocMemory(300);
  EXPECT_EQ(buffer.size(), 300u);
  EXPECT_EQ(buffer.capacity(), 300u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 32, 0u);
}

TEST(FileTest, AlignedBufferSizeStaysWithinCapacityAndFreeEmptiesIt) {
  System::AlignedBuffer buffer;
  buffer.allocMemory(64);
  buffer.setSize(40);
  EXPECT_EQ(buffer.size(), 40u);
  // A size above the capacity is cut to it without an error: 100 becomes 64.
  buffer.setSize(100);
  EXPECT_EQ(buffer.size(), 64u);
  buffer.freeMemory();
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(buffer.capacity(), 0u);
  EXPECT_EQ(buffer.size(), 0u);
  // A freed buffer can be allocated again.
  buffer.allocMemory(8);
  EXPECT_NE(buffer.data(), nullptr);
}

TEST(FileTest, DataBufferGrowsOnlyWhenNeeded) {
  System::DataBuffer buffer;
  EXPECT_EQ(buffer.data(), nullptr);
  buffer.allocMemory(100);
  uint8_t* first = buffer.data();
  // Marks the last byte, to show later that shrinking leaves the memory alone.
  first[99] = 7;
  buffer.allocMemory(10);
  EXPECT_EQ(buffer.data(), first);
  EXPECT_EQ(buffer.size(), 10u);
  EXPECT_EQ(buffer.capacity(), 100u);
  // Index 99 lies beyond the size of 10 but within the capacity of 100, so the read is still
  // inside the block.
  EXPECT_EQ(buffer.data()[99], 7);
  buffer.allocMemory(200);
  EXPECT_EQ(buffer.size(), 200u);
  EXPECT_EQ(buffer.capacity(), 200u);
  buffer.freeMemory();
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.capacity(), 0u);
}

// The destructor deletes the named file unless release() was called first, which is how finished
// work is kept.
TEST(FileTest, TemporaryFileRemovesUnfinishedFiles) {
  const fs::path dir = TestSupport::makeScratchFolder("tmp");
  std::ofstream(dir / "a") << "x";
  std::ofstream(dir / "b") << "x";
  { System::TemporaryFile t((dir / "a").wstring()); }
  {
    System::TemporaryFile t((dir / "b").wstring());
    t.release();
  }
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_TRUE(fs::exists(dir / "b"));
}

}  // namespace
