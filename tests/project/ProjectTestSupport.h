#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "foundation/Exception.h"
#include "project/EditHooks.h"
#include "project/EffectLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/effect/EffectTestSupport.h"

namespace ProjectTest {

// What a test effect is: its header and whether it has a layer-range item.
struct EffectSpec {
  const wchar_t* name;
  uint8_t kind;
  uint8_t media;
  uint8_t flag;             // the media of the object it starts
  int32_t layerRange = -1;  // the layer-range item's value; -1: no such item
};

// An effect with one number item "X" (and "Y" for outputs), and a layer-range item when asked for.
// New instances come from create(); shareResource records the prototype they came from.
class TestEffect : public Effect::EffectBase {
 public:
  explicit TestEffect(const EffectSpec& s)
      : EffectBase(s.name, static_cast<Effect::EffectKind>(s.kind), static_cast<Effect::EffectMedia>(s.media),
                   static_cast<Effect::EffectMenuClass>(s.flag)),
        spec(s) {
    if (s.layerRange >= 0)
      range = std::make_unique<Effect::EffectItemInteger>(items, L"対象レイヤー数", s.layerRange, 0, 1000, 14);
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<TestEffect>(spec); }
  void shareResource(const Effect::EffectBase& prototype) override { sharedFrom = &prototype; }
  Effect::EffectItemInteger& getLayerRange() override {
    if (!range) return EffectBase::getLayerRange();
    return *range;
  }

  EffectSpec spec;
  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  std::unique_ptr<Effect::EffectItemInteger> range;
  const Effect::EffectBase* sharedFrom = nullptr;
};

// An item event as a recording effect keeps it: the object and the effects only weakly, since the
// recording effect belongs to that object and a strong hold would keep both alive for good.
struct RecordedEvent {
  using ObjectRef = std::weak_ptr<decltype(Effect::EffectItemEvent::object)::element_type>;
  explicit RecordedEvent(const Effect::EffectItemEvent& e)
      : kind(e.kind),
        scope(e.scope),
        object(e.object),
        effect(e.effect),
        splitSource(e.splitSource),
        filePath(e.filePath),
        value(e.value) {}
  Effect::ItemEventKind kind;
  Edit::UpdateSection* scope;
  ObjectRef object;
  std::weak_ptr<Effect::EffectBase> effect;
  ObjectRef splitSource;
  std::wstring filePath;
  int32_t value;
};

// A test effect that records the item events it receives.
class EventRecordingEffect : public TestEffect {
 public:
  explicit EventRecordingEffect(const EffectSpec& s) : TestEffect(s) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<EventRecordingEffect>(spec); }
  bool onItemEvent(Effect::EffectItemEvent& event) override {
    events.emplace_back(event);
    return true;
  }
  std::vector<RecordedEvent> events;
};

inline TestEffect& asTest(Effect::EffectBase& e) { return dynamic_cast<TestEffect&>(e); }
inline const TestEffect& asTest(const Effect::EffectBase& e) { return dynamic_cast<const TestEffect&>(e); }

// The registry as the model sees it, with the definitions the tests use. The prototypes' "X"
// values are the default values; applyDefaultValues copies them.
class FakeRegistry : public Edit::EffectLookup {
 public:
  FakeRegistry() {
    for (const EffectSpec& s : std::initializer_list<EffectSpec>{
             {L"図形", 1, 1, 1},
             {L"フレームバッファ", 1, 1, 1},
             {L"画像合成(オブジェクト)", 1, 1, 1, 0},
             {L"動画ファイル", 1, 3, 3},
             {L"音声ファイル", 1, 2, 2},
             {L"光源", 1, 4, 4},
             {L"標準描画", 2, 1, 1},
             {L"基本出力", 2, 1, 1},
             {L"拡張描画", 2, 1, 1},
             {L"映像再生", 2, 3, 3},
             {L"音声再生", 2, 2, 2},
             {L"光源出力", 2, 4, 4},
             {L"ぼかし", 3, 1, 1},
             {L"音量", 3, 2, 2},
             {L"映像音声", 3, 3, 3},
             {L"カメラ効果", 3, 4, 4},
             {L"汎用", 3, 0, 0},
             {L"シーンチェンジ", 4, 0, 5},
             {L"時間制御(オブジェクト)", 4, 0, 5, 1},
             {L"グループ制御", 4, 1, 1, 0},
             {L"カメラ制御", 4, 4, 4, 3},
             {L"グループ制御(音声)", 4, 2, 2, 0},
             {L"謎", 7, 1, 1},
         }) {
      add(s);
    }
    ownOutput[L"光源"] = L"光源出力";
    requiredInput[L"拡張描画"] = L"図形";
  }

  TestEffect& add(const EffectSpec& spec) {
    auto& slot = prototypes[spec.name];
    slot = std::make_shared<TestEffect>(spec);
    return *slot;
  }
  TestEffect& prototype(const std::wstring& name) { return *prototypes.at(name); }

  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    const auto it = prototypes.find(name);
    if (it == prototypes.end()) throw System::makeException("Effect::EffectService::findEffect", "not found effect.");
    return *it->second;
  }
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase& input) override {
    if (const auto it = ownOutput.find(input.name); it != ownOutput.end()) return findEffect(it->second);
    switch (input.media) {
      case Effect::EffectMedia::VideoAudio: return findEffect(L"映像再生");
      case Effect::EffectMedia::Audio: return findEffect(L"音声再生");
      case Effect::EffectMedia::Video:
        return findEffect(std::wstring(input.name) == L"フレームバッファ" ? L"基本出力" : L"標準描画");
      default: throw System::makeException("Effect::EffectService::getOutputEffect", "invalid input effect type.");
    }
  }
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase& output) override {
    const auto it = requiredInput.find(output.name);
    return it == requiredInput.end() ? nullptr : &findEffect(it->second);
  }
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase& input) override {
    const auto it = rememberedOutput.find(input.name);
    return it == rememberedOutput.end() ? nullptr : it->second.get();
  }
  void applyDefaultValues(const Effect::EffectBase& definition, Effect::EffectBase& effect) override {
    defaultsApplied.push_back(effect.name);
    copyItemData(effect, definition);
  }
  void copyItemData(Effect::EffectBase& target, const Effect::EffectBase& source) override {
    if (std::wstring(target.name) != source.name)
      throw System::makeException("Effect::EffectBase::setItemData", "different effect.");
    if (target.items.size() != source.items.size()) {
      throw System::makeException("Effect::EffectBase::setItemData", "different number of items.");
    }
    for (size_t i = 0; i < target.items.size(); ++i) {
      target.items[i]->copyValue(*source.items[i]);
      target.items[i]->hidden = source.items[i]->hidden;
    }
  }

  // Files are told apart by their extension alone.
  std::optional<std::wstring> getEffectNameForFile(const std::wstring& path) override {
    const size_t dot = path.rfind(L'.');
    const auto it = dot == std::wstring::npos ? fileEffects.end() : fileEffects.find(path.substr(dot + 1));
    if (it == fileEffects.end()) return std::nullopt;
    return it->second;
  }

  std::map<std::wstring, std::shared_ptr<TestEffect>> prototypes;
  std::map<std::wstring, std::wstring> fileEffects{
      {L"svg", L"図形"}, {L"mp4", L"動画ファイル"}, {L"wav", L"音声ファイル"}};
  std::map<std::wstring, std::wstring> ownOutput;
  std::map<std::wstring, std::wstring> requiredInput;
  std::map<std::wstring, std::shared_ptr<TestEffect>> rememberedOutput;
  std::vector<std::wstring> defaultsApplied;
};

// Installs a fake registry for the life of the fixture.
class RegistryFixture : public testing::Test {
 protected:
  RegistryFixture() { Edit::EffectLookup::install(&registry); }
  ~RegistryFixture() override { Edit::EffectLookup::install(nullptr); }

  FakeRegistry registry;
};

// The mouse service as the commands see it: the key state of the last click and the key hold.
struct FakeMouse : Edit::MouseKeyState {
  bool ctrl = false;
  bool doubleClick = false;
  bool dragged = false;
  bool focus = true;
  Window::WindowMouse* holder = nullptr;
  int32_t holdCode = 0;

  bool isCtrlDown() const override { return ctrl; }
  bool isDoubleClick() const override { return doubleClick; }
  bool isDraggedSinceClick() const override { return dragged; }
  bool hasFocusTarget() const override { return focus; }
  Window::WindowMouse* keyHoldTarget(int32_t& code) const override {
    if (holder) code = holdCode;
    return holder;
  }
  void setKeyHold(Window::WindowMouse* control, int32_t code) override {
    holder = control;
    holdCode = code;
  }
};

// The chain's effect names, in order.
inline std::vector<std::wstring> chainNames(const Edit::EffectManager& manager) {
  std::vector<std::wstring> names;
  for (const auto& e : manager.effects) names.emplace_back(e->name);
  return names;
}

using EffectTest::errorOf;

// The model's invariants after a relayout: each list in start order without overlaps, every listed
// object placed on that list's layer, every layer numbered by its position, the extents right.
inline testing::AssertionResult sceneIsConsistent(const Edit::Scene& scene) {
  int32_t lastLayer = 0;
  int32_t lastFrame = 0;
  for (size_t i = 0; i < scene.layers.size(); ++i) {
    const Edit::LayerEntry& entry = *scene.layers[i];
    if (entry.layer->number != static_cast<int32_t>(i)) {
      return testing::AssertionFailure() << "layer " << i << " is numbered " << entry.layer->number;
    }
    for (size_t k = 0; k < entry.objects.size(); ++k) {
      const Edit::Object& o = *entry.objects[k];
      if (o.layer != static_cast<int32_t>(i)) {
        return testing::AssertionFailure() << "object " << k << " of layer " << i << " says layer " << o.layer;
      }
      if (o.start > o.end)
        return testing::AssertionFailure() << "object " << o.start << ".." << o.end << " on layer " << i;
      if (k > 0 && entry.objects[k - 1]->end >= o.start) {
        return testing::AssertionFailure() << "layer " << i << ": " << entry.objects[k - 1]->start << ".."
                                           << entry.objects[k - 1]->end << " meets " << o.start << ".." << o.end;
      }
      const auto& points = o.sectionOffsets;
      for (size_t p = 0; p < points.size(); ++p) {
        if ((p == 0 && points[p] < 1) || (p > 0 && points[p] <= points[p - 1]) ||
            static_cast<int64_t>(o.start) + points[p] >= o.end) {
          return testing::AssertionFailure() << "bad section points on layer " << i;
        }
      }
    }
    if (!entry.objects.empty()) {
      lastLayer = static_cast<int32_t>(i);
      lastFrame = std::max(lastFrame, entry.objects.back()->end);
    }
  }
  if (scene.lastLayer != lastLayer || scene.lastFrame != lastFrame) {
    return testing::AssertionFailure() << "extents " << scene.lastLayer << "/" << scene.lastFrame << ", expected "
                                       << lastLayer << "/" << lastFrame;
  }
  return testing::AssertionSuccess();
}

// The scene relaid out and checked, as a command's scope would leave it.
inline testing::AssertionResult relaidOut(Edit::Scene& scene) {
  scene.relayoutObjects();
  return sceneIsConsistent(scene);
}

// The frames of a layer's objects, in list order.
inline std::vector<std::pair<int32_t, int32_t>> framesOf(const Edit::LayerEntry& entry) {
  std::vector<std::pair<int32_t, int32_t>> frames;
  for (const auto& o : entry.objects) frames.emplace_back(o->start, o->end);
  return frames;
}

}  // namespace ProjectTest
