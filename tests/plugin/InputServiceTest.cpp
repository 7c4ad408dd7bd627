/*
 * Exercises InputService from reader registration to opened and cached files, mostly with fake
 * readers whose flags and frame counts each test chooses. Registered readers reach the per-kind
 * extension maps through updateExtTypeList, so tests call it after registering or changing one and
 * before opening files. openFile reports failure by throwing, while getFileHandle goes through the
 * cache and returns null. The last test runs opening, cache clearing and map rebuilding on several
 * threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "plugin/CommonFileDropHandle.h"
#include "plugin/InputService.h"
#include "tests/plugin/ReaderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using Plugin::InputFile;
using Plugin::InputPlugin;
using Plugin::InputService;
using Plugin::MediaKind;
using PluginTest::FakeReader;
using TestSupport::RiffBuilder;

// Joins the names in list order, so one string comparison checks both which readers serve an
// extension and their order. An extension missing from the map gives an empty string.
std::wstring readerNames(const InputService::ExtMap& map, const std::wstring& extension) {
  std::wstring names;
  const auto found = map.find(extension);
  if (found == map.end()) return names;
  for (const auto& reader : found->second) names += reader->name + L";";
  return names;
}

std::string pcmWav(uint32_t rate, uint16_t channels, uint32_t samples) {
  RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  riff.chunk("fmt ", RiffBuilder::waveFormat(1, channels, rate, 16));
  // The size is widened before multiplying so that large counts do not wrap at 32 bits. For 8000
  // mono samples it is 8000 * 1 * 2 = 16000 bytes.
  riff.chunk("data", std::string(size_t{samples} * channels * 2, '\x01'));
  riff.end();
  return riff.bytes();
}

class InputServiceTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = TestSupport::makeScratchFolder("input-service"); }

  // Only registers the reader; the extension maps are left to the caller's updateExtTypeList. The
  // returned pointer lets a test read the reader's counters or change its extensions later. No
  // files need to exist for these fakes, as the tests open bare names.
  std::shared_ptr<FakeReader> addFake(const wchar_t* name, const wchar_t* pattern, uint32_t readerFlags,
                                      uint32_t fileFlags, int32_t frames) {
    auto reader = std::make_shared<FakeReader>(name, pattern, readerFlags, fileFlags, frames);
    service_.registerPlugin(reader);
    return reader;
  }

  std::wstring path(const char* name) const { return (folder_ / name).wstring(); }

  std::filesystem::path folder_;
  System::Singleton<InputService> holder_;
  // Members are initialised in declaration order, so holder_ has to stay above this line: it
  // creates the instance that is bound here.
  InputService& service_ = *InputService::instance();
};

TEST_F(InputServiceTest, BuiltinReadersTakeTheirExtensionsInRegistrationOrder) {
  service_.updateExtTypeList();
  const auto table = service_.extTypeTable();
  struct Case {
    const InputService::ExtMap* map;
    const wchar_t* extension;
    const wchar_t* readers;
  };
  // Where two readers share an extension, the uncompressed one stands before the WIC one. An empty
  // string states that no reader serves that kind, as for wav among the videos.
  const Case cases[] = {
      {&table->video, L"bmp", L"Uncompressed Image File Reader;WIC image file reader;"},
      {&table->image, L"tga", L"Uncompressed Image File Reader;WIC image file reader;"},
      {&table->image, L"jpeg", L"WIC image file reader;"},
      {&table->image, L"tiff", L"WIC image file reader;"},
      {&table->video, L"png", L"WIC image file reader;"},
      {&table->video, L"avi", L"AVI/AVI2 File Reader;"},
      {&table->audio, L"avi", L"AVI/AVI2 File Reader;"},
      {&table->audio, L"wav", L"Wave File Reader;"},
      {&table->video, L"wav", L""},
      {&table->image, L"avi", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(readerNames(*c.map, c.extension), c.readers) << c.extension;
  // Label, patterns, NUL, patterns, NUL NUL.
  const std::wstring audio = table->audioFilter;
  // Guards the substr calls below, since size() - 2 would wrap around on a shorter string.
  ASSERT_GE(audio.size(), 3u);
  EXPECT_EQ(audio.substr(0, 11), L"AudioFile (");
  EXPECT_EQ(audio.substr(audio.size() - 2), std::wstring(2, L'\0'));
  // The label "AudioFile (" has 11 characters, so the visible patterns start at index 11 and end
  // before the bracket. The same text must follow the first NUL, where the file dialog takes its
  // actual patterns from.
  const std::wstring patterns = audio.substr(11, audio.find(L')') - 11);
  EXPECT_NE(patterns.find(L"*.wav"), std::wstring::npos);
  EXPECT_NE(patterns.find(L"*.avi"), std::wstring::npos);
  EXPECT_EQ(audio.substr(audio.find(L'\0') + 1, patterns.size()), patterns);
}

// Track 0 leaves the name alone. Others put a colon and the character '0' + track in front: 48 + 3
// is '3', 48 + 10 is ':' and 48 + 50 is 'b'. Track 50 is the last one accepted.
TEST_F(InputServiceTest, MultiTrackFileNames) {
  EXPECT_EQ(InputService::MakeMultiTrackFileName(L"/m/a.avi", 0).name, L"/m/a.avi");
  EXPECT_EQ(InputService::MakeMultiTrackFileName(L"/m/a.avi", 3).name, L":3/m/a.avi");
  EXPECT_EQ(InputService::MakeMultiTrackFileName(L"/m/a.avi", 10).name, L"::/m/a.avi");
  EXPECT_EQ(InputService::MakeMultiTrackFileName(L"/m/a.avi", 50).name, L":b/m/a.avi");
  EXPECT_THROW(InputService::MakeMultiTrackFileName(L"/m/a.avi", 51), System::Error);
}

TEST_F(InputServiceTest, TrackPrefixesAndUnsupportedNames) {
  auto fake = addFake(L"FakeMovie", L"*.fkm", InputPlugin::Video, InputFile::HasVideo, 10);
  service_.updateExtTypeList();
  // The prefix is taken off before the reader is chosen and reaches the reader as track number 3.
  ASSERT_TRUE(service_.openFile(L":3" + path("x.fkm"), MediaKind::Video));
  EXPECT_EQ(fake->lastTrack, 3u);

  struct Case {
    std::wstring name;
    const char* message;
  };
  // The character 'c' would mean track 99 - 48 = 51, one past the limit. The other two names fail
  // for lack of a usable extension.
  const Case failures[] = {
      {L":c" + path("x.fkm"), "invalid track index."},
      {path("noextension"), "not supported file."},
      {path("x.xyz"), "not supported file."},
  };
  for (const Case& c : failures) {
    TestSupport::LogCapture log;
    try {
      service_.openFile(c.name, MediaKind::Video);
      // Without this line a call that does not throw would pass unnoticed.
      ADD_FAILURE() << "opened " << System::toNarrow(c.name);
    } catch (const System::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The same names give null here instead of an exception.
    EXPECT_FALSE(service_.getFileHandle(c.name, MediaKind::Video));
  }
}

// The reader claims both kinds but its files hold only video. What counts is the flags of the
// opened file, not those of the reader.
TEST_F(InputServiceTest, KindOfTheOpenedFileIsChecked) {
  addFake(L"FakeSilent", L"*.fks", InputPlugin::Video | InputPlugin::Audio, InputFile::HasVideo, 10);
  service_.updateExtTypeList();
  EXPECT_TRUE(service_.getFileHandle(path("a.fks"), MediaKind::Video));
  // The cached entry serves the audio request, which the file cannot answer.
  EXPECT_FALSE(service_.getFileHandle(path("a.fks"), MediaKind::Audio));
  // A fresh name makes sure the refusal comes from opening the file and not from a cached entry.
  EXPECT_THROW(service_.openFile(path("b.fks"), MediaKind::Audio), System::Error);
}

TEST_F(InputServiceTest, ExtensionSettings) {
  auto fake = addFake(L"FakeMovie", L"*.fkm", InputPlugin::Video, InputFile::HasVideo, 10);
  // A list equal to the reader's own pattern is not stored as a setting, so ext stays empty. A
  // different list is kept as written, including its case.
  fake->setExtList(L"fkm");
  EXPECT_EQ(fake->ext, L"");
  fake->setExtList(L"FKM,abc");
  EXPECT_EQ(fake->ext, L"FKM,abc");
  EXPECT_EQ(fake->getExtList(), (std::vector<std::wstring>{L"FKM", L"abc"}));
  service_.updateExtTypeList();
  // Extensions are compared with the lower-case extension of the file: "FKM" never matches.
  EXPECT_FALSE(service_.getFileHandle(path("a.fkm"), MediaKind::Video));
  // The file's extension is lowered to "abc", which matches the second entry of the list.
  EXPECT_TRUE(service_.getFileHandle(path("a.ABC"), MediaKind::Video));
}

// At its default priority the handler is listed beside the AVI reader. At -1 it ranks ahead, and
// the extension disappears from the reader's video and audio maps.
TEST_F(InputServiceTest, FileDropHandlerTakesExtensionsOnlyFromReadersOfLowerPriority) {
  auto handle = service_.registerPlugin(L"Dropper", Plugin::makeFileFilter({L"Avi (*.avi)", L"*.avi"}));
  service_.updateExtTypeList();
  auto table = service_.extTypeTable();
  EXPECT_EQ(readerNames(table->video, L"avi"), L"AVI/AVI2 File Reader;");
  EXPECT_EQ(readerNames(table->fileDrop, L"avi"), L"Dropper;");

  // A changed priority shows in the maps after the next rebuild, so the table is fetched again as
  // well.
  handle->priority = -1;
  service_.updateExtTypeList();
  table = service_.extTypeTable();
  EXPECT_EQ(readerNames(table->video, L"avi"), L"");
  EXPECT_EQ(readerNames(table->audio, L"avi"), L"");
  EXPECT_EQ(readerNames(table->fileDrop, L"avi"), L"Dropper;");

  // The drop goes to the general plug-in service's handler.
  std::wstring dropped;
  Plugin::CommonFileDropHandle::setDropHandler(
      [&](Plugin::CommonFileDropHandle&, const std::wstring& p, int32_t layer, int32_t frame) {
        dropped = p + L"@" + std::to_wstring(layer) + L":" + std::to_wstring(frame);
      });
  handle->fileDrop(L"/a.avi", 2, 30);
  // The handler is shared by all drop handles and refers to a local variable of this test, so it
  // must be removed before the test returns.
  Plugin::CommonFileDropHandle::setDropHandler(nullptr);
  EXPECT_EQ(dropped, L"/a.avi@2:30");
  // The handle only passes drops on; asked to open a file as a reader would, it returns nothing.
  EXPECT_FALSE(handle->open(L"/a.avi", 0));
}

// A file of ten frames is opened once and then served from the cache as the same object. A file
// with a single frame is opened anew on each request, hence two opens.
TEST_F(InputServiceTest, CacheKeepsMoviesAndSoundButNotStills) {
  auto movie = addFake(L"FakeMovie", L"*.fkm", InputPlugin::Video, InputFile::HasVideo, 10);
  auto still = addFake(L"FakeStill", L"*.fki", InputPlugin::Video, InputFile::HasVideo, 1);
  service_.updateExtTypeList();
  EXPECT_EQ(service_.getFileHandle(path("a.fkm"), MediaKind::Video), service_.getFileHandle(path("a.fkm"), MediaKind::Video));
  EXPECT_EQ(movie->opens, 1);
  service_.getFileHandle(path("a.fki"), MediaKind::Video);
  service_.getFileHandle(path("a.fki"), MediaKind::Video);
  EXPECT_EQ(still->opens, 2);

  service_.setFileHandleMax(5);
  // Weak pointers leave the cache as the only owner, so expiry shows when it lets go. With a limit
  // of 5, m0 to m4 fit together and m5 pushes out m0, the oldest of them.
  std::weak_ptr<InputFile> first = service_.getFileHandle(path("m0.fkm"), MediaKind::Video);
  for (int i = 1; i < 5; ++i) service_.getFileHandle(path(("m" + std::to_string(i) + ".fkm").c_str()), MediaKind::Video);
  EXPECT_FALSE(first.expired());
  service_.getFileHandle(path("m5.fkm"), MediaKind::Video);
  EXPECT_TRUE(first.expired());

  std::weak_ptr<InputFile> held = service_.getFileHandle(path("m5.fkm"), MediaKind::Video);
  service_.clearFileHandleCache();
  EXPECT_TRUE(held.expired());
}

TEST_F(InputServiceTest, AnyFileHandleOfASoundFile) {
  service_.updateExtTypeList();
  PluginTest::writeFile(folder_ / "s.wav", pcmWav(8000, 1, 8000));
  TestSupport::LogCapture log;
  const auto file = service_.getAnyFileHandle(path("s.wav"));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->flags & InputFile::HasAudio);
  std::vector<std::string> errors;
  for (const auto& line : log.lines()) {
    if (line.type == "ERROR") errors.push_back(line.text);
  }
  // No reader serves wav as video, so the one error is the failed video attempt. The request still
  // succeeds through audio, and callers should expect that line in the log for sound files.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("not supported file. in Plugin::InputService::openFile()"), std::string::npos);
}

TEST_F(InputServiceTest, InformationListNamesOnlyReadersWithInformation) {
  service_.registerPlugin(std::make_shared<FakeReader>(L"Described", L"*.fkd", InputPlugin::Video,
                                                       InputFile::HasVideo, 2, L"made by a test"));
  const auto list = service_.getPluginInfoList();
  // The built-in readers are registered too but do not appear, so the single entry is the fake
  // that was given a description.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, L"Described");
  EXPECT_EQ(list[0].kindLabel, L"入力プラグイン");
  EXPECT_EQ(list[0].kind, 6);
}

// Workers open files while the UI thread rebuilds the maps; run under ThreadSanitizer too.
TEST_F(InputServiceTest, ReadingThreadsDuringRebuilds) {
  // Eight workers cycle through nine names while the cache holds five, so lookups, opens and
  // evictions keep overlapping with the rebuilds.
  addFake(L"FakeMovie", L"*.fkm", InputPlugin::Video, InputFile::HasVideo, 10);
  service_.updateExtTypeList();
  service_.setFileHandleMax(5);
  std::atomic<bool> stop{false};
  std::atomic<int> tried{0};
  std::atomic<int> opened{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        const std::wstring name = path(("w" + std::to_string((t + i) % 9) + ".fkm").c_str());
        if (service_.getFileHandle(name, MediaKind::Video)) ++opened;
        ++tried;
        // Clearing at every seventh step adds a further writer to the cache while other workers
        // may be using its entries.
        if (i % 7 == 0) service_.clearFileHandleCache();
      }
    });
  }
  // Both sides go on until each has done real work while the other ran: on a loaded machine
  // the workers can make all their opens before the UI thread has rebuilt twice.
  for (int rebuilds = 0; tried < 4000 || rebuilds < 50; ++rebuilds) service_.updateExtTypeList();
  stop = true;
  // Both counters are compared only after all workers have ended; before that, one could be caught
  // between its two increments.
  for (auto& w : workers) w.join();
  // A rebuild never leaves a reader without its extension: every open found its plug-in.
  EXPECT_EQ(opened.load(), tried.load());
}

}  // namespace
