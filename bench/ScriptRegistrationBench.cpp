/*
 * Times how long an effect service takes to build while the Script folder holds generated files.
 * The set-up writes them under a temporary install folder, then brings up the settings, script
 * service, registry and trust checker that stand behind the service. Each iteration builds and
 * destroys its own EffectService, so registration is repeated in full.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "effect/ScriptRegistryHost.h"
#include "foundation/FileName.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "script/ScriptRegistry.h"
#include "script/ScriptService.h"

namespace {

namespace fs = std::filesystem;

class TrustAll final : public Effect::TrustChecker {
 public:
  bool checkScriptTrust(const std::wstring&, const std::wstring&, const std::wstring&) override { return true; }
};

// The start-up registration of 1,000 script files of 40 header lines each in the Script folder:
// reading, splitting and parsing the headers into prototype items.
void registerScriptFiles(benchmark::State& state) {
  const fs::path install = fs::temp_directory_path() / "kinelo-bench-scripts";
  // Clears what an interrupted run may have left, so that the folder holds just the files written
  // below.
  fs::remove_all(install);
  fs::create_directories(install / "data");
  // The variable list has to be set before %Script% is looked up, since the files must land in the
  // folder under this install root.
  System::FileName::initializeVariableList(install.wstring());
  const fs::path folder = System::FileName::getVariable(L"%Script%");
  fs::create_directories(folder);
  std::string header;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    header += "--track@t" + n + ":Track " + n + ",-100,100,0,0.01\n";
    header += "--check@c" + n + ":Check " + n + ",true\n";
    header += "--color@k" + n + ":Colour " + n + ",0xff8000\n";
    header += "--value@v" + n + ":Value " + n + ",{1, 2, 3}\n";
  }
  header += "obj.ox = t0\n";
  // The stream is a temporary, so each file is flushed and closed before the next one opens.
  for (int i = 0; i < 1000; ++i) std::ofstream(folder / ("s" + std::to_string(i) + ".anm2")) << header;

  System::Singleton<Setting::UserSettingFile> userSettings;
  System::Singleton<Plugin::ScriptService> scripts;
  Plugin::ScriptRegistry registry(*scripts);
  TrustAll trust;
  Effect::TrustChecker::install(&trust);
  const Effect::BuiltinEffectTable builtins;
  for (auto _ : state) {
    Effect::EffectService service(builtins);
    benchmark::DoNotOptimize(service.effects().size());
  }
  // The installed pointer refers to a local, so it is withdrawn before that object goes out of
  // scope.
  Effect::TrustChecker::install(nullptr);
  System::FileName::resetVariableList();
  fs::remove_all(install);
}
BENCHMARK(registerScriptFiles)->Unit(benchmark::kMillisecond);

}  // namespace
