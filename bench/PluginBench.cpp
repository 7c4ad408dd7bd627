// What every call into a plug-in pays (the guard, taken per frame and per object by filter and
// input plug-ins) and what the trust check pays per plug-in file at start-up (its SHA-256).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/Checksum.h"
#include "plugin/PluginGuard.h"

namespace {

// Stands for a plug-in function; out of line so the call stays a call.
__attribute__((noinline)) int32_t pluginFunction(int32_t value) { return value + 1; }

void BM_GuardedCall(benchmark::State& state) {
  const std::wstring plugin = L"bench.knf2";
  int32_t value = 0;
  for (auto _ : state) {
    value = Plugin::callPluginGuarded([value] { return pluginFunction(value); }, "func_proc", "Bench::run", plugin);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_GuardedCall);

void BM_DirectCall(benchmark::State& state) {
  int32_t value = 0;
  for (auto _ : state) {
    value = pluginFunction(value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_DirectCall);

void BM_Sha256File(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kinelo2-bench-" + std::to_string(::getpid()) + ".knf2");
  std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(state.range(0)), 'p');
  std::string digest;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Platform::Checksum::sha256File(path.string(), digest));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_Sha256File)->Arg(64 << 10)->Arg(4 << 20);

}  // namespace
