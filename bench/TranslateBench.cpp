// Text lookups of the translation service, the path every menu, label and plug-in text takes while
// a language is active, and the load of a language file of 5,000 texts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/TranslateService.h"

namespace {

// Writes the language file and selects it in the user settings. The benchmarks declare the service
// after this fixture, so it is constructed with both in place and destroyed before the folder is
// removed.
struct Fixture {
  Fixture() {
    root = std::filesystem::temp_directory_path() / "kinelo2-bench-translate";
    std::filesystem::create_directories(root / "data" / "Language");
    std::ofstream out(root / "data" / "Language" / "English.knl2", std::ios::binary);
    out << "[Menu]\n";
    for (int i = 0; i < 5000; ++i) out << "メニュー項目" << i << "=Menu item " << i << "\n";
    out << "[ぼかし]\n範囲=Range\n[Effect]\n強さ=Strength\n";
    out.close();
    System::FileName::initializeVariableList(root.wstring());
    user->getOrAddValue("Translate", "Language").text = "English";
    // Takes every 50th entry, 0, 50 up to 4950, which gives 100 keys spread over the whole Menu
    // section.
    for (int i = 0; i < 5000; i += 50) keys.push_back(L"メニュー項目" + std::to_wstring(i));
  }
  ~Fixture() { std::filesystem::remove_all(root); }
  std::filesystem::path root;
  System::Singleton<Setting::UserSettingFile> user;
  std::vector<std::wstring> keys;
};

void BM_TranslateText(benchmark::State& state) {
  Fixture f;
  System::Singleton<Translate::TranslateService> service;
  const auto* t = Translate::TranslateService::instance();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t->translateText(Translate::TranslateService::Table::Menu, f.keys[i].c_str()));
    // Wraps from key 99 back to 0, so successive lookups ask for different texts and the index
    // stays in range.
    i = (i + 1) % f.keys.size();
  }
}
BENCHMARK(BM_TranslateText);

void BM_TranslateEffectFallback(benchmark::State& state) {
  Fixture f;
  System::Singleton<Translate::TranslateService> service;
  const auto* t = Translate::TranslateService::instance();
  // The file's ぼかし section has 範囲 but not 強さ, which stands under Effect, so this lookup cannot be
  // answered from the named section.
  for (auto _ : state) benchmark::DoNotOptimize(t->translate(L"強さ", L"ぼかし"));
}
BENCHMARK(BM_TranslateEffectFallback);

void BM_LoadLanguageFile(benchmark::State& state) {
  Fixture f;
  System::Singleton<Translate::TranslateService> service;
  auto* t = Translate::TranslateService::instance();
  for (auto _ : state) {
    // Set before each load so that every pass asks for the same language.
    t->Language = L"English";
    t->loadLanguageFile();
  }
}
BENCHMARK(BM_LoadLanguageFile)->Iterations(20);

}  // namespace
