// Opening and saving a project is on the user's critical path: a project of 10,000 objects, each
// with an input, an output and a filter effect of typical item counts, written and read back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "foundation/Exception.h"
#include "project/EffectLookup.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"

namespace {

// Builds one large project in memory and times writing it to a file and reading it back. The three
// small effect classes serve as prototypes in BenchLookup, which the fixture installs as the
// model's effect lookup before it creates any object and removes after the project is cleared.
// Both benchmarks share that fixture through fixture(), so the lookup, the project and the file on
// disk stay in place from the first use until the process ends.
constexpr int32_t kLayers = 100;
constexpr int32_t kPerLayer = 100;

class FigureEffect : public Effect::EffectBase {
 public:
  FigureEffect()
      : EffectBase(L"図形", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<FigureEffect>(); }
  // The base class is built before these members, so items already exists when their initialisers
  // receive it.
  Effect::EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
  Effect::EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.1};
  Effect::EffectItemNumber line{items, L"ライン幅", 4000, 0, 4000, 1};
  Effect::EffectItemColor color{items, L"色", 0xffffff};
  Effect::EffectItemText text{items, L"テキスト", L""};
};

class DrawEffect : public Effect::EffectBase {
 public:
  DrawEffect()
      : EffectBase(L"標準描画", Effect::EffectKind::Output, Effect::EffectMedia::Video,
                   Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<DrawEffect>(); }
  Effect::EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.1};
  Effect::EffectItemNumber zoom{items, L"拡大率", 100, 0, 5000, 0.001};
  Effect::EffectItemNumber alpha{items, L"透明度", 0, 0, 100, 0.1};
  Effect::EffectItemNumber angle{items, L"回転", 0, -3600, 3600, 0.01};
};

class BlurEffect : public Effect::EffectBase {
 public:
  BlurEffect()
      : EffectBase(L"ぼかし", Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<BlurEffect>(); }
  Effect::EffectItemNumber range{items, L"範囲", 5, 0, 500, 1};
  Effect::EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.1};
  Effect::EffectItemCheck fixed{items, L"サイズ固定", false};
};

// The registry as the model sees it, over the three effects.
class BenchLookup final : public Edit::EffectLookup {
 public:
  // Returns the shared prototype itself, not a copy; an unknown name throws instead of giving a
  // null result.
  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    const auto it = prototypes_.find(name);
    if (it == prototypes_.end()) throw System::makeException("Effect::EffectService::findEffect", "not found effect.");
    return *it->second;
  }
  // Every effect gets the same drawing prototype as its output, whatever is passed in.
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase&) override { return draw_; }
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase&) override { return nullptr; }
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase&) override { return nullptr; }
  // The source comes first here and the target second, the reverse of copyItemData below.
  void applyDefaultValues(const Effect::EffectBase& definition, Effect::EffectBase& effect) override {
    effect.setItemData(definition);
  }
  void copyItemData(Effect::EffectBase& target, const Effect::EffectBase& source) override {
    target.setItemData(source);
  }

 private:
  FigureEffect figure_;
  DrawEffect draw_;
  BlurEffect blur_;
  // Must stay declared after the three effects: members are initialised in declaration order, and
  // this map reads their names and stores their addresses. The pointers lead into this same
  // object, so a copied lookup would still point at the original's effects.
  std::map<std::wstring, const Effect::EffectBase*> prototypes_{
      {figure_.name, &figure_}, {draw_.name, &draw_}, {blur_.name, &blur_}};
};

// Member order matters: lookup is declared before project and so outlives it at destruction, and
// path is derived from folder.
struct Fixture {
  BenchLookup lookup;
  Edit::Project project;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kinelo2-bench-project";
  std::wstring path = (folder / "large.knp2").wstring();

  Fixture() {
    Edit::EffectLookup::install(&lookup);
    std::filesystem::create_directories(folder);
    Edit::Scene& scene = *project.findOrCreateScene(0);
    for (int32_t layer = 0; layer < kLayers; ++layer) {
      std::shared_ptr<Edit::Group> group;
      for (int32_t i = 0; i < kPerLayer; ++i) {
        // Object i covers frames i * 10 to i * 10 + 8, both in the call as start and end: i = 3
        // gives 30 to 38, and the next starts at 40, so neighbours never overlap.
        const std::shared_ptr<Edit::Object> object = scene.createObject(L"図形", layer, i * 10, i * 10 + 8);
        object->replaceEffect(L"ぼかし", nullptr);
        // Some variety: points with moving values, names and groups.
        if (i % 4 == 0) {
          object->insertSectionPoint(object->start + 4, nullptr);
          // Relies on the drawing effect being at index 1 after replaceEffect; with another type
          // there, the reference cast throws std::bad_cast.
          auto& draw = dynamic_cast<DrawEffect&>(*object->effects[1]);
          // The value differs by layer: layer 10 gets 15, layer 99 gets 148.5.
          draw.x.setValue(layer * 1.5, 0);
        }
        if (i % 10 == 0) object->name = L"オブジェクト" + std::to_wstring(i);
        // A new group starts at i = 0, 20, 40, 60 and 80, and the first three objects from each
        // start join it, such as 20, 21 and 22. That makes five groups a layer and 500 in the
        // project.
        if (i % 20 == 0) group = std::make_shared<Edit::Group>();
        if (i % 20 < 3) object->joinGroup(group);
      }
    }
    scene.relayoutObjects();
    // Written here as well, so the read benchmark has its file even when a filter leaves the write
    // benchmark out.
    Edit::Project::writeProjectFile(project, path);
  }
  ~Fixture() {
    // The project is emptied while the lookup is still installed; only then is the lookup taken
    // away.
    project.clear();
    Edit::EffectLookup::install(nullptr);
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Built on the first call, which both benchmarks make before their timed loop, so the setup is not
// measured.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_WriteProjectFile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) Edit::Project::writeProjectFile(f.project, f.path);
  state.SetItemsProcessed(state.iterations() * kLayers * kPerLayer);
  // Each pass writes the same unchanged project, so the final file's size stands for every
  // iteration.
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * std::filesystem::file_size(f.folder / "large.knp2")));
}
BENCHMARK(BM_WriteProjectFile)->Unit(benchmark::kMillisecond);

void BM_ReadProjectFile(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto read = std::make_unique<Edit::Project>();
    Edit::Project::readProjectFile(*read, f.path);
    benchmark::DoNotOptimize(read->scenes.size());
    // Freeing the 10,000 objects is kept out of the time; creating the empty Project above is
    // still counted.
    state.PauseTiming();
    read.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLayers * kPerLayer);
}
BENCHMARK(BM_ReadProjectFile)->Unit(benchmark::kMillisecond);

}  // namespace
