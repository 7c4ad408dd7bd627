/*
 * Runs test plug-ins through the whole host path: module files are copied into a plug-in folder,
 * scanned by FilterPluginService, turned into effects by EffectService and then called with
 * hand-built audio contexts. The base fixture offers these steps as install, startFilters and
 * startRegistry, which have to run in that order because each one reads what the one before it
 * left. The audio fixture runs them in SetUp and keeps one effect for its tests. Results are
 * checked from both sides: what the host returns, shows or logs, and what the plug-in wrote into
 * its own TestState.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/MessageHost.h"
#include "foundation/EventService.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "platform/system/Checksum.h"
#include "platform/system/DynamicLibrary.h"
#include "platform/system/FaultGuard.h"
#include "plugin/FilterPlugin.h"
#include "plugin/FilterPluginEffect.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "render/RenderAudioWorker.h"
#include "tests/plugin/FilterPluginTestSupport.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

namespace fs = std::filesystem;
using FilterTest::TestState;

// The registry's error boxes and the effects' hints, as texts.
class RecordedMessages : public Effect::MessageHost {
 public:
  // Registers this object as the message host, so it has to be built before the step whose
  // messages a test wants to read.
  RecordedMessages() { Effect::MessageHost::install(this); }
  // Leaves no host installed, rather than one that was there before, so that no pointer to the
  // destroyed object stays behind.
  ~RecordedMessages() override { Effect::MessageHost::install(nullptr); }
  void showError(const std::wstring& text) override { errors.push_back(System::toNarrow(text)); }
  void showException(const std::exception& error) override { errors.emplace_back(error.what()); }
  bool showConfirm(const std::wstring&) override { return false; }
  void showToolTip(const std::wstring& text) override { hints.push_back(text); }
  std::vector<std::string> errors;
  std::vector<std::wstring> hints;
};
using Plugin::FilterPlugin;
using Plugin::FilterPluginEffect;
using Plugin::FilterPluginService;

// Owns the filter service, the registry built over it and the extra module handles through which
// tests read a plug-in's records.
class FilterPluginTest : public PluginTest::ModuleServiceTest {
 protected:
  // Takes things down in the reverse of their dependence: the registry was built from the
  // service's effects, so it goes first, then the service. The pins go after both, and references
  // returned by state() must not be used once they are cleared.
  void TearDown() override {
    registry_.reset();
    filters_.reset();
    pins_.clear();
    ModuleServiceTest::TearDown();
  }

  // Copies a built test module into the folder the scan reads, replacing a file of the same name.
  // Call it before startFilters; the returned path is the one to hand to state().
  fs::path install(const std::string& name) {
    const fs::path target = data / "Plugin" / (name + ".knf2");
    fs::create_directories(target.parent_path());
    fs::copy_file(PluginTest::pluginFile(name), target, fs::copy_options::overwrite_existing);
    return target;
  }
  // whileAsking runs while each trust question of the scan is open.
  FilterPluginService& startFilters(std::function<void()> whileAsking = {}) {
    startService(true);
    // Set before the service is constructed below, since the trust questions come up while it
    // scans.
    questions().whileAsking = std::move(whileAsking);
    filters_ = std::make_unique<System::Singleton<FilterPluginService>>();
    return FilterPluginService::get();
  }
  // The registry built over the filter plug-ins, as the start-up builds it.
  Effect::EffectService& startRegistry() {
    // The source is a static hook, set just for the constructor call below and cleared right after
    // it. Left in place, it would still ask for the filter service after TearDown has destroyed
    // it.
    Effect::EffectService::setFilterPluginSource([] { return FilterPluginService::get().getRegistryEffects(); });
    registry_ = std::make_unique<Effect::EffectService>(builtins_);
    Effect::EffectService::setFilterPluginSource(nullptr);
    return *registry_;
  }
  // Opens a further handle on the installed module and keeps it until TearDown. The reference
  // points into the module's own memory, so a test fetches it once and sees what later calls
  // record.
  TestState& state(const fs::path& installed) { return pins_.emplace_back(installed).state(); }
  // Looks a plug-in up by the name in its table, not by its file name, and gives null when none
  // matches.
  std::shared_ptr<FilterPlugin> plugin(const std::wstring& name) {
    for (const auto& p : FilterPluginService::get().plugins()) {
      if (p->name == name) return p;
    }
    return nullptr;
  }

 private:
  std::unique_ptr<System::Singleton<FilterPluginService>> filters_;
  Effect::BuiltinEffectTable builtins_;
  std::unique_ptr<Effect::EffectService> registry_;
  // A deque because emplace_back leaves existing elements where they are; Pinned can be neither
  // copied nor moved, which a growing vector would require.
  std::deque<FilterTest::Pinned> pins_;
};

TEST_F(FilterPluginTest, FlagsGiveTheKindAndMediaAndAFlagWithoutAMediumIsRefused) {
  for (const char* name : {"filter_plugin", "filter_custom", "filter_video", "filter_flag0", "filter_flag4",
                           "filter_null_name", "filter_listed"}) {
    install(name);
  }
  // Has to exist before the scan, because these refusals are raised as message boxes while the
  // files are being registered, before there is a registry.
  TestSupport::MessageBoxRecorder boxes;
  FilterPluginService& service = startFilters();
  std::vector<std::string> refusals;
  for (const auto& r : boxes.requests) refusals.push_back(r.text);
  // Stops the test here if the count is off, as the checks below index the list.
  ASSERT_EQ(refusals.size(), 3u);
  // In the order the scan found them: filter_flag0, filter_flag4, filter_null_name.
  EXPECT_EQ(refusals[0].rfind("Failed to register filter plugin.\n\n", 0), 0u) << refusals[0];
  EXPECT_NE(refusals[0].find("invalid filter plugin flag"), std::string::npos) << refusals[0];
  EXPECT_NE(refusals[1].find("invalid filter plugin flag"), std::string::npos) << refusals[1];
  EXPECT_NE(refusals[2].find("FILTER_PLUGIN_TABLE.name is null"), std::string::npos) << refusals[2];

  struct Case {
    const wchar_t* name;
    Effect::EffectKind kind;
    Effect::EffectMedia media;
  };
  const Case cases[] = {
      {L"Test Filter", Effect::EffectKind::Filter, Effect::EffectMedia::VideoAudio},
      {L"Test Object", Effect::EffectKind::Input, Effect::EffectMedia::Video},
      {L"Test Video", Effect::EffectKind::Filter, Effect::EffectMedia::Video},
      {L"Test Listed", Effect::EffectKind::Filter, Effect::EffectMedia::Video},
  };
  // Seven files were installed and three refused, so four remain.
  ASSERT_EQ(service.plugins().size(), 4u);
  for (const Case& c : cases) {
    const auto p = plugin(c.name);
    ASSERT_TRUE(p) << System::toNarrow(c.name);
    EXPECT_EQ(p->kind, c.kind);
    EXPECT_EQ(p->media, c.media);
  }
  // An empty information text keeps a plug-in out of the information list only.
  const auto list = service.getPluginInfoList();
  std::vector<std::wstring> listed;
  for (const auto& entry : list) {
    listed.push_back(entry.name);
    EXPECT_EQ(entry.kind, 8);
    EXPECT_EQ(entry.kindLabel, L"フィルタプラグイン");
  }
  // Test Video is the accepted plug-in missing here, although plugins() still holds it. The
  // comparison fixes the order of the entries as well as their presence.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Test Object", L"Test Listed", L"Test Filter"}));
}

TEST_F(FilterPluginTest, TheRegistryTakesOneEffectPerPluginWithItsLabelAndRefusesADuplicate) {
  install("filter_plugin");
  install("filter_custom");
  install("filter_video");
  install("filter_listed");
  // The same table under another file name: the effect's name is taken.
  fs::copy_file(PluginTest::pluginFile("filter_plugin"), data / "Plugin" / "zz_copy.knf2");
  // Installed before the registry is built, since the clash of names is reported through the
  // message host and not through a message box.
  RecordedMessages boxes;
  startFilters();
  Effect::EffectService& registry = startRegistry();
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_EQ(boxes.errors[0], "Failed to register effect. [Test Filter]\n\nDuplicate effects with the same key exist.");
  struct Case {
    const wchar_t* name;
    const wchar_t* label;
    bool filterObject;
  };
  const Case cases[] = {
      {L"Test Filter", L"Test group", false},
      {L"Test Object", L"カスタムオブジェクト", false},
      {L"Test Video", L"加工", false},
      {L"Test Listed", L"Test group", true},
  };
  for (const Case& c : cases) {
    Effect::EffectDefine& define = registry.findEffect(c.name);
    EXPECT_EQ(define.label, c.label) << System::toNarrow(c.name);
    EXPECT_EQ(define.prototype()->filterObject, c.filterObject) << System::toNarrow(c.name);
  }
  // The media query: only a plug-in of both media offers its sound.
  EXPECT_EQ(registry.getEffect(L"Test Filter")->getTrackInfo(0), 1);
  EXPECT_EQ(registry.getEffect(L"Test Video")->getTrackInfo(0), 0);
  // Index 1 gives 0 even for the plug-in of both media, so it offers a single sound track.
  EXPECT_EQ(registry.getEffect(L"Test Filter")->getTrackInfo(1), 0);
}

TEST_F(FilterPluginTest, RecordsTheEffectCannotBuildAreRefusedWithTheRegistrysMessage) {
  install("filter_data1024");
  install("filter_data1025");
  install("filter_bad_type");
  install("filter_null_text");
  RecordedMessages boxes;
  startFilters();
  Effect::EffectService& registry = startRegistry();
  // Four modules are installed and three messages expected: the one with the 1024-byte item must
  // build without any.
  const std::vector<std::string>& texts = boxes.errors;
  ASSERT_EQ(texts.size(), 3u);
  // The brackets hold the effect's class here, whereas the message about a duplicate holds the
  // effect's name.
  const std::string prefix = "Failed to register effect. [Plugin::FilterPluginEffect]\n\n";
  struct Case {
    const char* fault;
  };
  const Case cases[] = {{"invalid item type"}, {"invalid data size"}, {"FILTER_PLUGIN_TABLE.items[7].value is null"}};
  // Each fault may be in any of the messages, so the order of registration doesn't matter. With
  // three messages and three different faults, a missing one still fails.
  for (const Case& c : cases) {
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.rfind(prefix, 0) == 0 && t.find(c.fault) != std::string::npos;
    })) << c.fault;
  }
  const auto dataEffect = registry.getEffect(L"Test Data");
  ASSERT_TRUE(dataEffect);
  const auto& data = dataEffect->items;
  // 21 is the type number of a data item, the same one the table-order test expects for "State".
  const auto found = std::find_if(data.begin(), data.end(), [](const auto* i) { return i->type == 21; });
  ASSERT_NE(found, data.end());
  EXPECT_EQ(static_cast<Effect::EffectItemData*>(*found)->bytes.size(), 1024u);
  // A refused plug-in leaves no entry behind, and findEffect throws for a name it doesn't know.
  EXPECT_THROW(registry.findEffect(L"Test Data Large"), std::exception);
}

TEST_F(FilterPluginTest, ItemsAreBuiltFromTheDeclaredDefaultsInTableOrder) {
  install("filter_plugin");
  startFilters();
  Effect::EffectService& registry = startRegistry();
  const auto effect = registry.getEffect(L"Test Filter");
  const Effect::EffectItemList& items = effect->items;
  // Type number and label are compared as one ordered list. Other tests pick items by position,
  // such as 8 for "Source" and 9 for "Output", so a change of order here affects them too.
  std::vector<std::pair<int, std::wstring>> shape;
  for (const auto* item : items) shape.emplace_back(item->type, item->label);
  const std::vector<std::pair<int, std::wstring>> expected = {
      {203, L"Settings"}, {1, L"Amount"}, {5, L"Enabled"}, {10, L"Tint"},   {11, L"Mode"},  {11, L"Level"},
      {7, L"Note"},       {8, L"Title"},  {9, L"Source"},  {23, L"Output"}, {21, L"State"}, {202, L"Reset"},
  };
  EXPECT_EQ(shape, expected);
  EXPECT_TRUE(static_cast<Effect::EffectItemGroupLabel*>(items[0])->folded);
  const auto& color = static_cast<Effect::EffectItemColor&>(*items[3]);
  // The declared colour 0xFF8000 is split with red in the high byte: 0xFF, 0x80, 0x00. The audio
  // test sees the same colour handed back to the plug-in as 0x00FF8000.
  EXPECT_EQ(std::vector<int>({color.red, color.green, color.blue}), std::vector<int>({0xFF, 0x80, 0x00}));
  const auto& level = static_cast<Effect::EffectItemSelect&>(*items[5]);
  EXPECT_EQ(level.list->entries().size(), 3u);
  // The value is that of the chosen entry and not its index: with three entries, an index could be
  // 2 at most.
  EXPECT_EQ(level.value, 20);
  EXPECT_EQ(static_cast<Effect::EffectItemText&>(*items[6]).text, L"first\nsecond");
  EXPECT_EQ(static_cast<Effect::EffectItemString&>(*items[7]).text, L"hello");
  const auto& bytes = static_cast<Effect::EffectItemData&>(*items[10]).bytes;
  // Reads one byte past the four declared ones to show that the rest of the data starts out as
  // zero.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5), (std::vector<uint8_t>{1, 2, 3, 4, 0}));
  // A dropped picture matches the first file item's filter.
  EXPECT_TRUE(effect->acceptDropFile(L"/x/photo.png"));
  EXPECT_FALSE(effect->acceptDropFile(L"/x/clip.avi"));
}

TEST_F(FilterPluginTest, ThePointerRestingOnAPathItemShowsItsPath) {
  install("filter_plugin");
  startFilters();
  Effect::EffectService& registry = startRegistry();
  const auto effect = registry.getEffect(L"Test Filter")->create();
  Effect::EffectItemList& items = effect->items;
  static_cast<Effect::EffectItemFile&>(*items[8]).path = L"/media/photo.png";
  static_cast<Effect::EffectItemFolder&>(*items[9]).path = L"/media/out";
  RecordedMessages messages;
  Effect::EffectItemEvent hover;
  hover.kind = Effect::ItemEventKind::FileHover;
  // Items 8 and 9 are the file and the folder. Item 1 is the number "Amount": its event must come
  // back unhandled and add no hint.
  for (const size_t index : {size_t{8}, size_t{9}, size_t{1}}) {
    hover.item = items[index];
    EXPECT_EQ(effect->onItemEvent(hover), index != 1) << index;
  }
  EXPECT_EQ(messages.hints, (std::vector<std::wstring>{L"/media/photo.png", L"/media/out"}));
}

// The audio half of the processing calls, with a context made by hand; no GPU is needed.
TEST_F(FilterPluginTest, AFileReplacedWhileItsQuestionIsOpenIsNotWhatGetsLoaded) {
  const fs::path target = install("filter_plugin");
  std::string accepted;
  // Hashed before the scan starts, while the path still leads to the file the question will be
  // about.
  ASSERT_EQ(Platform::Checksum::sha256File(target.string(), accepted), 0);
  // Another plug-in is renamed over it while the user reads the question about it.
  FilterPluginService& filters = startFilters([&] {
    // The other plug-in is copied under a temporary name and then renamed, so the path switches to
    // a different file in one step and the original file isn't rewritten in place.
    const fs::path other = target.parent_path() / "swap.tmp";
    fs::copy_file(PluginTest::pluginFile("filter_video"), other);
    fs::rename(other, target);
  });
  ASSERT_EQ(askedTrust(), std::vector<std::wstring>{L"filter_plugin.knf2"});
  ASSERT_EQ(filters.plugins().size(), 1u);
  const std::shared_ptr<FilterPlugin>& loaded = filters.plugins()[0];
  EXPECT_EQ(System::toNarrow(loaded->name), "Test Filter") << "the bytes asked about are the ones loaded";
  // Writes module.ini, where the stored hash must be that of the bytes asked about, not of the
  // file now found at the path.
  service().saveTrustList();
  EXPECT_NE(PluginTest::readText(data / "module.ini").find("hash=" + accepted), std::string::npos);

  // Its code is named by its file, as the code of a plug-in loaded by its path is.
  void* code = reinterpret_cast<void*>(loaded->table.func_proc_video);
  EXPECT_EQ(Platform::DynamicLibrary::moduleFileName(code), "filter_plugin.knf2");
  Platform::FaultGuard::FaultInfo fault;
  // No fault is raised here; the function's address is passed in directly to see which module name
  // a fault report would give.
  Platform::FaultGuard::describeAddress(code, 0xC0000005u, fault);
  EXPECT_STREQ(fault.module, "filter_plugin.knf2");
}

// Adds a ready effect, its object and a render context to the base fixture, so that a test can
// call the audio functions straight away.
class FilterAudioTest : public FilterPluginTest {
 protected:
  void SetUp() override {
    FilterPluginTest::SetUp();
    installed = install("filter_plugin");
    startFilters();
    registry = &startRegistry();
    effect = std::dynamic_pointer_cast<FilterPluginEffect>(registry->getEffect(L"Test Filter"));
    object = std::make_shared<Edit::Object>(nullptr);
    // Both ends count, so 10 to 39 is 30 frames, or one second at 30/1 frames per second. The
    // context below agrees with that: 48000 / 30 = 1600 samples a frame, and frame 15 is the
    // object's frame 5, which starts at sample 5 * 1600 = 8000.
    object->start = 10;
    object->end = 39;
    object->effects.push_back(effect);
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.audioRate = 48000;
    context.scene = &scene;
    context.object = object;
    context.frame = 15;
    context.time = 15;
    context.sampleCount = 1600;
    context.objectSample = 8000;
  }
  // Finds an item by its label and throws when there is none, which fails the test instead of
  // handing out a bad reference.
  Effect::EffectItem& item(const wchar_t* label) {
    for (auto* i : effect->items) {
      if (i->label == label) return *i;
    }
    throw std::runtime_error("no item");
  }
  // Sets the list value that tells the test plug-in how to behave; it counts from the next call
  // on, as the records are filled from the items' current values.
  void setMode(int32_t mode) { item(L"Mode").to<Effect::EffectItemSelect>().value = mode; }

  fs::path installed;
  // Borrowed from the base fixture, which owns it and destroys it in TearDown.
  Effect::EffectService* registry = nullptr;
  std::shared_ptr<FilterPluginEffect> effect;
  std::shared_ptr<Edit::Object> object;
  Edit::Scene scene{0, 0};
  Render::RenderObjectAudio context;
};

TEST_F(FilterAudioTest, TheRecordsCarryTheCurrentValuesAndTheObjectsPosition) {
  TestState& s = state(installed);
  item(L"Amount").to<Effect::EffectItemNumber>().setValue(0.5, 0);
  item(L"Level").to<Effect::EffectItemSelect>().value = 30;
  item(L"Title").to<Effect::EffectItemString>().text = L"日本語";
  const auto sound = effect->inputAudio(context);
  EXPECT_EQ(s.audioCalls, 1);
  EXPECT_EQ(s.track, 0.5);
  EXPECT_TRUE(s.check);
  EXPECT_EQ(s.color, 0x00FF8000u);
  // The item holds a wide string while the plug-in receives UTF-16, so the text is compared in the
  // plug-in's encoding.
  EXPECT_EQ(std::u16string(s.string), u"日本語");
  EXPECT_EQ(s.scene.width, scene.width);
  EXPECT_EQ(s.scene.rate, 30);
  EXPECT_EQ(s.scene.sample_rate, 48000);
  const OBJECT_INFO& o = s.audioObject;
  EXPECT_EQ(o.id, static_cast<int64_t>(object->serial));
  // Positions are relative to the object: 15 - 10 = 5, out of 39 - 10 + 1 = 30 frames.
  EXPECT_EQ(o.frame, 5);
  EXPECT_EQ(o.frame_total, 30);
  EXPECT_DOUBLE_EQ(o.time, 5.0 / 30);
  EXPECT_DOUBLE_EQ(o.time_total, 1.0);
  EXPECT_EQ(o.width, 0);
  EXPECT_EQ(o.sample_index, 8000);
  EXPECT_EQ(o.sample_total, 48000);
  EXPECT_EQ(o.sample_num, 1600);
  EXPECT_EQ(o.channel_num, 2);
  EXPECT_EQ(o.effect_id, effect->id);
  // get_sample_data in an input call reads silence of the context's length, which becomes the sound.
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->samples, 1600u);
  EXPECT_EQ(sound->channels, 2);
  EXPECT_EQ(std::count(s.left, s.left + 1600, 0.0f), 1600);
}

TEST_F(FilterAudioTest, WritingTheFirstChannelLeavesTheSecondAndFalseReturnsNoSound) {
  TestState& s = state(installed);
  setMode(1);
  auto input = std::make_shared<Media::AudioBuffer>();
  // Deliberately shorter than the context's 1600 samples: sample_num must follow the buffer that
  // is passed in.
  input->resize(500, 2);
  std::fill(input->getChannel(0), input->getChannel(0) + 500, 0.25f);
  std::fill(input->getChannel(1), input->getChannel(1) + 500, -0.5f);
  const auto out = effect->filterAudio(context, input);
  // The sound is processed in place, and the same buffer comes back.
  ASSERT_EQ(out, input);
  EXPECT_EQ(s.audioObject.sample_num, 500);
  EXPECT_FLOAT_EQ(out->getChannel(0)[0], 0.0f);
  // In mode 1 the plug-in writes a ramp of index / 1000 into the first channel: 0.499 at sample
  // 499 here, and 1.0 at sample 1000 of the longer made sound below.
  EXPECT_FLOAT_EQ(out->getChannel(0)[499], 0.499f);
  EXPECT_FLOAT_EQ(out->getChannel(1)[499], -0.5f);
  // Silence written into a made sound: channel 1 stays silent.
  const auto made = effect->inputAudio(context);
  ASSERT_TRUE(made);
  EXPECT_FLOAT_EQ(made->getChannel(0)[1000], 1.0f);
  EXPECT_EQ(made->getChannel(1)[1000], 0.0f);
  setMode(7);
  // Mode 7 makes the audio function return false, which the caller sees as a null buffer.
  EXPECT_FALSE(effect->filterAudio(context, input));
}

TEST_F(FilterAudioTest, AFaultInTheAudioFunctionIsReportedAndTheNextCallWorks) {
  TestState& s = state(installed);
  setMode(4);
  TestSupport::LogCapture log;
  // The fault fails the call, as a plug-in returning false does; the program goes on.
  EXPECT_EQ(effect->filterAudio(context, nullptr), nullptr);
  bool logged = false;
  // One matching line is enough. Its start and the plug-in's information text are checked
  // separately, which leaves whatever stands between them free.
  for (const auto& line : log.lines()) {
    logged |= line.type == "ERROR" &&
              line.text.find(
                  "table.func_proc_audio() structured exception in Plugin::FilterPluginEffect::filterAudio() "
                  "[Code: 0xC0000005") == 0 &&
              line.text.find("Plugin: test filter plug-in]") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  setMode(0);
  // Read after the fault, so the check below doesn't depend on whether the failed call was
  // counted.
  const int calls = s.audioCalls;
  EXPECT_TRUE(effect->inputAudio(context));
  EXPECT_EQ(s.audioCalls, calls + 1);
}

TEST_F(FilterAudioTest, DataBytesThePluginChangesReachTheModelAndItsSectionText) {
  TestState& s = state(installed);
  System::Singleton<Event::EventService> events;
  System::Singleton<Undo::UndoService> undo;
  System::Singleton<Edit::EditService> edit;
  TestSupport::HandOffReceiver receiver;
  // Sends the effect's model changes through the event service to the receiver, where they wait
  // until drain() runs them. This lets the test look at the model before and after the change.
  FilterPluginEffect::setUiPost(
      [](std::function<void()> task) { Event::EventService::runOnUiThread(std::move(task)); });
  // A reference to the item's own bytes, so each check below reads the current model.
  auto& bytes = item(L"State").to<Effect::EffectItemData>().bytes;
  effect->inputAudio(context);
  // The plug-in counts in the last byte; the model changes only on the UI thread.
  EXPECT_EQ(bytes[15], 0);
  EXPECT_FALSE(undo->isModified());
  receiver.drain();
  EXPECT_EQ(bytes[15], 1);
  EXPECT_TRUE(undo->isModified());
  effect->inputAudio(context);
  // The record shows what the second call was handed: the 1 that the first drain stored. That call
  // then counts on to 2, which reaches the model with the next drain.
  EXPECT_EQ(s.data[15], 1);
  receiver.drain();
  EXPECT_EQ(bytes[15], 2);
  // Cleared while the event service still exists, since the hook is static and would outlive this
  // test's local services.
  FilterPluginEffect::setUiPost(nullptr);

  // What a project keeps of the effect reads back into a fresh instance.
  const std::wstring path = (root / "section.txt").wstring();
  {
    System::File file;
    file.open(path, 1);
    effect->writeEffectSection(file);
    file.close();
  }
  std::string text;
  ASSERT_TRUE(System::File::readBytes(path, text));
  System::IniFile ini;
  // The section header is put in front here so that getSection can find the written entries by
  // name.
  ini.loadMemory(("[Effect.0]\n" + text).c_str());
  const auto fresh = registry->getEffect(L"Test Filter");
  fresh->loadIniSectionParameter(ini.getSection("Effect.0"));
  auto& restored = *std::find_if(fresh->items.begin(), fresh->items.end(), [](auto* i) { return i->type == 21; });
  // A new instance has 0 in the last byte and the changed effect has 2, so the two can be equal
  // only if the bytes were really read back.
  EXPECT_EQ(static_cast<Effect::EffectItemData*>(restored)->bytes, bytes);
}

}  // namespace
