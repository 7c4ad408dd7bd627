// Reading a project looks every effect of every object up by name and makes an instance of it; the
// legacy reader and the script API look names up the same way. Each run goes through every name of
// a registry the size of the built-in set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "foundation/FileName.h"

namespace {

// One class answers for every name in the table. Its items enter themselves in the base's list, so
// building them is part of what each new instance costs.
class BenchEffect : public Effect::EffectBase {
 public:
  explicit BenchEffect(const wchar_t* name)
      : EffectBase(name, Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<BenchEffect>(name); }

  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber strength{items, L"強さ", 10, 0, 100, 1};
  Effect::EffectItemCheck fixed{items, L"固定", false};
};

// Built once over a scratch data folder; only read by the benchmarks.
struct Registry {
  Effect::BuiltinEffectTable table;
  std::unique_ptr<System::Singleton<Setting::UserSettingFile>> settings;
  std::unique_ptr<Effect::EffectService> service;
  std::vector<std::wstring> names;
  // mkdtemp replaces the trailing XXXXXX in place, so from then on this holds the real folder name
  // that the destructor removes.
  std::string folder = (std::filesystem::temp_directory_path() / "kinelo2-bench-XXXXXX").string();

  // The order matters: the folder variables come first, then the table's factories, then the
  // setting file, and last the service, which is built from the filled table.
  Registry() {
    if (mkdtemp(folder.data())) {
      std::filesystem::create_directories(std::filesystem::path(folder) / "data");
      System::FileName::initializeVariableList(std::wstring(folder.begin(), folder.end()));
    }
    for (const auto& entry : table.entries()) {
      const wchar_t* key = entry.key;
      // The factory captures the key pointer by value, because the loop's entry is gone by the
      // time it is called.
      table.provide(
          key, [key] { return std::make_shared<BenchEffect>(key); }, typeid(BenchEffect));
      names.emplace_back(key);
    }
    settings = std::make_unique<System::Singleton<Setting::UserSettingFile>>();
    service = std::make_unique<Effect::EffectService>(table);
  }
  // Takes things down in reverse: the service goes while the settings and the table still exist,
  // and the folder last. The error code keeps a failed removal from throwing out of the
  // destructor.
  ~Registry() {
    service.reset();
    settings.reset();
    System::FileName::resetVariableList();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Built on the first call, which each benchmark makes ahead of its timed loop, so the set-up is
// not measured.
Registry& registry() {
  static Registry r;
  return r;
}

void BM_FindEffect(benchmark::State& state) {
  Registry& r = registry();
  for (auto _ : state) {
    // Taking the address of the returned reference keeps the look-up alive for the optimizer
    // without making an instance.
    for (const std::wstring& name : r.names) benchmark::DoNotOptimize(&r.service->findEffect(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(r.names.size()));
}
BENCHMARK(BM_FindEffect);

void BM_GetEffect(benchmark::State& state) {
  Registry& r = registry();
  for (auto _ : state) {
    // The returned effect is a temporary, so its release is timed along with the look-up.
    for (const std::wstring& name : r.names) benchmark::DoNotOptimize(r.service->getEffect(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(r.names.size()));
}
BENCHMARK(BM_GetEffect);

void BM_FindMovement(benchmark::State& state) {
  Registry& r = registry();
  const std::wstring names[] = {L"移動無し", L"直線移動", L"補間移動(時間制御)", L"移動量指定"};
  for (auto _ : state) {
    for (const std::wstring& name : names) benchmark::DoNotOptimize(r.service->findMovement(name).movement().get());
  }
  // The 4 is the length of the names array above and has to change with it, or the rate per
  // look-up is wrong.
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_FindMovement);

}  // namespace
