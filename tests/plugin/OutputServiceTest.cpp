#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Application.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "graphics/ImageBuffer.h"
#include "platform/window/WindowTypes.h"
#include "plugin/OutputService.h"
#include "plugin/OutputWriters.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"

#include <sys/resource.h>

namespace {

using Plugin::OutputFile;
using Plugin::OutputPlugin;
using Plugin::OutputService;

// Log lines written by the end of an output carry this place. It is compared as plain text, so it
// has to follow the method's name.
constexpr char kEndPlace[] = "Plugin::OutputService::outputFileEnd";

// Lets a test hold an output's save until it has looked at the running state.
class Gate {
 public:
  // The flag is set under the mutex and stays set, so a wait that begins after open returns at
  // once and no wake-up can be lost.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups as well as a gate that was opened before the worker
    // got here.
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Hands itself to the test's body as its save step, so the body can set framesDone or abortFlag
// and choose what save returns. The body runs on the worker, so what it captures by reference must
// live until finish returns.
class StandInOutput final : public OutputFile {
 public:
  StandInOutput(const Edit::Scene& scene, int32_t flags, OutputService& service,
                std::function<bool(StandInOutput&)> body)
      : OutputFile(L"/tmp/stand-in.out", flags, scene, {service.videoCache(), service.audioCache()}),
        body_(std::move(body)) {}
  bool save() override { return body_(*this); }

 private:
  std::function<bool(StandInOutput&)> body_;
};

// Counts each request for an output before it tries to make one. A start that yields no output is
// therefore still counted, while a start refused earlier leaves the count alone.
class StandInWriter final : public OutputPlugin {
 public:
  StandInWriter(std::wstring name, std::wstring information, int32_t flags)
      : OutputPlugin(std::move(name), L"Stand-in (*.out)\0*.out\0\0", flags, std::move(information)) {}
  std::shared_ptr<OutputFile> createOutputFile() override {
    ++created;
    // With no make function the answer is null, which the service treats like a cancelled picker.
    return make ? make() : nullptr;
  }
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring&) override { return nullptr; }
  std::function<std::shared_ptr<OutputFile>()> make;
  int32_t created = 0;
};

// The AVI writer's output over solid frames made here, so that a whole output runs without a
// device.
class AviStandInOutput final : public OutputFile {
 public:
  AviStandInOutput(std::wstring path, const Edit::Scene& scene, OutputService& service)
      : OutputFile(std::move(path), OutputPlugin::Video, scene, {service.videoCache(), service.audioCache()},
                   {[](int32_t, int32_t frame, int32_t format, bool, uint32_t width, uint32_t height) {
                      auto image = Media::ImageBuffer::create(format, width, static_cast<int32_t>(height), 0);
                      // Each frame gets its own shade: frame 3 is filled with 60 and frame 9, the
                      // fixture's last, with 180. From frame 13 on, 260 would no longer fit a byte
                      // and would wrap to 4. Using the pitch instead of the width covers any
                      // padding at the end of a row.
                      std::memset(image->data(), 20 * frame, static_cast<size_t>(image->pitch) * height);
                      return image;
                    },
                    {}}) {}
  bool save() override {
    // The writer's file object is built here, inside save, so opening, writing and closing the
    // file all happen on the worker.
    Plugin::AviFileSaveFile file(fileName, L"RGB24bit", L"PCM16bit",
                                 makeFrameSource({.straightAlpha = true, .standIns = true}));
    return file.save();
  }
};

// Throws from its constructor, so registration fails before there is any writer object to put in
// the list.
class ThrowingWriter final : public OutputPlugin {
 public:
  ThrowingWriter() : OutputPlugin(L"throwing", L"", 1) { throw System::makeException("ThrowingWriter", "no device"); }
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring&) override { return nullptr; }
};

// Member order matters here. log_ is built before the service, so it catches the lines written
// while the built-in writers register. settings_ and scene_ are built before the service too and
// outlive it, which its shutdown needs since it stores the writers' settings then.
class OutputServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    scene_.lastFrame = 9;
    service().hooks.showTrayNotification = [this](const std::wstring& text) { balloons_.push_back(text); };
  }
  // balloons_ is declared after the service and so is destroyed before it; clearing the hooks here
  // keeps a service that is shutting down from calling into a dead vector. Input is turned back on
  // so that a test that stopped halfway does not leave it off for the next one.
  void TearDown() override {
    if (OutputService* service = OutputService::instance()) service->hooks = {};
    System::Application::setInputEnabled(true);
    System::Application::setInputHook(nullptr);
  }

  // A writer whose outputs run body on the output worker.
  StandInWriter& addWriter(std::function<bool(StandInOutput&)> body, int32_t flags = OutputPlugin::Video) {
    // The service's list shares ownership of the writer, so the returned reference stays good as
    // long as the service does.
    auto writer = std::make_shared<StandInWriter>(L"stand-in", L"", flags);
    // body and flags are captured by value, so each start builds a fresh output after addWriter
    // has returned. A test may replace make to supply another kind of output.
    writer->make = [this, body, flags] { return std::make_shared<StandInOutput>(scene_, flags, service(), body); };
    service().registerPlugin(writer);
    return *writer;
  }
  int32_t lastIndex() const { return static_cast<int32_t>(service().plugins().size()) - 1; }
  // The end as event command 12 runs it, once the task has posted it.
  void finish() {
    // The wait has to come first, since ending the output while its save is still running would
    // read a result that is not there yet.
    service().worker().waitTasks();
    service().outputFileEnd();
  }

  TestSupport::LogCapture log_;
  Edit::Scene scene_{1, 0};
  static OutputService& service() { return OutputService::get(); }

  System::Singleton<Setting::UserSettingFile> settings_;
  // Optional, so that a test can destroy the service and build a new one midway to imitate a
  // restart.
  std::optional<System::Singleton<OutputService>> holder_{std::in_place};
  std::vector<std::wstring> balloons_;
};

TEST_F(OutputServiceTest, TheBuiltInWritersComeInRegistrationOrderWithTheirIndexAsOrder) {
  struct Expected {
    const wchar_t* name;
    int32_t flags;
    const wchar_t* patterns;
  };
  const Expected expected[] = {
      {L"AVIファイル出力", 7, L"*.avi"},
      {L"PNGファイル出力", 13, L"*.png"},
      {L"JPEGファイル出力", 13, L"*.jpg;*.jpeg"},
      {L"連番ファイル出力", 5, L"*.png;*.jpg"},
  };
  // An assertion, not an expectation, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(service().plugins().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const OutputPlugin& writer = *service().plugins()[i];
    SCOPED_TRACE(System::toNarrow(writer.name));
    EXPECT_EQ(writer.name, expected[i].name);
    EXPECT_EQ(writer.flags, expected[i].flags);
    EXPECT_EQ(writer.order, static_cast<int32_t>(i));
    // The filter's second text is the pattern list, the whole ended by an empty text.
    const std::wstring& filter = writer.fileFilter;
    // The label ends at the first null character, and the patterns start right after it.
    const size_t label = filter.find(L'\0');
    ASSERT_NE(label, std::wstring::npos);
    // Building the text from a pointer stops at the next null, so only the pattern list is
    // compared and not the closing nulls.
    EXPECT_EQ(std::wstring(filter.c_str() + label + 1), expected[i].patterns);
    // substr works on the stored length, so both closing nulls must be part of the string itself;
    // the terminator that c_str adds does not count.
    EXPECT_EQ(filter.substr(filter.size() - 2), std::wstring(2, L'\0'));
  }
  EXPECT_EQ(std::wstring(service().plugins()[3]->fileFilter.c_str()), L"Imaeg File (*.png;*.jpg)");
  EXPECT_EQ(service().getPluginNames().front(), L"AVIファイル出力");
  // Built-in writers carry no information and stay out of the plug-in list.
  EXPECT_TRUE(service().getPluginInfoList().empty());
  // Registration happened while the fixture built the service, so the first captured line belongs
  // to the first writer.
  EXPECT_EQ(log_.texts("INFO", "Plugin::OutputService::registerPlugin").front(),
            "register output plugin [AVIファイル出力]");
}

TEST_F(OutputServiceTest, AFailedRegistrationTakesNoIndexAndIsShown) {
  TestSupport::MessageBoxRecorder boxes;
  // The failure does not escape to the caller: the result is null and the message box carries the
  // class name, the exception's text and its place. The class name includes its namespace, so
  // moving or renaming ThrowingWriter changes the expected text.
  EXPECT_EQ(service().registerPlugin<ThrowingWriter>(), nullptr);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text,
            "failed to register output plugin. [class (anonymous namespace)::ThrowingWriter]\n\n"
            "no device\n\n[Place]\nThrowingWriter()");
  auto informed = std::make_shared<StandInWriter>(L"external", L"writes .out files", 1);
  service().registerPlugin(informed);
  // The built-in writers hold 0 to 3. Had the failed registration used up an index, this would be
  // 5.
  EXPECT_EQ(informed->order, 4);
  ASSERT_EQ(service().plugins().size(), 5u);
  const auto info = service().getPluginInfoList();
  // Five writers are registered, but just the one with an information text is listed.
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].name, L"external");
  EXPECT_EQ(info[0].information, L"writes .out files");
  EXPECT_EQ(info[0].kindLabel, L"出力プラグイン");
  EXPECT_EQ(info[0].kind, 7);
}

TEST_F(OutputServiceTest, APositionOutsideTheListIsAnError) {
  // The two nearest positions outside the list: one before the first, and the size itself, which
  // is 4 here.
  for (int32_t index : {-1, static_cast<int32_t>(service().plugins().size())}) {
    try {
      service().outputFile(index);
      // Reached only when nothing was thrown, since an exception jumps straight to the handler.
      ADD_FAILURE() << index;
    } catch (const System::Error& e) {
      EXPECT_NE(std::string(e.what()).find("not found output plugin."), std::string::npos) << e.what();
    }
  }
}

TEST_F(OutputServiceTest, ACancelledPickerStartsNothing) {
  // Without a picker every built-in writer answers as if cancelled.
  for (int32_t i = 0; i < 4; ++i) service().outputFile(i);
  // The body can stay empty because no output is ever made to call it.
  StandInWriter& writer = addWriter({});
  writer.make = nullptr;
  service().outputFile(lastIndex());
  // The writer was asked once and gave nothing, so the checks below show that the service backed
  // out before turning input off or logging a start.
  EXPECT_EQ(writer.created, 1);
  EXPECT_FALSE(service().isOutputRunning());
  EXPECT_TRUE(System::Application::inputEnabled());
  EXPECT_TRUE(log_.texts("INFO", "Plugin::OutputService::outputFile").empty());
}

TEST_F(OutputServiceTest, WhileAnOutputRunsTheInputIsOffAndASecondStartDoesNothing) {
  Gate gate;
  StandInWriter& writer = addWriter([&gate](StandInOutput& output) {
    // Holds the save on the worker so that the running state below cannot end before it has been
    // checked.
    gate.wait();
    output.framesDone = 3;
    return true;
  });
  std::vector<std::wstring> progress;
  // The detail pointer may be null, so it is joined to the label only when present. The two
  // together give the text compared below.
  service().hooks.setProgress = [&progress](const std::wstring& label, const std::wstring* detail, float) {
    progress.push_back(label + (detail ? L" " + *detail : L""));
  };
  service().outputFile(lastIndex());
  EXPECT_TRUE(service().isOutputRunning());
  EXPECT_FALSE(System::Application::inputEnabled());
  EXPECT_TRUE(System::Application::inputHook());
  ASSERT_FALSE(progress.empty());
  // The first report comes before any frame is counted, hence zero of zero.
  EXPECT_EQ(progress.front(), L"ファイル出力中 0.00% (0/0)");
  EXPECT_EQ(log_.texts("INFO", "Plugin::OutputService::outputFile"),
            std::vector<std::string>{"export file start : /tmp/stand-in.out"});

  service().outputFile(lastIndex());
  // Still 1: the second start is turned away before the writer is asked for an output.
  EXPECT_EQ(writer.created, 1);

  // The gate must open before finish, which waits for the worker; the other way round the test
  // would hang.
  gate.open();
  finish();
  EXPECT_FALSE(service().isOutputRunning());
  EXPECT_TRUE(System::Application::inputEnabled());
  EXPECT_FALSE(System::Application::inputHook());
  // The last report is an empty label without detail, which clears the progress text.
  EXPECT_EQ(progress.back(), L"");
  // A second end (the command arriving late) finds nothing to do.
  service().outputFileEnd();
  EXPECT_EQ(log_.count("INFO", kEndPlace, "export file complete"), 1u);
}

// An abort outranks the value save returns, and a save that throws ends just like one that returns
// false. Only a completed output that is not a single image shows a notification.
TEST_F(OutputServiceTest, TheEndSaysHowTheOutputWent) {
  struct Case {
    const char* name;
    std::function<bool(StandInOutput&)> body;
    int32_t flags;
    const char* type;
    const char* line;
    size_t balloons;
  };
  const Case cases[] = {
      {"complete", [](StandInOutput&) { return true; }, OutputPlugin::Video, "INFO", "export file complete", 1},
      {"single image", [](StandInOutput&) { return true; }, OutputPlugin::Video | OutputPlugin::SingleImage, "INFO",
       "export file complete", 0},
      {"aborted",
       [](StandInOutput& output) {
         output.abortFlag = true;
         return true;
       },
       OutputPlugin::Video, "INFO", "export file cancel", 0},
      {"frame not delivered", [](StandInOutput&) { return false; }, OutputPlugin::Video, "ERROR", "export file failed",
       0},
      {"exception", [](StandInOutput&) -> bool { throw std::runtime_error("disk full"); }, OutputPlugin::Video, "ERROR",
       "export file failed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service lives through the whole loop, so notifications from the case before must be
    // dropped. Writers pile up as well, and lastIndex moves from 4 to 8 over the five cases.
    balloons_.clear();
    addWriter(c.body, c.flags);
    service().outputFile(lastIndex());
    finish();
    const auto lines = log_.lines();
    ASSERT_FALSE(lines.empty());
    // The end's result has to be the last line logged, so any line written after it would break
    // this check.
    EXPECT_EQ(lines.back().type, c.type);
    EXPECT_EQ(lines.back().place, kEndPlace);
    EXPECT_EQ(lines.back().text, c.line);
    EXPECT_EQ(balloons_.size(), c.balloons);
    if (c.balloons) {
      EXPECT_EQ(balloons_.front(), L"ファイル出力が完了しました");
    }
    EXPECT_FALSE(service().isOutputRunning());
  }
}

TEST_F(OutputServiceTest, EscapeCloseAndTheAbortItemAskOnceAndOkAborts) {
  Gate gate;
  addWriter([&gate](StandInOutput& output) {
    gate.wait();
    // Returns false once aborted, yet the log line checked at the end says cancel and not failed:
    // the abort flag decides, not the return value.
    return !output.abortFlag;
  });
  service().outputFile(lastIndex());
  // This shared pointer lets the test read abortFlag while the output is running.
  const std::shared_ptr<OutputFile> output = service().currentOutput();
  ASSERT_TRUE(output);
  const auto& hook = System::Application::inputHook();
  TestSupport::MessageBoxRecorder boxes;
  // The answers are used in order: 2 for the first question leaves the output running, 1 for the
  // second sets its abort flag.
  boxes.script = {2, 1};  // Cancel, then OK

  // A key other than Escape raises no question.
  EXPECT_FALSE(hook(nullptr, Platform::Message::KeyDown, 'A', 0));
  EXPECT_TRUE(boxes.requests.empty());
  EXPECT_FALSE(hook(nullptr, Platform::Message::KeyDown, Platform::VirtualKey::Escape, 0));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, "ファイル出力を中断しますか？");
  EXPECT_FALSE(output->abortFlag);

  // A close request while the question is open asks nothing more.
  boxes.onShow = [&](const Dialog::MessageBoxRequest&) { hook(nullptr, Platform::Message::Close, 0, 0); };
  // While this question is open, onShow sends a second close request through the same hook.
  // Without a guard that request would ask again from inside the question; the count of 2 shows
  // that it does not.
  EXPECT_FALSE(hook(nullptr, Platform::Message::Close, 0, 0));
  EXPECT_EQ(boxes.requests.size(), 2u);
  EXPECT_TRUE(output->abortFlag);
  // Removed so that the calls below test the abort flag alone and not the nested case.
  boxes.onShow = nullptr;

  // Once aborted, nothing asks again.
  hook(nullptr, Platform::Message::KeyDown, Platform::VirtualKey::Escape, 0);
  hook(nullptr, Platform::Message::Close, 0, 0);
  hook(nullptr, Platform::Message::RButtonUp, 0, 0);
  EXPECT_EQ(boxes.requests.size(), 2u);

  gate.open();
  finish();
  EXPECT_EQ(log_.count("INFO", kEndPlace, "export file cancel"), 1u);
  EXPECT_TRUE(balloons_.empty());
}

// Destroying the service stores each writer's values and building a new one reads them back, so
// the round trip covers both directions.
TEST_F(OutputServiceTest, AWriterKeepsItsOrderAndKeysInItsSection) {
  // The settings written at shutdown come back at the next start; the list keeps registration order.
  Plugin::AviFileSave& avi = dynamic_cast<Plugin::AviFileSave&>(*service().plugins()[0]);
  // A cast to a reference throws std::bad_cast if another writer sits at this position, so a
  // changed registration order shows up here.
  Plugin::JpgFileSave& jpeg = dynamic_cast<Plugin::JpgFileSave&>(*service().plugins()[2]);
  avi.videoType = L"YUY2";
  jpeg.order = 9;
  jpeg.quality = 55;
  EXPECT_EQ(avi.getSettingText(), L"Video: YUY2 / Audio: PCM16bit");
  EXPECT_EQ(jpeg.getSettingText(), L"JPEG品質:55");
  // avi and jpeg dangle from here on because their writers go with the service. The checks below
  // therefore fetch the new list and cast again.
  holder_.reset();
  holder_.emplace();
  const auto& writers = service().plugins();
  EXPECT_EQ(writers[2]->name, L"JPEGファイル出力");
  // The stored order 9 is back, yet the writer is still at position 2, so the list is not sorted
  // by order.
  EXPECT_EQ(writers[2]->order, 9);
  EXPECT_EQ(dynamic_cast<Plugin::JpgFileSave&>(*writers[2]).quality, 55);
  EXPECT_EQ(dynamic_cast<Plugin::AviFileSave&>(*writers[0]).videoType, L"YUY2");
  const auto& sequence = dynamic_cast<Plugin::SequentialFileSave&>(*writers[3]);
  // Still 90 although the JPEG writer was set to 55: the two keep their quality in separate
  // sections.
  EXPECT_EQ(sequence.getSettingText(), L"PNG透明色あり / JPEG品質:90");
  EXPECT_EQ(writers[1]->getSettingText(), L"PNGファイル(透過付き)");
  // Put the shared settings back for the tests after this one.
  dynamic_cast<Plugin::AviFileSave&>(*writers[0]).videoType = L"RGB24bit";
  // These values must be back before the fixture destroys the service, because that is when they
  // are stored again.
  writers[2]->order = 2;
  dynamic_cast<Plugin::JpgFileSave&>(*writers[2]).quality = 90;
}

TEST_F(OutputServiceTest, ShutdownAbortsARunningOutputAndWaitsForIt) {
  // This save ends only through the abort flag, so a shutdown that waited without setting it first
  // would never return.
  addWriter([](StandInOutput& output) {
    while (!output.abortFlag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  });
  service().outputFile(lastIndex());
  ASSERT_TRUE(service().isOutputRunning());
  // finish is not called in this test: stopping the threads aborts the output, waits for its save
  // and also carries out the end, which logs the cancel line and turns input back on.
  service().stopThreads();
  EXPECT_FALSE(service().isOutputRunning());
  EXPECT_TRUE(System::Application::inputEnabled());
  EXPECT_EQ(log_.count("INFO", kEndPlace, "export file cancel"), 1u);
  EXPECT_TRUE(balloons_.empty());
}

TEST_F(OutputServiceTest, TheCompletionSoundIsTheWavFilePlayedOnce) {
  TestSupport::RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  // Two channels at 8000 samples a second with 16 bits each, so one sample takes 4 bytes.
  riff.chunk("fmt ", TestSupport::RiffBuilder::waveFormat(1, 2, 8000, 16));
  std::string samples;
  for (int16_t i = 0; i < 100; ++i) {
    // Left rises and right falls by 100 a step, so swapped channels or a wrong offset would show.
    // The largest value, 9900, fits in 16 bits.
    const int16_t pair[2] = {static_cast<int16_t>(i * 100), static_cast<int16_t>(-i * 100)};
    samples.append(reinterpret_cast<const char*>(pair), sizeof pair);
  }
  riff.chunk("data", samples);
  riff.end();
  const auto path = TestSupport::makeScratchFolder("output-sound") / "done.wav";
  std::ofstream(path, std::ios::binary) << riff.bytes();

  std::vector<float> played;
  uint32_t rate = 0;
  int plays = 0;
  // Takes the place of the audio device and keeps what would have been played.
  service().hooks.playSound = [&](std::vector<float> sound, uint32_t sampleRate) {
    played = std::move(sound);
    rate = sampleRate;
    ++plays;
  };
  service().playSoundFile(path.wstring());
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(rate, 8000u);
  // 100 samples of two channels make 200 interleaved floats.
  ASSERT_EQ(played.size(), 200u);
  // Sample 50 is 5000 on the left and -5000 on the right, found at positions 100 and 101. Divided
  // by 32768 this gives about 0.1526 and -0.1526.
  EXPECT_NEAR(played[2 * 50], 5000.0f / 32768, 1e-4);
  EXPECT_NEAR(played[2 * 50 + 1], -5000.0f / 32768, 1e-4);

  try {
    service().playSoundFile((path.parent_path() / "missing.wav").wstring());
    ADD_FAILURE() << "a missing file played";
  } catch (const System::Error& e) {
    EXPECT_NE(std::string(e.what()).find("PlaySound"), std::string::npos) << e.what();
  }
  // The missing file threw before reaching the player, so the count is still that of the first
  // sound.
  EXPECT_EQ(plays, 1);
}

// The completion sound goes to the player as one buffer of float pairs counted in 32 bits, so at
// most 536870911 samples. A mono 16-bit file whose data chunk holds 2^29 samples (1 GiB, sparse on
// disk) is one past that: the output's end refuses it with a line naming the file, reads none of it
// and still ends complete. A header that declares as much over a short file counts what the file
// holds and plays.
TEST_F(OutputServiceTest, ACompletionSoundPastOneBuffersByteCountIsRefusedUnreadAndTheOutputCompletes) {
  System::Singleton<Event::EventService> events;
  System::Singleton<Edit::EditService> edit;
  // 2^30 bytes at 2 bytes a sample are 536870912 samples. As pairs of 4-byte floats they need 8 x
  // 536870912 = 2^32 bytes, one more than 32 bits can count; one sample fewer needs 4294967288 and
  // fits.
  constexpr uint32_t kDeclared = 1u << 30;
  struct Case {
    const char* name;
    uint64_t held;  // data bytes the file holds
    bool refused;
  };
  const auto folder = TestSupport::makeScratchFolder("output-long-sound");
  for (const Case& c : {Case{"whole", kDeclared, true}, Case{"cut short", 200, false}}) {
    SCOPED_TRACE(c.name);
    TestSupport::RiffBuilder riff;
    riff.begin("RIFF", "WAVE");
    riff.chunk("fmt ", TestSupport::RiffBuilder::waveFormat(1, 1, 8000, 16));
    // The chunk is added empty and its data offset kept, since the real size is patched in
    // afterwards.
    const size_t data = riff.chunk("data", "");
    riff.end();
    // A chunk's 32-bit size stands directly before its data, hence the step back of 4.
    riff.patch32(data - 4, kDeclared);
    // The RIFF size counts everything after its own first 8 bytes, so it is the header bytes less
    // 8 plus the declared data.
    riff.patch32(4, static_cast<uint32_t>(riff.size() - 8 + kDeclared));
    const auto path = folder / "done.wav";
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << riff.bytes();
    // Extends the file with zero bytes without writing them, which keeps the 1 GiB case cheap.
    std::filesystem::resize_file(path, riff.size() + c.held);
    // The end of the output takes the completion sound's path from the edit service, which is why
    // this test creates one.
    edit->OutputCompleteSoundFile = path.wstring();

    size_t played = 0;
    int plays = 0;
    service().hooks.playSound = [&](std::vector<float> sound, uint32_t) {
      played = sound.size();
      ++plays;
    };
    // The log keeps the lines of both cases, so the search below starts where this case began.
    const size_t before = log_.lines().size();
    addWriter([](StandInOutput&) { return true; });
    service().outputFile(lastIndex());
    finish();
    const auto lines = log_.lines();
    ASSERT_GT(lines.size(), before);
    // A refused sound does not change the result: the output still counts as complete.
    EXPECT_EQ(lines.back().text, "export file complete");
    size_t refusals = 0;
    for (size_t i = before; i < lines.size(); ++i) {
      const TestSupport::LogCapture::Line& line = lines[i];
      if (line.type != "ERROR" || line.text.find("sound too long to play.") == std::string::npos) continue;
      ++refusals;
      EXPECT_NE(line.text.find(path.string() + ": 536870912 samples, at most 536870911"), std::string::npos)
          << line.text;
    }
    if (c.refused) {
      EXPECT_GT(refusals, 0u);
      EXPECT_EQ(plays, 0);
    } else {
      EXPECT_EQ(refusals, 0u);
      EXPECT_EQ(plays, 1);
      EXPECT_EQ(played, 200u);  // 100 samples, each as a pair
    }
  }
}

TEST_F(OutputServiceTest, TheSceneOutputSettingsAreStoredOnOkOnly) {
  scene_.outputWidth = 0;
  scene_.outputAudio = true;
  bool answer = false;
  service().hooks.showSceneOutputSetting = [&](void*, const Edit::Scene& shown, int32_t& width, int32_t& height,
                                               bool& audio) {
    EXPECT_EQ(&shown, &scene_);
    EXPECT_EQ(width, 0);
    width = 1280;
    height = 720;
    audio = false;
    return answer;
  };
  OutputPlugin::showOutputFormatSetting(nullptr, scene_);
  EXPECT_EQ(scene_.outputWidth, 0);
  EXPECT_TRUE(scene_.outputAudio);
  // A refused dialog leaves no log line either.
  EXPECT_TRUE(log_.texts("INFO", "Plugin::OutputPlugin::showOutputFormatSetting").empty());
  answer = true;
  OutputPlugin::showOutputFormatSetting(nullptr, scene_);
  EXPECT_EQ(scene_.outputWidth, 1280);
  EXPECT_EQ(scene_.outputHeight, 720);
  EXPECT_FALSE(scene_.outputAudio);
  EXPECT_EQ(log_.texts("INFO", "Plugin::OutputPlugin::showOutputFormatSetting"),
            std::vector<std::string>{"update scnene output setting"});
}

// The whole output through the service in a child process whose files may not grow past 50,000
// bytes (the 64 x 48 frames need about 96,000): the write fails, the end reports the failure with
// no notification, and the older file of that name is left as it was, with no temporary beside it.
TEST_F(OutputServiceTest, AWriteFailureKeepsTheOlderFileAndEndsAsFailed) {
  // The child starts this test again in a new process (no threads of ours forked); it finds the
  // folder of the parent's run in the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr char kFolderVariable[] = "KINELO_OUTPUT_LIMIT_FOLDER";
  // Null in the parent's run; set in the child, which then works in the parent's folder instead of
  // making its own.
  const char* given = std::getenv(kFolderVariable);
  const std::filesystem::path folder =
      given ? std::filesystem::path(given) : TestSupport::makeScratchFolder("output-limit");
  const std::filesystem::path target = folder / "film.avi";
  const std::string older = "older file of that name";
  // Only the parent writes the older file and sets the variable. Both must happen before
  // EXPECT_EXIT, which starts the child with the environment as it is then.
  if (!given) {
    std::ofstream(target, std::ios::binary) << older;
    ASSERT_EQ(setenv(kFolderVariable, folder.c_str(), 1), 0);
  }
  scene_.width = 64;
  scene_.height = 48;
  StandInWriter& writer = addWriter([](StandInOutput&) { return true; });
  // Replaces the default output, so the body passed to addWriter is never called. Capturing by
  // reference is fine because the output finishes within this test.
  writer.make = [&] { return std::make_shared<AviStandInOutput>(target.wstring(), scene_, service()); };
  // Runs only in the child, so the size limit never applies to the test program itself.
  const auto runLimited = [&] {
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and that is the path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{50000, 50000};
    setrlimit(RLIMIT_FSIZE, &limit);
    service().outputFile(lastIndex());
    finish();
    const bool failed = log_.count("ERROR", kEndPlace, "export file failed") == 1;
    const bool completed = log_.count("INFO", kEndPlace, "export file complete") != 0;
    // The parent matches this line on stderr, so its wording has to agree with the pattern given
    // to EXPECT_EXIT.
    std::fprintf(stderr, "failed %d completed %d balloons %zu\n", failed, completed, balloons_.size());
    // Leaves at once without running destructors or the rest of the test. The code is 0 only if
    // the failure was logged once, no completion was logged and no notification shown.
    std::_Exit(failed && !completed && balloons_.empty() ? 0 : 1);
  };
  EXPECT_EXIT(runLimited(), testing::ExitedWithCode(0), "failed 1 completed 0 balloons 0");
  // Otherwise a later run of this test in the same process would take itself for the child.
  unsetenv(kFolderVariable);
  std::ifstream in(target, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, older);
  // Exactly one entry, the older film.avi; a leftover temporary would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace
