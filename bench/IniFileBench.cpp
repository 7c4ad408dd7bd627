// Loading and saving an ini file of 100,000 keys in 5,000 sections (the size of a large project).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/IniFile.h"

namespace {

// Binary mode keeps each "\r\n" as written, where text mode on Windows would turn it into
// "\r\r\n". The stream is closed when the function returns, so the callers load a complete file.
std::filesystem::path makeFile() {
  const auto path = std::filesystem::temp_directory_path() / "kinelo2-bench-ini.ini";
  std::ofstream out(path, std::ios::binary);
  for (int s = 0; s < 5000; ++s) {
    out << "[" << s << "]\r\n";
    for (int k = 0; k < 20; ++k) out << "key" << k << "=" << (s * 20 + k) << ",0.500000,color=ff8000\r\n";
  }
  return path;
}

void BM_IniLoad(benchmark::State& state) {
  const auto path = makeFile();
  for (auto _ : state) {
    // A new object per iteration, so each load starts empty; its destruction is timed too.
    System::IniFile ini;
    ini.loadFile(path.wstring());
    benchmark::DoNotOptimize(ini.sections().size());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_IniLoad)->Unit(benchmark::kMillisecond);

void BM_IniSave(benchmark::State& state) {
  const auto path = makeFile();
  System::IniFile ini;
  ini.loadFile(path.wstring());
  const auto out = std::filesystem::temp_directory_path() / "kinelo2-bench-ini-out.ini";
  // From the second iteration on, each save meets the output file of the one before.
  for (auto _ : state) ini.Save(out.wstring());
  std::filesystem::remove(path);
  std::filesystem::remove(out);
}
BENCHMARK(BM_IniSave)->Unit(benchmark::kMillisecond);

}  // namespace
