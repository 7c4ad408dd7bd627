#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "effects/filters/BasicTransform.h"
#include "effects/filters/BokashiFilter.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ImageLoad.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/ImageService.h"
#include "plugin/InputMediaHooks.h"
#include "plugin/InputService.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderVideoWorker.h"
#include "render/cache/MediaFileHooks.h"

extern char** environ;

// A 1920 x 1080 scene of five full-frame layers of one picture, each at its standard drawing's
// "透明度" 50, the top one blurred by "ぼかし" at range 5 (and the same scene without the blur),
// rendered by one-off frame requests through the render worker: the median time a frame, with the
// GPU finished and nothing read back. Each layer is a "画像ファイル" object showing one PNG written
// here once, read through the file readers and the caches as a project's would be (the first
// frame, which loads it, is not timed). With ffmpeg on the PATH the same scene (five raw RGBA
// layers at alpha 128, the top one blurred by gblur sigma 3, overlaid in order) runs through ffmpeg
// for comparison, on as many threads as lavapipe when LP_NUM_THREADS is set.
namespace {

constexpr int kLayers = 5;
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kFfmpegFrames = 120;

// A folder of this run's own for the files it writes, removed at exit: runs of the benchmark at the
// same time would otherwise rewrite each other's inputs while they are being read.
struct ScratchFolder {
  ScratchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "kinelo-scene-bench-XXXXXX").string();
    path = mkdtemp(name.data()) ? std::filesystem::path(name) : std::filesystem::temp_directory_path();
    owned = path != std::filesystem::temp_directory_path();
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (owned) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
  bool owned = false;
};

const std::filesystem::path& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

// An opaque gradient, written as PNG; its path.
std::wstring writePng(const std::filesystem::path& folder) {
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &pixels[(size_t{y} * kWidth + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / kWidth);
      p[1] = static_cast<uint8_t>(y * 255 / kHeight);
      p[2] = static_cast<uint8_t>((x + y) & 255);
      p[3] = 255;
    }
  }
  const std::wstring path = System::toWide((folder / "layer.png").string());
  Media::ImageService images;
  images.saveToFile(path, pixels.data(), kWidth, kHeight, kWidth * 4, Media::ImageService::PixelFormat::RGBA32,
                    Media::ImageService::ContainerFormat::Png);
  return path;
}

// The time a frame of the blurred scene, one per repetition, for the comparison with ffmpeg.
std::vector<double> g_programMs;

// The time a frame took on average; the counter "cpu ms" is the process's CPU time a frame.
// With alphaFilter the layers take their "透明度" from the filter of that name in place of the
// standard drawing's own item (the same picture; such an object is not drawn in a run of layers).
double renderScene(benchmark::State& state, bool blurTop, bool alphaFilter = false) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  const std::filesystem::path& folder = scratchFolder();
  const std::wstring picture = writePng(folder);
  // The program's own file readers behind the caches, as at start-up.
  System::Singleton<Plugin::InputService> input;
  input->updateExtTypeList();
  Plugin::fillMediaFileHooks(Cache::MediaFileHooks::instance());
  auto caches = std::make_unique<System::Singleton<Cache::CacheService>>();
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  auto blur = std::make_shared<Effect::BokashiFilter>();
  blur->createResource();
  blur->range.setValue(5, 0);
  for (int i = 0; i < kLayers; ++i) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->end = 99;
    object->layer = i;
    auto image = std::make_shared<Effect::ImageLoad>();
    image->file.path = picture;
    auto output = std::make_shared<Effect::VideoOutput>();
    object->effects = {image, output};
    if (alphaFilter) {
      auto alpha = std::make_shared<Effect::BasicAlpha>();
      alpha->transparency.setValue(50, 0);
      object->effects.push_back(alpha);
    } else {
      output->transparency.setValue(50, 0);
    }
    if (blurTop && i == kLayers - 1) object->effects.push_back(blur);
    scene.ensureLayer(i);
    Edit::LayerEntry& entry = *scene.layers[i];
    entry.objects.push_back(object);
    entry.orderDirty = true;
    entry.rangesDirty = true;
  }
  scene.relayoutObjects();
  double ms = 0;
  {
    Render::RenderVideoWorker worker(Render::RenderVideoWorker::Model{&project, &lock});
    const auto render = [&] {
      worker.requestRenderingFrame(
          Render::RenderTaskType::OneOff, 0, 0,
          [&d3d](int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { (void)d3d.context->finish(); });
      worker.renderThread().waitTasks();
      worker.objectThread().waitTasks();
    };
    render();
    const double cpu0 = GpuBench::processCpuMs();
    const Platform::Gpu::ContextStatistics before = d3d.context->statistics();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) render();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::gpuWorkPerFrame(state, before, d3d.context->statistics());
    if (state.iterations() > 0) {
      ms = std::chrono::duration<double, std::milli>(elapsed).count() / static_cast<double>(state.iterations());
    }
  }
  project.clear();
  // The caches' loader threads read the hooks until the caches stop.
  caches.reset();
  Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
  std::filesystem::remove(folder / "layer.png");
  GpuBench::perFrame(state);
  return ms;
}

void BM_SceneFiveLayersBlurredTop(benchmark::State& state) { g_programMs.push_back(renderScene(state, true)); }
BENCHMARK(BM_SceneFiveLayersBlurredTop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SceneFiveLayers(benchmark::State& state) { renderScene(state, false); }
BENCHMARK(BM_SceneFiveLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SceneFiveLayersAlphaByFilter(benchmark::State& state) { renderScene(state, false, true); }
BENCHMARK(BM_SceneFiveLayersAlphaByFilter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Runs a program found on the PATH with the arguments, reading nothing and writing its output
// nowhere; its exit status, or -1 when it did not run.
int runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void BM_FfmpegSameScene(benchmark::State& state) {
  if (runProgram({"ffmpeg", "-hide_banner", "-loglevel", "quiet", "-version"}) != 0) {
    state.SkipWithError("ffmpeg is not on the PATH: no comparison");
    return;
  }
  const std::filesystem::path& folder = scratchFolder();
  // Without -nostdin ffmpeg takes whatever its input holds as keys: a stray "d" or "h" turns on
  // packet dumps that slow it many times over.
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  // lavapipe's thread count (LP_NUM_THREADS) is given to ffmpeg's filters and codecs alike.
  if (const char* threads = std::getenv("LP_NUM_THREADS"); threads && *threads) {
    for (const char* option : {"-filter_complex_threads", "-filter_threads", "-threads"}) {
      args.emplace_back(option);
      args.emplace_back(threads);
    }
  }
  std::vector<std::filesystem::path> layers;
  for (int i = 0; i < kLayers; ++i) {
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    for (size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = static_cast<uint8_t>(p / 4 % kWidth * 255 / kWidth);
      pixels[p + 1] = static_cast<uint8_t>(p / 4 / kWidth * 255 / kHeight);
      pixels[p + 2] = static_cast<uint8_t>(40 * i);
      pixels[p + 3] = 128;
    }
    layers.push_back(folder / ("kinelo-bench-layer" + std::to_string(i) + ".rgba"));
    std::ofstream(layers.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    for (const char* a :
         {"-f", "rawvideo", "-pix_fmt", "rgba", "-s", "1920x1080", "-r", "30", "-stream_loop", "-1", "-i"}) {
      args.emplace_back(a);
    }
    args.push_back(layers.back().string());
  }
  for (const char* a : {"-filter_complex",
                        "[4]gblur=sigma=3[t];[0][1]overlay=format=rgb[a];[a][2]overlay=format=rgb[b];"
                        "[b][3]overlay=format=rgb[c];[c][t]overlay=format=rgb",
                        "-frames:v", "120", "-f", "null", "-"}) {
    args.emplace_back(a);
  }
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (runProgram(args) != 0) {
      state.SkipWithError("ffmpeg failed");
      break;
    }
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFfmpegFrames;
  }
  for (const std::filesystem::path& layer : layers) std::filesystem::remove(layer);
  state.counters["ffmpeg ms/frame"] = ms;
  std::sort(g_programMs.begin(), g_programMs.end());
  const double program = g_programMs.empty() ? 0 : g_programMs[g_programMs.size() / 2];
  state.counters["program ms/frame"] = program;
  if (ms > 0) state.counters["program/ffmpeg"] = program / ms;
}
BENCHMARK(BM_FfmpegSameScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
