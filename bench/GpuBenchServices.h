#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/Direct3DService.h"

// The services of the GPU benchmarks, made once for the whole run in a private data folder.
namespace GpuBench {

struct Services {
  Services() {
    std::string folder = (std::filesystem::temp_directory_path() / "kinelo2-bench-XXXXXX").string();
    if (mkdtemp(folder.data())) root = folder;
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    std::filesystem::create_directories(root / "kinelo2");
    std::ofstream(root / "kinelo2" / "system.conf") << "[Config]\nShadowBufferSize=1024\n";
    settings = std::make_unique<System::Singleton<Setting::SettingService>>();
    service = std::make_unique<System::Singleton<Media::Direct3DService>>();
    builtins = std::make_unique<Media::BuiltinShaderSet>();
  }
  ~Services() {
    builtins.reset();
    service.reset();
    settings.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
  std::unique_ptr<System::Singleton<Media::Direct3DService>> service;
  std::unique_ptr<Media::BuiltinShaderSet> builtins;
};

inline Media::Direct3DService& d3d() {
  static Services services;
  return Media::Direct3DService::Get();
}

// The process's CPU time in ms: on lavapipe mostly the GPU's work, which other load on the machine
// disturbs less than the wall time.
inline double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The process's CPU time a frame since startMs, as the counter "cpu ms".
inline void cpuPerFrame(benchmark::State& state, double startMs) {
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["cpu ms"] = (processCpuMs() - startMs) / frames;
}

// The draws, dispatches, render passes, barriers and submissions a frame recorded, from the
// context's statistics before and after the timed loop.
inline void gpuWorkPerFrame(benchmark::State& state, const Platform::Gpu::ContextStatistics& before,
                            const Platform::Gpu::ContextStatistics& after) {
  if (state.iterations() == 0) return;
  const double frames = static_cast<double>(state.iterations());
  const auto per = [frames](uint64_t a, uint64_t b) { return static_cast<double>(b - a) / frames; };
  state.counters["draws"] = per(before.draws, after.draws);
  state.counters["dispatches"] = per(before.dispatches, after.dispatches);
  state.counters["passes"] = per(before.renderPasses, after.renderPasses);
  state.counters["barriers"] = per(before.barriers, after.barriers);
  state.counters["submits"] = per(before.submissions, after.submissions);
}

inline void perFrame(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace GpuBench
