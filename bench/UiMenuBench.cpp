// The work of opening any menu of the main menu bar (every condition of the bar applied and the
// item lists refilled) on a bar the size of the program's, and the look-up of a shortcut key
// among as many commands. The bar needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/window/MainLoop.h"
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
  recent.insertItemList(10, [] {
    std::vector<std::wstring> texts;
    for (int i = 0; i < 10; ++i) texts.push_back(L"/home/user/projects/project" + std::to_wstring(i) + L".knp2");
    return texts;
  }, {});
  for (auto _ : state) {
    flag = !flag;  // every state changes, as the worst case
    bar.onInitMenuPopup();
  }
}
BENCHMARK(BM_OpenMenuBar)->Unit(benchmark::kMicrosecond);

void BM_DispatchLastShortcut(benchmark::State& state) {
  System::Singleton<Window::ShortcutManager> shortcuts;
  int runs = 0;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    // Distinct keys; the one pressed is registered last.
    const int32_t code = 0x41 + (i % 26) + ((i / 26) % 8) * 0x1000;
    shortcuts.get().registerShortcut(L"c" + std::to_wstring(i), L"c" + std::to_wstring(i),
                                     i == count - 1 ? 0x7B : code, [&] { ++runs; }, nullptr, 0);
  }
  for (auto _ : state) benchmark::DoNotOptimize(shortcuts.get().dispatchKey(0x7B));
  state.counters["runs"] = runs;
}
BENCHMARK(BM_DispatchLastShortcut)->Arg(300);

}  // namespace
