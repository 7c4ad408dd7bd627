/*
 * Surrounds the effect registry with doubles, so a test can run it on made-up effects and read
 * back what it did. provideBuiltins fills a table with factories whose header numbers come from
 * builtinHeader by slot index, and RegistryFixture then builds the service over that table. The
 * message, chain and edit doubles note the calls they get in plain vectors that a test compares.
 * The message and edit hosts install themselves on construction and install null on destruction,
 * so keep one of each alive at a time. The folder variables and the desktop query are shared state
 * as well, which is why tear-down undoes set-up in reverse.
 */
#pragma once

// Test doubles and fixtures for the registry, the presets and the palettes.
#include <gtest/gtest.h>

#include <cwchar>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectEditHost.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MessageHost.h"
#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace RegistryTest {

namespace fs = std::filesystem;

// A built-in effect as its subsystem would provide it: a header and three stored items.
class TestEffect : public Effect::EffectBase {
 public:
  // The numbers of the registry's table of built-ins.
  struct Header {
    uint8_t kind;
    uint8_t media;
    uint8_t flag;
    // Kept as a bare pointer through copies of the header, so the text has to outlive them, as a
    // string literal does.
    const wchar_t* label;
    bool filterObject;
  };

  TestEffect(const wchar_t* name, const Header& header)
      : Effect::EffectBase(name, static_cast<Effect::EffectKind>(header.kind),
                           static_cast<Effect::EffectMedia>(header.media),
                           static_cast<Effect::EffectMenuClass>(header.flag)),
        header_(header) {
    label = header.label;
    filterObject = header.filterObject;
  }

  // The copy starts from the name and header alone: item values, the resource and the figure are
  // back at their defaults.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<TestEffect>(name, header_); }
  // The 7 is only a marker. What counts is the pointer: two effects share a resource when their
  // pointers are equal, while a second call here would give a new one.
  void createResource() override { resource = std::make_shared<int>(7); }
  // The cast to a reference throws std::bad_cast when the prototype is not a TestEffect; a
  // BlurEffect passes because it derives from it.
  void shareResource(const Effect::EffectBase& prototype) override {
    resource = dynamic_cast<const TestEffect&>(prototype).resource;
  }
  // The filter object leaves its own definition out of the effect lists.
  void onRegister(Effect::EffectDefine& define) override {
    if (std::wcscmp(name, L"フィルタオブジェクト") == 0) define.filterObjectDefine = true;
  }
  const Effect::EffectDefine* getDefaultFigure() const override { return figure; }

  // The items are built in declaration order, each one given the base's list, so reordering these
  // members changes the order in which they reach it.
  Effect::EffectItemNumber strength{items, L"強さ", 10, 0, 100, 1};
  Effect::EffectItemNumber size{items, L"サイズ", 5, 0, 500, 1};
  Effect::EffectItemCheck fixed{items, L"固定", false};
  Effect::EffectItemButton reset{items, L"リセット", nullptr, 0, 1};
  std::shared_ptr<int> resource;
  const Effect::EffectDefine* figure = nullptr;

 private:
  Header header_;
};

// The blur as its own class, for the lookup of a prototype by class.
class BlurEffect : public TestEffect {
 public:
  BlurEffect() : TestEffect(L"ぼかし", {3, 1, 1, L"ぼかし", true}) {}
  // Without this override the inherited create() would return a plain TestEffect, and a lookup by
  // class would lose the blur.
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<BlurEffect>(); }
};

// The headers of the built-in set in registration order.
inline TestEffect::Header builtinHeader(size_t i) {
  // The small arrays are indexed from the start of their own block: slot 12 reads outputMedia[2]
  // and gives kind 2 with media and flag 3.
  static const uint8_t inputMedia[] = {3, 1, 2, 1, 1, 1, 3, 1, 2, 1};
  static const uint8_t outputMedia[] = {1, 2, 3, 1, 1, 1};
  static const uint8_t controlMedia[] = {1, 2, 1, 3};
  static const uint8_t controlFlag[] = {1, 2, 4, 5};
  static const uint8_t cameraMedia[] = {4, 4, 4, 1, 1};
  struct Range {
    size_t first, last;
    uint8_t kind, media;
    const wchar_t* label;
  };
  // Both ends of a range are inclusive and no two ranges overlap, so their order does not matter.
  // Slots 68, 71 to 75 and 86 are left out because they are answered before the search.
  static const Range ranges[] = {
      {21, 21, 4, 1, L"画面効果"},
      {20, 20, 1, 1, L"オブジェクト制御"},
      {22, 22, 1, 1, L"カスタムオブジェクト"},
      {23, 27, 3, 1, L"色調整"},
      {28, 31, 3, 1, L"クリッピング"},
      {32, 37, 3, 1, L"ぼかし"},
      {38, 43, 3, 1, L"光効果"},
      {44, 47, 3, 1, L"装飾"},
      {48, 51, 3, 1, L"抽出"},
      {52, 56, 3, 1, L"変形"},
      {57, 62, 3, 1, L"加工"},
      {63, 63, 3, 1, L""},
      {64, 65, 3, 1, L"配置"},
      {66, 67, 3, 1, L"切り替え効果"},
      {69, 70, 3, 1, L"アニメーション効果"},
      {76, 82, 3, 1, L"基本効果"},
      {83, 85, 3, 2, L"音声効果"},
  };
  if (i < 10) return {1, inputMedia[i], inputMedia[i], L"", false};
  if (i < 16) return {2, outputMedia[i - 10], outputMedia[i - 10], L"", false};
  // The one block where media and flag come from separate arrays: slot 18 gives media 1 but flag
  // 4.
  if (i < 20) return {4, controlMedia[i - 16], controlFlag[i - 16], L"オブジェクト制御", false};
  if (i == 68) return {4, 1, 5, L"シーンチェンジ", true};
  if (i >= 71 && i <= 75) return {3, cameraMedia[i - 71], cameraMedia[i - 71], L"カメラ制御", false};
  if (i == 86) return {4, 3, 3, L"", false};
  for (const Range& r : ranges) {
    // The flag serves for media here, and filterObject follows from the numbers: slot 30 (kind 3,
    // media 1) gets true, slot 84 (media 2) and slot 20 (kind 1) get false.
    if (i >= r.first && i <= r.last) return {r.kind, r.media, r.media, r.label, r.kind == 3 && r.media == 1};
  }
  // Reached from slot 87 on. ADD_FAILURE marks the test as failed but lets it run on, so a header
  // must still be returned.
  ADD_FAILURE() << "no header for built-in " << i;
  return {0, 0, 0, L"", false};
}

// Every slot of a table provided with a test effect of the built-in header (the blur as its own class).
inline void provideBuiltins(Effect::BuiltinEffectTable& table) {
  const auto& entries = table.entries();
  // The index doubles as the slot number for builtinHeader, so a new entry in the table shifts the
  // headers of those after it unless the numbers there are moved too.
  for (size_t i = 0; i < entries.size(); ++i) {
    const wchar_t* key = entries[i].key;
    if (std::wcscmp(key, L"ぼかし") == 0) {
      table.provide<BlurEffect>(key);
      continue;
    }
    const TestEffect::Header header = builtinHeader(i);
    // The header is captured by value because the local one ends with this turn of the loop, while
    // the factory may be called later. The key is captured as a pointer, so its text must live as
    // long as the factory.
    table.provide(
        key, [key, header] { return std::make_shared<TestEffect>(key, header); }, typeid(TestEffect));
  }
}

// Records the message boxes and answers questions from a queue (Cancel when it is empty).
class RecordingMessages : public Effect::MessageHost {
 public:
  RecordingMessages() { install(this); }
  ~RecordingMessages() override { install(nullptr); }
  void showError(const std::wstring& text) override { errors.push_back(text); }
  void showException(const std::exception& error) override { exceptions.emplace_back(error.what()); }
  bool showConfirm(const std::wstring& text) override {
    // The question is recorded before the queue is looked at, so unanswered ones show up too. With
    // answers {true}, the first question gets true and the second false.
    confirms.push_back(text);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<std::wstring> errors;
  std::vector<std::string> exceptions;
  std::vector<std::wstring> confirms;
  std::deque<bool> answers;
};

// An object's chain kept in a vector; placement by kind as the project model places effects.
class TestChain : public Effect::EffectChain {
 public:
  const std::vector<std::shared_ptr<Effect::EffectBase>>& effects() const override { return chain; }
  int32_t sectionCount() const override { return sections; }
  void pushChainUndo() override { log.push_back(L"undo chain"); }
  void pushEffectUndo(const Effect::EffectBase& effect) override {
    log.push_back(std::wstring(L"undo ") + effect.name);
  }
  void removeLastEffect() override {
    // Logged before the pop, which may destroy the effect that owns the name. The chain must not
    // be empty, since back() needs an element.
    log.push_back(std::wstring(L"remove ") + chain.back()->name);
    chain.pop_back();
  }
  std::shared_ptr<Effect::EffectBase> setEffectByDefine(const Effect::EffectDefine& define) override {
    std::shared_ptr<Effect::EffectBase> effect = define.createEffect();
    log.push_back(L"set " + define.getName());
    // Slot 0 is the input's and slot 1 the output's. On a chain of three, an output replaces
    // chain[1] and the length stays 3; on a chain of one it is appended and so lands in slot 1.
    // Other kinds go to the end.
    if (effect->kind == Effect::EffectKind::Input && !chain.empty()) {
      chain[0] = effect;
    } else if (effect->kind == Effect::EffectKind::Output && chain.size() >= 2) {
      chain[1] = effect;
    } else {
      chain.push_back(effect);
    }
    return effect;
  }
  // Leaves the chain as it is; a test sees this call in the log alone.
  void setDefaultOutputEffect() override { log.push_back(L"default output"); }

  std::vector<std::wstring> names() const {
    std::vector<std::wstring> list;
    for (const auto& e : chain) list.emplace_back(e->name);
    return list;
  }

  std::vector<std::shared_ptr<Effect::EffectBase>> chain;
  int32_t sections = 1;
  std::vector<std::wstring> log;
};

// The project model's side: scopes, the selection and the commands, recorded.
class TestEditHost : public Effect::EffectEditHost {
 public:
  class TestScope : public Scope {
   public:
    // The two counters tell the states apart: 1 open and 0 closed while a scope is held, 0 and 1
    // once it has been released. The host is held by reference and must outlive its scopes.
    explicit TestScope(TestEditHost& host) : host_(host) { ++host_.openScopes; }
    ~TestScope() override {
      --host_.openScopes;
      ++host_.closedScopes;
    }

   private:
    TestEditHost& host_;
  };

  TestEditHost() { install(this); }
  ~TestEditHost() override { install(nullptr); }

  std::unique_ptr<Scope> openUpdateScope(const Refresh& refresh) override {
    refreshes.push_back(refresh);
    return std::make_unique<TestScope>(*this);
  }
  std::vector<std::shared_ptr<Effect::EffectChain>> findEffectsWithSameDefine(
      Effect::EffectChain& object, const Effect::EffectBase& effect) override {
    std::vector<std::shared_ptr<Effect::EffectChain>> found;
    // The place is found by address and not by name, so an object holding the same effect twice
    // still gives the right position.
    size_t position = 0;
    while (position < object.effects().size() && object.effects()[position].get() != &effect) ++position;
    for (const auto& other : selection) {
      if (other.get() == &object) continue;
      // The other chain must hold an effect of the same name at the same position. For position 2,
      // a chain of two effects is passed over, and so is one with that name at position 3.
      if (position < other->chain.size() && std::wcscmp(other->chain[position]->name, effect.name) == 0) {
        found.push_back(other);
      }
    }
    return found;
  }
  void createObject(const std::wstring& effectName, int32_t layer, int32_t frame,
                    const Effect::EffectDefine* filter) override {
    // A null filter is written as "-", so layer 2, frame 30 and no filter end the line with "2 30
    // -".
    commands.push_back(System::formatString(L"createObject %ls %d %d %ls", effectName.c_str(), layer, frame,
                                            filter ? filter->getName().c_str() : L"-"));
  }
  void setEffect(const std::wstring& effectName, Effect::EffectChain&, const Effect::EffectBase*,
                 int32_t placement) override {
    // The chain and the reference effect are not part of the record, so a test can check the name
    // and placement here but not the target.
    commands.push_back(System::formatString(L"setEffect %ls %d", effectName.c_str(), placement));
  }
  void loadObjectAlias(const std::wstring& path, int32_t layer, int32_t frame) override {
    commands.push_back(System::formatString(L"loadObjectAlias %ls %d %d", path.c_str(), layer, frame));
  }
  void loadEffectAlias(Effect::EffectChain&, const std::wstring& path, const Effect::EffectBase*,
                       int32_t placement) override {
    commands.push_back(System::formatString(L"loadEffectAlias %ls %d", path.c_str(), placement));
  }

  std::vector<std::shared_ptr<TestChain>> selection;
  std::vector<Refresh> refreshes;
  std::vector<std::wstring> commands;
  int openScopes = 0;
  int closedScopes = 0;
};

inline void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps line ends exactly as given. The stream is a temporary that closes at the end
  // of the statement, so the file can be read straight afterwards.
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline fs::path pathOf(const std::wstring& path) { return fs::path(System::toNarrow(path)); }

// The setting service over the install folder's settings files (a minimal style is written),
// with a desktop of default metrics; the files the test wants must be written before.
class SettingsScope {
 public:
  explicit SettingsScope(const fs::path& install) {
    writeFile(install / "style.conf", "[Layout]\nSettingItemHeight=18\nExplorerHeaderHeight=28\nListItemHeight=24\n");
    // Default metrics keep the results independent of the screen the tests run on. This and the
    // style file come before the service is constructed, so both are in place for it.
    Setting::SettingService::setDesktopQuery([] { return Platform::DesktopMetrics::Metrics{}; });
    service_ = std::make_unique<System::Singleton<Setting::SettingService>>();
  }
  ~SettingsScope() {
    // The service goes first, so it is never alive with the query already cleared.
    service_.reset();
    Setting::SettingService::setDesktopQuery(nullptr);
  }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
  std::unique_ptr<System::Singleton<Setting::SettingService>> service_;
};

// A fresh install folder whose "data" folder is "%AppData%"; message boxes are recorded.
class FolderFixture : public testing::Test {
 protected:
  void SetUp() override {
    install = TestSupport::makeScratchFolder("registry/install");
    data = install / "data";
    fs::create_directories(data);
    // Comes after the folders exist; the list it sets up stays until TearDown resets it.
    System::FileName::initializeVariableList(install.wstring());
  }
  void TearDown() override { System::FileName::resetVariableList(); }

  fs::path folder(const wchar_t* variable) const { return pathOf(System::FileName::getVariable(variable)); }

  fs::path install, data;
  // Being a member, it is installed before SetUp runs and stays installed through TearDown.
  RecordingMessages messages;
};

// The folders, the built-in set and the registry built over them.
class RegistryFixture : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    provideBuiltins(table);
  }
  void TearDown() override {
    // Members outlive TearDown, so without this reset the service would be destroyed only after
    // the folder variables were gone.
    service.reset();
    FolderFixture::TearDown();
  }
  Effect::EffectService& build() {
    // Left to the test, so that it can write files first. A second call constructs the new service
    // while the old one still exists, then destroys the old one, and references from the first
    // call dangle.
    service = std::make_unique<Effect::EffectService>(table);
    return *service;
  }
  // An object of the input, its output and filters, made from the registry.
  std::shared_ptr<TestChain> makeChain(const std::vector<const wchar_t*>& names) {
    auto chain = std::make_shared<TestChain>();
    // Needs build() first, as service is null until then. The effects go straight into the vector
    // in the order of the names, so the chain's log stays empty.
    for (const wchar_t* name : names) chain->chain.push_back(service->getEffect(name));
    return chain;
  }
  static TestEffect& asTest(Effect::EffectBase& effect) { return dynamic_cast<TestEffect&>(effect); }

  // Declared before the service and therefore destroyed after it.
  Effect::BuiltinEffectTable table;
  System::Singleton<Setting::UserSettingFile> userSettings;
  std::unique_ptr<Effect::EffectService> service;
};

}  // namespace RegistryTest
