// The settings panel docked over a 1920x1080 main window: switching between two objects of ten
// effects each (the old blocks go, the new ones are built, laid out and painted), also with an item
// of every row kind in each effect, one cursor frame step of playback (section indices, every row's
// section update, the gauge), and one step of a slider drag over three selected objects. Needs an X
// display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "UiBenchWindow.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemNumber.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/ui/settings/EveryRowItems.h"
#include "ui/settings/EffectItemNumberControl.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

// An effect with a group label and a few number items, like the built-in filters.
class BenchEffect final : public Effect::EffectBase {
 public:
  BenchEffect(const wchar_t* name, Effect::EffectKind kind)
      : EffectBase(name, kind, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<BenchEffect>(name, kind); }

  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  Effect::EffectItemGroupLabel group{items, L"詳細"};
  Effect::EffectItemNumber strength{items, L"強さ", 10, 0, 100, 1};
};

// An effect with an item of every row kind.
class EveryRowEffect final : public Effect::EffectBase, public SettingTest::EveryRowItems {
 public:
  EveryRowEffect(const wchar_t* name, Effect::EffectKind kind)
      : EffectBase(name, kind, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video), EveryRowItems(items) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<EveryRowEffect>(name, kind); }
};

template <class E>
std::shared_ptr<Edit::Object> makeObject(Edit::Scene& scene, int32_t layer) {
  auto object = scene.cloneObject(layer, 0, 299);
  object->effects.push_back(std::make_shared<E>(L"図形", Effect::EffectKind::Input));
  object->effects.push_back(std::make_shared<E>(L"標準描画", Effect::EffectKind::Output));
  for (int i = 0; i < 8; ++i) object->effects.push_back(std::make_shared<E>(L"ぼかし", Effect::EffectKind::Filter));
  object->sectionOffsets = {50, 100, 150, 200};
  return object;
}

struct SettingWindow : UiBenchServices {
  SettingWindow()
      : UiBenchServices("Window.setting",
                        {{"SettingHeaderHeight", "32"},
                         {"SettingItemHeight", "20"},
                         {"SettingItemHeaderWidth", "80"},
                         {"SettingItemMarginWidth", "4"}},
                        kWidth, kHeight) {
    if (!edit) return;
    Edit::Scene& scene = *(*edit)->currentScene;
    (*undo)->setCurrentHistory((*edit)->currentScene);
    a = makeObject<BenchEffect>(scene, 0);
    b = makeObject<BenchEffect>(scene, 1);
    every1 = makeObject<EveryRowEffect>(scene, 2);
    every2 = makeObject<EveryRowEffect>(scene, 3);
    every3 = makeObject<EveryRowEffect>(scene, 4);
    scene.relayoutObjects();
    panel.emplace();
    (*service)->updateLayout();
  }
  ~SettingWindow() {
    panel.reset();
    a.reset();
    b.reset();
    every1.reset();
    every2.reset();
    every3.reset();
  }
  bool ready() const { return panel.has_value(); }

  std::optional<System::Singleton<Component::SettingComponent>> panel;
  std::shared_ptr<Edit::Object> a, b;
  std::shared_ptr<Edit::Object> every1, every2, every3;  // of EveryRowEffect
};

// Focusing one object and the other in turn: ten blocks replaced, laid out and painted; the old ones
// are freed by the task that follows the event.
void focusInTurn(benchmark::State& state, std::shared_ptr<Edit::Object> SettingWindow::*a,
                 std::shared_ptr<Edit::Object> SettingWindow::*b) {
  SettingWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::SettingComponent& p = **w.panel;
  Window::WindowService& s = **w.service;
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  bool first = true;
  for (auto _ : state) {
    p.setTargetObject(first ? w.*a : w.*b);
    p.runPendingRebuild();
    first = !first;
  }
}

void BM_SettingFocusOtherObject(benchmark::State& state) { focusInTurn(state, &SettingWindow::a, &SettingWindow::b); }
BENCHMARK(BM_SettingFocusOtherObject)->Unit(benchmark::kMicrosecond);

// The same between two objects whose ten effects each hold an item of every row kind.
void BM_SettingFocusEveryRowKind(benchmark::State& state) {
  focusInTurn(state, &SettingWindow::every1, &SettingWindow::every2);
}
BENCHMARK(BM_SettingFocusEveryRowKind)->Unit(benchmark::kMicrosecond);

// One step of a drag on the "X" slider of the first filter with three objects selected: the
// writes to the three items, the scope's close with its listeners (the panel repaints) and the
// slider's repaint. The undo records were pushed when the drag began.
void BM_SettingSliderDragStepThreeSelected(benchmark::State& state) {
  SettingWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::SettingComponent& p = **w.panel;
  Edit::Scene& scene = *(*w.edit)->currentScene;
  for (const auto& o : {w.every1, w.every2, w.every3}) scene.selection.add(scene, o);
  p.setTargetObject(w.every1);
  p.runPendingRebuild();
  Component::EffectItemNumberControl* row = nullptr;
  for (const auto& r : p.effectSettings.at(1)->itemControls) {
    if (auto* number = dynamic_cast<Component::EffectItemNumberControl*>(r.get());
        number && number->item->label == L"X") {
      row = number;
    }
  }
  if (!row) return state.SkipWithError("no X row");
  Control::SliderInputControl& slider = row->leftSlider;
  Window::WindowService& s = **w.service;
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  slider.beginChange();
  int32_t step = 1;
  for (auto _ : state) {
    slider.changePosition(static_cast<int64_t>(slider.position) + step);
    step = -step;
  }
  slider.endChange();
}
BENCHMARK(BM_SettingSliderDragStepThreeSelected)->Unit(benchmark::kMicrosecond);

// One playback frame: the cursor-frame listeners as the player fires them.
void BM_SettingCursorFrameStep(benchmark::State& state) {
  SettingWindow w;
  if (!w.ready()) return state.SkipWithError("no display");
  Component::SettingComponent& p = **w.panel;
  Window::WindowService& s = **w.service;
  p.setTargetObject(w.a);
  p.runPendingRebuild();
  Media::RenderTarget::DrawScope outer(s, 0, 0, s.width, s.height, true);
  int32_t frame = 0;
  for (auto _ : state) {
    (*w.events)->cursorFrameListeners.fire(frame);
    frame = (frame + 1) % 300;
  }
}
BENCHMARK(BM_SettingCursorFrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace
