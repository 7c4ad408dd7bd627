// The work of opening any menu of the main menu bar (every condition of the bar applied and the
// item lists refilled) on a bar the size of the program's, and on the program's own five menus
// over a scene of 10,000 objects with 1,000 selected; and the look-up of a shortcut key among as
// many commands. The bar needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "UiBenchWindow.h"
#include "effect/EffectBase.h"
#include "foundation/Exception.h"
#include "platform/window/MainLoop.h"
#include "project/EffectLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/menu/MainMenus.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMenuManager.h"

namespace {

constexpr int kItemsPerMenu = 60;

void BM_OpenMenuBar(benchmark::State& state) {
  if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) {
    state.SkipWithError("no display");
    return;
  }
  Window::WindowMenuManager bar;
  bool flag = false;
  for (int top = 0; top < Window::WindowMenuManager::kTopMenuCount; ++top) {
    Window::WindowMenu& menu = bar.topMenu(top);
    for (int i = 0; i < kItemsPerMenu; ++i) {
      Window::MenuItem item = menu.insertItem((L"項目" + std::to_wstring(i)).c_str(), {});
      if (i % 2 == 0) item.setEnableCondition([&] { return flag; });
      if (i % 5 == 0) item.setCheckCondition([&] { return !flag; });
    }
  }
  Window::WindowMenu recent = bar.topMenu(0).insertSubMenu(L"最近");
  recent.insertItemList(10,
                        [] {
                          std::vector<std::wstring> texts;
                          for (int i = 0; i < 10; ++i)
                            texts.push_back(L"/home/user/projects/project" + std::to_wstring(i) + L".knp2");
                          return texts;
                        },
                        {});
  for (auto _ : state) {
    flag = !flag;  // every state changes, as the worst case
    bar.onInitMenuPopup();
  }
}
BENCHMARK(BM_OpenMenuBar)->Unit(benchmark::kMicrosecond);

// The objects of the menu bench: a figure and its output.
class MenuBenchEffect final : public Effect::EffectBase {
 public:
  MenuBenchEffect(const wchar_t* name, Effect::EffectKind kind)
      : EffectBase(name, kind, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<MenuBenchEffect>(name, kind); }
};

class MenuBenchLookup final : public Edit::EffectLookup {
 public:
  MenuBenchLookup() { install(this); }
  ~MenuBenchLookup() override { install(nullptr); }
  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    if (name == figure_.name) return figure_;
    if (name == output_.name) return output_;
    throw System::makeException("Effect::EffectService::findEffect", "not found effect.");
  }
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase&) override { return output_; }
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase&) override { return nullptr; }
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase&) override { return nullptr; }
  void applyDefaultValues(const Effect::EffectBase&, Effect::EffectBase&) override {}
  void copyItemData(Effect::EffectBase&, const Effect::EffectBase&) override {}

 private:
  MenuBenchEffect figure_{L"図形", Effect::EffectKind::Input};
  MenuBenchEffect output_{L"標準描画", Effect::EffectKind::Output};
};

// Every condition of the five menus evaluated as one menu opens, over 100 layers of 100 objects
// with every tenth selected (none of them grouped, so the group test walks the whole selection).
void BM_OpenProgramMenus(benchmark::State& state) {
  MenuBenchLookup lookup;
  UiBenchServices services("Window.menu", {}, 1280, 720);
  if (!services.edit) {
    state.SkipWithError("no display");
    return;
  }
  System::Singleton<Window::ShortcutManager> shortcuts;
  Edit::EditService& edit = **services.edit;
  Edit::Scene& scene = *edit.currentScene;
  for (int32_t layer = 0; layer < 100; ++layer) {
    for (int32_t i = 0; i < 100; ++i) scene.createObject(L"図形", layer, i * 100, i * 100 + 89);
  }
  scene.relayoutObjects();
  int32_t n = 0;
  for (const auto& entry : scene.layers) {
    for (const std::shared_ptr<Edit::Object>& object : entry->objects) {
      if (n++ % 10 == 0) scene.selection.add(scene, object);
    }
  }
  scene.cursorFrame = 5050;
  System::Singleton<Menu::MainMenus> menus;
  Window::WindowService& windows = **services.service;
  for (auto _ : state) windows.onInitMenuPopup();
  state.counters["selected"] = static_cast<double>(scene.selection.objects.size());
  state.counters["conditions"] = static_cast<double>(windows.enableMap.size() + windows.checkMap.size());
}
BENCHMARK(BM_OpenProgramMenus)->Unit(benchmark::kMicrosecond);

void BM_DispatchLastShortcut(benchmark::State& state) {
  System::Singleton<Window::ShortcutManager> shortcuts;
  int runs = 0;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    // Distinct keys; the one pressed is registered last.
    const int32_t code = 0x41 + (i % 26) + ((i / 26) % 8) * 0x1000;
    shortcuts.get().registerShortcut(
        L"c" + std::to_wstring(i), L"c" + std::to_wstring(i), i == count - 1 ? 0x7B : code, [&] { ++runs; }, nullptr,
        0);
  }
  for (auto _ : state) benchmark::DoNotOptimize(shortcuts.get().dispatchKey(0x7B));
  state.counters["runs"] = runs;
}
BENCHMARK(BM_DispatchLastShortcut)->Arg(300);

}  // namespace
