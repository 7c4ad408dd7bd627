// The tool windows' hot paths: counting the four histogram bands of a 1920 x 1080 frame (the
// worker's part of every edit-preview frame), shortening the log lines one paint draws, listing and
// sorting a folder of 10,000 files for the media explorer, painting their details view, and one
// keystroke in the text window.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/UiBenchWindow.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "foundation/StyleValues.h"
#include "platform/window/FolderListing.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/control/ExplorerControl.h"
#include "ui/tools/EffectTextSettingComponent.h"
#include "ui/tools/ExplorerComponent.h"
#include "ui/tools/HistogramComponent.h"
#include "ui/tools/LogComponent.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

void BM_HistogramFourBands(benchmark::State& state) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  uint32_t seed = 1;
  for (uint8_t& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = static_cast<uint8_t>(seed >> 24);
  }
  const std::array<std::array<uint8_t, 3>, 4> selectors = {{{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  Component::HistogramCounts counts;
  for (auto _ : state) {
    for (const auto& selector : selectors) {
      Component::computeHistogram(pixels.data(), kWidth, kHeight, static_cast<int32_t>(kWidth * 4), selector, counts);
      benchmark::DoNotOptimize(counts.bins.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_HistogramFourBands)->Unit(benchmark::kMillisecond);

// 40 lines, the most a tall log window shows; one in four names a lambda.
void BM_LogLinesShortened(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    lines.push_back(i % 4 == 0 ? "[12/28 03:00:00] [INFO] [Edit::EditService::load::<lambda_1>::operator ()] loaded"
                               : "[12/28 03:00:00] [INFO] [Render::RenderService::render] frame " + std::to_string(i));
  }
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(Component::LogComponent::shortenLambdaName(line));
  }
}
BENCHMARK(BM_LogLinesShortened)->Unit(benchmark::kMicrosecond);

constexpr int kFiles = 10000;

// A folder of 10,000 small files named as a camera names them, made once per run.
const std::filesystem::path& bigFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f =
        std::filesystem::temp_directory_path() / ("kinelo-bench-explorer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    for (int i = 0; i < kFiles; ++i) std::ofstream(f / ("DSC" + std::to_string(i * 7919 % kFiles) + ".png")) << i;
    return f;
  }();
  return folder;
}

struct RemoveBigFolder {
  ~RemoveBigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(
        std::filesystem::temp_directory_path() / ("kinelo-bench-explorer-" + std::to_string(::getpid())), ignored);
  }
} removeBigFolder;

// From the request to the sorted listing's arrival on the UI thread; the listing and the sort run
// on the listing thread, the UI thread only waits in its loop. "ui_ms" is what the UI thread spent
// taking the result in.
void BM_ExplorerListingAndSorting10000(benchmark::State& state) {
  if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr)) {
    state.SkipWithError("no display");
    return;
  }
  const std::string folder = bigFolder().string();
  bool arrived = false;
  size_t count = 0;
  double uiSeconds = 0;
  Platform::FolderListing listing([&](Platform::FolderListing::Result& r) {
    const auto begin = std::chrono::steady_clock::now();
    count = r.entries.size();
    arrived = true;
    uiSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  });
  const Control::ExplorerSort byName{true, Control::ExplorerColumn::Name, 1};
  for (auto _ : state) {
    arrived = false;
    (void)listing.start(folder,
                        [&](Platform::FolderListing::Result& r) { Control::sortFolderEntries(r.entries, byName); });
    while (!arrived) Platform::MainLoop::iterate(true);
  }
  if (count != static_cast<size_t>(kFiles)) state.SkipWithError("the listing lost files");
  state.counters["ui_ms"] = benchmark::Counter(uiSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExplorerListingAndSorting10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The details view of 10,000 files in a 1280 x 800 window: a repaint (the rows' texts laid out
// already), and a page scrolled to rows not painted before.
void BM_ExplorerDetailsPaint(benchmark::State& state) {
  UiBenchServices services("Window.explorer:1", {{"ExplorerHeaderHeight", "28"}}, 1280, 800);
  if (!services.service) {
    state.SkipWithError("no display");
    return;
  }
  if (Setting::Style::ExplorerHeaderHeight <= 0) Setting::Style::ExplorerHeaderHeight = 28;
  std::optional<Component::ExplorerComponent> explorer;
  explorer.emplace(0);
  (*services.service)->updateLayout();
  Control::ExplorerControl& view = explorer->view;
  std::vector<Platform::FolderEntry> entries;
  for (int i = 0; i < kFiles; ++i) {
    entries.push_back(
        {L"DSC" + std::to_wstring(i) + L".png", false, static_cast<uint64_t>(i) * 1000, int64_t{1700000000} * 1000000});
  }
  Control::sortFolderEntries(entries, {true, Control::ExplorerColumn::Name, 1});
  view.items.clear();
  for (Platform::FolderEntry& e : entries) view.items.push_back({std::move(e), false, {}});
  const bool scrolled = state.range(0) != 0;
  const int32_t page = view.controlRect.height;
  view.paint();
  for (auto _ : state) {
    if (scrolled) view.scrollTop = (view.scrollTop + page) % (kFiles * view.rowHeight() - page);
    view.paint();
  }
  state.SetLabel(scrolled ? "new page" : "repaint");
  explorer.reset();
  Component::ExplorerComponent::bookmarks().clear();
}
BENCHMARK(BM_ExplorerDetailsPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A text object's input effect with its text.
class BenchTextEffect final : public Effect::EffectBase {
 public:
  BenchTextEffect()
      : EffectBase(L"テキスト", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<BenchTextEffect>(); }

  Effect::EffectItemText text{items, L"テキスト", L""};
};

// One key typed into the text window's editor holding a text of 5,000 characters, in the middle:
// the edit, the editor's repaint, and the commit with its undo record (the item's before and after
// snapshots compared and cut to what differs). Keys alternate between a letter and the backspace,
// so the text keeps its length.
void BM_TextWindowKeystroke5000(benchmark::State& state) {
  UiBenchServices services("Window.setting.text", {{"SettingItemHeight", "20"}}, 1280, 800);
  if (!services.service) return state.SkipWithError("no display");
  Edit::Scene& scene = *(*services.edit)->currentScene;
  (*services.undo)->setCurrentHistory((*services.edit)->currentScene);
  std::shared_ptr<Edit::Object> object = scene.cloneObject(0, 0, 299);
  auto effect = std::make_shared<BenchTextEffect>();
  object->effects.push_back(effect);
  scene.relayoutObjects();
  std::wstring text;
  for (int i = 0; text.size() < 5000; ++i) text += (i % 60 == 59) ? L'\n' : static_cast<wchar_t>(L'あ' + i % 40);
  effect->text.text = text;
  (*services.settings)->userSettings().getOrAddValue("Window.setting.text", "hide").text = "0";
  std::optional<System::Singleton<Component::EffectTextSettingComponent>> window;
  window.emplace();
  (*services.service)->updateLayout();
  Component::EffectTextSettingControl& editor = (*window)->editor;
  editor.object = object;
  editor.effect = effect;
  editor.item = &effect->text;
  editor.text = text;
  editor.enabled = true;
  editor.cursor = editor.anchor = 2500;
  editor.updateTextLayout();
  editor.updateScroll();
  bool letter = true;
  for (auto _ : state) {
    editor.onChar(letter ? L'x' : L'\b');
    letter = !letter;
  }
  if (effect->text.text.size() < 5000 || (*window)->hidden()) state.SkipWithError("the keys did not reach the item");
  editor.object.reset();
  editor.effect.reset();
  editor.item = nullptr;
  window.reset();
  object.reset();
}
BENCHMARK(BM_TextWindowKeystroke5000)->Unit(benchmark::kMillisecond);

}  // namespace
