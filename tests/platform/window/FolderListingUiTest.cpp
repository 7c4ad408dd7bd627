// Folder listings on their thread and change monitors, handed over through the UI thread's loop.
#include "platform/window/FolderListing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Gives each test a fresh folder with a sub-folder, a file of five bytes and two entries that a
// listing must hide, and a loop that delivers what other threads hand over.
class FolderListingUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr));
    // The process id keeps test programs that run at once out of each other's folders; remove_all
    // then clears what an earlier run with the same id left.
    folder = fs::temp_directory_path() / ("kinelo-listing-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "a.txt") << "12345";
    // A dot-file, and a file the folder's ".hidden" list names.
    std::ofstream(folder / ".hidden") << "x\nlisted.png\n";
    std::ofstream(folder / "listed.png") << "png";
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the loop until done or five seconds passed.
  static bool runUntil(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (Clock::now() > end) return false;
      // The pass must not block: with nothing to dispatch, a blocking one could wait past the
      // deadline.
      Platform::MainLoop::iterate(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  fs::path folder;
};

TEST_F(FolderListingUiTest, AListingLeavesHiddenEntriesOutAndTellsFoldersFromFiles) {
  std::vector<Platform::FolderEntry> entries;
  int error = -1;
  std::string message;
  ASSERT_TRUE(Platform::listFolder(folder.string(), entries, error, message)) << message;
  EXPECT_EQ(error, 0);
  // The order of a listing is not relied on; sorted by name, a.txt comes before sub.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, L"a.txt");
  EXPECT_FALSE(entries[0].folder);
  EXPECT_EQ(entries[0].size, 5u);
  const auto written = fs::last_write_time(folder / "a.txt");
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch())
          .count();
  // modified counts microseconds since the Unix epoch: 1700000000250000 / 1000000 gives 1700000000
  // seconds. The file clock has an epoch of its own, hence the conversion to system time above.
  EXPECT_EQ(entries[0].modified / 1000000, seconds);
  EXPECT_EQ(entries[1].name, L"sub");
  EXPECT_TRUE(entries[1].folder);

  const std::pair<std::string, int> failures[] = {{(folder / "missing").string(), ENOENT},
                                                  {(folder / "a.txt").string(), ENOTDIR}};
  // On the first turn entries still holds the two items of the listing that succeeded, so this
  // also shows that a failure empties it.
  for (const auto& [path, code] : failures) {
    EXPECT_FALSE(Platform::listFolder(path, entries, error, message)) << path;
    EXPECT_EQ(error, code) << path;
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(FolderListingUiTest, ANameThatIsNoUtf8KeepsItsBytes) {
  const fs::path inner = folder / "sub";
  const std::string name = "caf\xE9.png";  // Latin-1, as an older disk or archive may hold it
  std::ofstream(inner / name) << "png";
  std::vector<Platform::FolderEntry> entries;
  int error = -1;
  std::string message;
  ASSERT_TRUE(Platform::listFolder(inner.string(), entries, error, message)) << message;
  ASSERT_EQ(entries.size(), 1u);
  // The byte 0xE9 is kept as the wide character 0xDCE9 and turns back into the same byte; only the
  // display form replaces it with U+FFFD.
  EXPECT_EQ(Platform::Encoding::wideToUtf8(entries[0].name), name) << "the name opens the file it came from";
  EXPECT_EQ(Platform::Encoding::wideToDisplayUtf8(entries[0].name), "caf\uFFFD.png");
}

TEST_F(FolderListingUiTest, ListingsArriveOnTheUiThreadPreparedOnTheirOwn) {
  const std::thread::id ui = std::this_thread::get_id();
  std::vector<Platform::FolderListing::Result> results;
  std::thread::id prepared;
  Platform::FolderListing listing([&](Platform::FolderListing::Result& r) {
    EXPECT_EQ(std::this_thread::get_id(), ui);
    results.push_back(std::move(r));
  });
  // The second argument runs on the listing's thread before the result reaches the callback above,
  // so the entry it adds arrives with the others: a.txt, sub and this one make three.
  const uint64_t first = listing.start(folder.string(), [&](Platform::FolderListing::Result& r) {
    prepared = std::this_thread::get_id();
    r.entries.push_back({L"added while prepared", false, 0, 0});
  });
  ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
  // prepared is written on the other thread, so it is read only once the result has arrived.
  EXPECT_NE(prepared, ui);
  EXPECT_EQ(results[0].serial, first);
  EXPECT_TRUE(results[0].ok);
  EXPECT_EQ(results[0].entries.size(), 3u);

  // An empty preparation function is accepted, and a listing that fails still arrives, under its
  // own serial.
  const uint64_t second = listing.start((folder / "missing").string(), {});
  ASSERT_TRUE(runUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(results[1].serial, second);
  EXPECT_FALSE(results[1].ok);
  EXPECT_EQ(results[1].error, ENOENT);
}

TEST_F(FolderListingUiTest, NoListingArrivesAfterItsListerWent) {
  int arrived = 0;
  {
    Platform::FolderListing listing([&](Platform::FolderListing::Result&) { ++arrived; });
    (void)listing.start(folder.string(), [](Platform::FolderListing::Result&) {
      // The pause makes it likely that the listing is still under way when the lister goes out of
      // scope.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
  }
  // Whatever the thread handed over before it stopped finds no lister.
  for (int i = 0; i < 20; ++i) {
    Platform::MainLoop::iterate(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(arrived, 0);
}

TEST_F(FolderListingUiTest, TheMonitorCallsForNewAndRemovedFilesUntilItGoes) {
  int changes = 0;
  auto monitor = std::make_unique<Platform::FolderMonitor>(folder.string(), [&] { ++changes; });
  ASSERT_TRUE(monitor->active());
  std::ofstream(folder / "new.png") << "x";
  ASSERT_TRUE(runUntil([&] { return changes > 0; }));
  // One file operation may cause several calls, so the test asks for at least one and starts from
  // zero again before the removal.
  changes = 0;
  fs::remove(folder / "new.png");
  ASSERT_TRUE(runUntil([&] { return changes > 0; }));
  monitor.reset();
  changes = 0;
  std::ofstream(folder / "later.png") << "x";
  // Forty passes of 5 ms leave a late call about 200 ms to show up.
  for (int i = 0; i < 40; ++i) {
    Platform::MainLoop::iterate(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(changes, 0);
}

TEST_F(FolderListingUiTest, TheDesktopFolderIsAFolder) { EXPECT_TRUE(fs::is_directory(Platform::desktopFolder())); }

}  // namespace
