#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchAvi.h"
#include "bench/FilterBenchSupport.h"
#include "effect/BuiltinEffectTable.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effects/filters/FilterEffects.h"
#include "effects/objects/BasicOutput.h"
#include "effects/objects/ObjectEffects.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ImageService.h"
#include "plugin/InputMediaHooks.h"
#include "plugin/InputService.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"
#include "script/BuiltinScriptEffects.h"

// The table of every built-in video filter and every input object that draws, as the program
// registers them (the built-in effect table, filled by the same calls as at start-up, read back
// through the registry), at 1920 x 1080:
// - a filter runs on an opaque 1080p picture in the chain of a picture object drawn by the standard
//   drawing into a 1080p frame, 7.5 frames into a 99-frame object (inside the default fades);
// - an object is drawn by the standard drawing in whole frame renders of a one-object 1080p scene;
//   an object whose file item is empty gets the first of the files written here that its file
//   item's filter takes (a 1080p PNG, a 1080p YUY2 AVI, a cube OBJ, a second of 48 kHz WAV), and
//   is listed as not measured when none fits.
// Each is measured at its default items, and at values of its main size item from the item's
// largest value down in steps of a constant ratio (the sweep): the first number item whose label is
// the first of kSizeLabels that the effect has. After the runs the table prints the ms a frame at
// the defaults and at the largest value, and the worst ratio between the times of neighbouring
// sweep values (a smooth cost grows by at most the step ratio, about 1.34, between them; ratios of
// times below 1 ms are left out), then the median of the defaults and the rows above 33 ms.
// --table_sweep=N sets the number of sweep values (20; 1: the largest only, 0: defaults only); the
// usual --benchmark_filter picks rows ("<name>/defaults", "<name>/<item>=<value>").
namespace {

using FilterBench::kHeight;
using FilterBench::kWidth;

constexpr double kFrameBudgetMs = 33;
constexpr double kCliffRatio = 1.5;
// Neighbouring times where both are below this are fixed costs: their ratio means nothing.
constexpr double kRatioFloorMs = 1;
// The sweep's smallest value is the largest one divided by this.
constexpr double kSweepSpan = 256;

// The labels a main size item may have, the more telling first.
const wchar_t* const kSizeLabels[] = {L"範囲", L"サイズ", L"拡散", L"ぼかし", L"ずれ幅", L"境界補正", L"幅", L"横幅"};

const Effect::EffectItemNumber* mainSizeItem(const Effect::EffectBase& effect) {
  for (const wchar_t* label : kSizeLabels) {
    for (const Effect::EffectItem* item : effect.items) {
      const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
      if (number && number->label == label && number->maxValue > number->minValue) return number;
    }
  }
  return nullptr;
}

// The effect's own number item of the same label as the prototype's.
Effect::EffectItemNumber* itemOf(Effect::EffectBase& effect, const std::wstring& label) {
  for (Effect::EffectItem* item : effect.items) {
    if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item); number && number->label == label) return number;
  }
  return nullptr;
}

// The extensions a file dialog filter lists (pairs of NUL-terminated texts: a name, then patterns
// such as "*.png;*.jpg").
std::vector<std::wstring> filterExtensions(const wchar_t* filter) {
  std::vector<std::wstring> extensions;
  for (const wchar_t* p = filter; p && *p;) {
    const wchar_t* patterns = p + std::wcslen(p) + 1;
    if (!*patterns) break;
    std::wstring list = patterns;
    for (size_t start = 0; start < list.size();) {
      const size_t end = std::min(list.find(L';', start), list.size());
      const std::wstring pattern = list.substr(start, end - start);
      if (const size_t dot = pattern.rfind(L'.'); dot != std::wstring::npos) extensions.push_back(pattern.substr(dot));
      start = end + 1;
    }
    p = patterns + std::wcslen(patterns) + 1;
  }
  return extensions;
}

// Whether two ASCII texts are equal but for case.
bool sameText(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

// The effect's empty file item, or null.
Effect::EffectItemFile* emptyFileItem(const Effect::EffectBase& effect) {
  for (Effect::EffectItem* item : effect.items) {
    if (auto* file = dynamic_cast<Effect::EffectItemFile*>(item); file && file->path.empty()) return file;
  }
  return nullptr;
}

// The sweep values from the largest down, rounded to the item's steps, distinct, above its smallest.
std::vector<double> sweepValues(const Effect::EffectItemNumber& item, int count) {
  const double scale = item.scale;
  const double lowest = static_cast<double>(item.minValue) / scale;
  const double highest = static_cast<double>(item.maxValue) / scale;
  std::vector<double> values;
  if (count <= 0) return values;
  const double ratio = count > 1 ? std::pow(kSweepSpan, 1.0 / (count - 1)) : 1;
  double v = highest;
  for (int i = 0; i < count; ++i, v /= ratio) {
    const double rounded = std::round(v * scale) / scale;
    if (rounded <= lowest || rounded <= 0) break;
    if (values.empty() || rounded < values.back()) values.push_back(rounded);
  }
  return values;
}

struct Row {
  std::wstring name;
  bool object = false;
  bool notMeasured = false;
  std::wstring item;               // the main size item's label, or empty
  double defaults = -1;            // ms a frame, -1 where not run
  std::map<double, double> sweep;  // value -> ms a frame
};
std::vector<Row> g_rows;

// The registry and the services the effects reach, made once for the run.
struct Services {
  Services() {
    // Before the device, which hands the 2D service its image factory (the figures' masks).
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    GpuBench::d3d();
    resources = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
    Effect::provideObjectEffects();
    Effect::provideFilterEffects();
    Effect::provideScriptEffects();
    // The readers first: the media objects' file filters list their extensions.
    input = std::make_unique<System::Singleton<Plugin::InputService>>();
    (*input)->updateExtTypeList();
    Plugin::fillMediaFileHooks(Cache::MediaFileHooks::instance());
    effects = std::make_unique<System::Singleton<Effect::EffectService>>();
    Effect::ReferenceImageSource::install(&masks);
    caches = std::make_unique<System::Singleton<Cache::CacheService>>();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    files = {writePicture(folder / "kinelo2-bench-table-picture.png"),
             BenchAvi::makeAvi("kinelo2-bench-table-video.avi", kWidth, kHeight, 16, kYuy2, 10),
             writeCube(folder / "kinelo2-bench-table-cube.obj"), writeSound(folder / "kinelo2-bench-table-sound.wav")};
  }
  ~Services() {
    caches.reset();
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
    std::error_code ec;
    for (const std::filesystem::path& file : files) std::filesystem::remove(file, ec);
    Effect::ReferenceImageSource::install(nullptr);
  }
  // The first file whose extension the filter lists, or an empty path.
  std::filesystem::path fileFor(const wchar_t* filter) const {
    for (const std::wstring& extension : filterExtensions(filter)) {
      for (const std::filesystem::path& file : files) {
        if (sameText(System::toWide(file.extension().string()), extension)) return file;
      }
    }
    return {};
  }
  static constexpr uint32_t kYuy2 = 0x32595559;  // "YUY2"
  // A cube of edge 200 around the origin.
  static std::filesystem::path writeCube(const std::filesystem::path& path) {
    std::ofstream out(path);
    for (int i = 0; i < 8; ++i)
      out << "v " << (i & 1 ? 100 : -100) << ' ' << (i & 2 ? 100 : -100) << ' ' << (i & 4 ? 100 : -100) << "\n";
    for (const char* face : {"1 3 4 2", "5 6 8 7", "1 2 6 5", "3 7 8 4", "1 5 7 3", "2 4 8 6"})
      out << "f " << face << "\n";
    return path;
  }
  // A second of a 440 Hz tone, 48 kHz, 16-bit stereo.
  static std::filesystem::path writeSound(const std::filesystem::path& path) {
    constexpr uint32_t kRate = 48000;
    std::string samples;
    for (uint32_t i = 0; i < kRate; ++i) {
      const auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * i / kRate));
      const std::string sample = TestSupport::RiffBuilder::u16(static_cast<uint16_t>(v));
      samples += sample + sample;
    }
    TestSupport::RiffBuilder riff;
    riff.begin("RIFF", "WAVE");
    riff.chunk("fmt ", TestSupport::RiffBuilder::waveFormat(1, 2, kRate, 16));
    riff.chunk("data", samples);
    riff.end();
    std::ofstream(path, std::ios::binary).write(riff.bytes().data(), static_cast<std::streamsize>(riff.size()));
    return path;
  }
  // An opaque 1080p gradient as PNG.
  static std::filesystem::path writePicture(const std::filesystem::path& file) {
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    for (size_t i = 0; i < size_t{kWidth} * kHeight; ++i) {
      pixels[i * 4] = static_cast<uint8_t>(i % kWidth * 255 / kWidth);
      pixels[i * 4 + 1] = static_cast<uint8_t>(i / kWidth * 255 / kHeight);
      pixels[i * 4 + 2] = 128;
      pixels[i * 4 + 3] = 255;
    }
    Media::ImageService images;
    images.saveToFile(System::toWide(file.string()), pixels.data(), kWidth, kHeight, kWidth * 4,
                      Media::ImageService::PixelFormat::RGBA32, Media::ImageService::ContainerFormat::Png);
    return file;
  }
  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> resources;
  std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
  FilterBench::WhiteMasks masks;
  std::unique_ptr<System::Singleton<Plugin::InputService>> input;
  std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
  std::vector<std::filesystem::path> files;
};

Services& services() {
  static Services s;
  return s;
}

// A fresh instance with the main size item (when given) at the value.
std::shared_ptr<Effect::EffectBase> makeEffect(const std::wstring& name, const std::wstring& item, double value) {
  std::shared_ptr<Effect::EffectBase> effect = Effect::EffectService::get().getEffect(name);
  if (!item.empty()) itemOf(*effect, item)->setValue(value, 0);
  return effect;
}

double runFilter(benchmark::State& state, const std::shared_ptr<Effect::EffectBase>& filter) {
  FilterBench::FilterRun run;
  run.context.frame = 7;
  run.context.time = 7.5;
  Media::RenderBuffer frame;
  run.drawPartsInto(frame, filter);
  return run.run(state, *filter);
}

double runObject(benchmark::State& state, const std::shared_ptr<Effect::EffectBase>& input) {
  Media::Direct3DService& d3d = GpuBench::d3d();
  if (Effect::EffectItemFile* file = emptyFileItem(*input)) {
    file->path = System::toWide(services().fileFor(file->filter).string());
  }
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = kWidth;
  scene.height = kHeight;
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->end = 99;
  object->effects = {input, std::make_shared<Effect::VideoOutput>()};
  scene.ensureLayer(0);
  scene.layers[0]->objects.push_back(object);
  scene.layers[0]->orderDirty = scene.layers[0]->rangesDirty = true;
  scene.relayoutObjects();
  double ms = 0;
  {
    FilterBench::FrameRender frames(project, lock);
    // The first frame loads what the object shows.
    frames.render(7);
    const double cpu0 = GpuBench::processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frames.render(7);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    GpuBench::cpuPerFrame(state, cpu0);
    GpuBench::perFrame(state);
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    ms = std::chrono::duration<double, std::milli>(elapsed).count() / iterations;
  }
  (void)d3d.context->finish();
  project.clear();
  return ms;
}

double runRow(benchmark::State& state, const Row& row, double value) {
  const std::shared_ptr<Effect::EffectBase> effect = makeEffect(row.name, value < 0 ? L"" : row.item, value);
  return row.object ? runObject(state, effect) : runFilter(state, effect);
}

// One row per video filter and per input object of the registry, in its order.
void collectRows() {
  for (const Effect::EffectDefine* define : Effect::EffectService::get().getAllEffects()) {
    const Effect::EffectBase& prototype = *define->prototype();
    const bool video =
        prototype.media == Effect::EffectMedia::Video || prototype.media == Effect::EffectMedia::VideoAudio;
    const bool filter = prototype.kind == Effect::EffectKind::Filter;
    if (!video || (!filter && prototype.kind != Effect::EffectKind::Input)) continue;
    Row row;
    row.name = define->getName();
    row.object = !filter;
    const Effect::EffectItemFile* file = row.object ? emptyFileItem(prototype) : nullptr;
    row.notMeasured = file && services().fileFor(file->filter).empty();
    if (const Effect::EffectItemNumber* item = mainSizeItem(prototype)) row.item = item->label;
    g_rows.push_back(std::move(row));
  }
}

std::string narrow(const std::wstring& text) { return System::toNarrow(text); }

// The text padded with spaces to the columns of a terminal (wide characters take two).
std::string padded(const std::wstring& text, size_t columns) {
  size_t width = 0;
  for (const wchar_t c : text) width += c >= 0x1100 ? 2 : 1;
  return narrow(text) + std::string(columns > width ? columns - width : 0, ' ');
}

std::string valueText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void registerRows(int sweepCount) {
  for (size_t index = 0; index < g_rows.size(); ++index) {
    const Row& row = g_rows[index];
    if (row.notMeasured) continue;
    const auto add = [index](const std::string& name, double value) {
      benchmark::RegisterBenchmark(name.c_str(),
                                   [index, value](benchmark::State& state) {
                                     Row& r = g_rows[index];
                                     const double ms = runRow(state, r, value);
                                     if (value < 0) {
                                       r.defaults = ms;
                                     } else {
                                       r.sweep[value] = ms;
                                     }
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.2);
    };
    add(narrow(row.name) + "/defaults", -1);
    if (row.item.empty()) continue;
    const std::shared_ptr<Effect::EffectBase> effect = Effect::EffectService::get().getEffect(row.name);
    for (const double value : sweepValues(*itemOf(*effect, row.item), sweepCount)) {
      add(narrow(row.name) + "/" + narrow(row.item) + "=" + valueText(value), value);
    }
  }
}

// The worst ratio of neighbouring sweep times and the lower of its two values, or a ratio of 0.
std::pair<double, double> worstNeighbours(const std::map<double, double>& sweep) {
  std::pair<double, double> worst{0, 0};
  for (auto it = sweep.begin(); it != sweep.end() && std::next(it) != sweep.end(); ++it) {
    const double a = it->second, b = std::next(it)->second;
    if (std::max(a, b) < kRatioFloorMs || std::min(a, b) <= 0) continue;
    const double ratio = std::max(a, b) / std::min(a, b);
    if (ratio > worst.first) worst = {ratio, it->first};
  }
  return worst;
}

void printTable() {
  std::printf("\n%-34s %-10s %12s %20s %24s\n", "effect", "size item", "ms defaults", "ms at largest",
              "worst neighbours");
  std::vector<double> defaults;
  std::vector<std::string> over, cliffs;
  for (const Row& row : g_rows) {
    const std::wstring label = row.name + (row.object ? L" (object)" : L"");
    const std::string name = narrow(label);
    if (row.notMeasured) {
      std::printf("%s not measured: none of the files fits its file item\n", padded(label, 34).c_str());
      continue;
    }
    if (row.defaults < 0 && row.sweep.empty()) continue;
    std::string largest = "-", neighbours = "-";
    if (!row.sweep.empty()) {
      const auto& [value, ms] = *row.sweep.rbegin();
      largest = valueText(std::round(ms * 100) / 100) + " (" + valueText(value) + ")";
      if (ms > kFrameBudgetMs)
        over.push_back(name + " " + narrow(row.item) + "=" + valueText(value) + ": " + valueText(ms));
      const auto [ratio, at] = worstNeighbours(row.sweep);
      if (ratio > 0) {
        const double next = std::next(row.sweep.find(at))->first;
        neighbours = valueText(std::round(ratio * 100) / 100) + " (" + valueText(at) + "-" + valueText(next) + ")";
        if (ratio > kCliffRatio) cliffs.push_back(name + " " + narrow(row.item) + " " + neighbours);
      }
    }
    std::string atDefaults = "-";
    if (row.defaults >= 0) {
      defaults.push_back(row.defaults);
      atDefaults = valueText(std::round(row.defaults * 100) / 100);
      if (row.defaults > kFrameBudgetMs) over.push_back(name + " defaults: " + valueText(row.defaults));
    }
    std::printf("%s %s %12s %20s %24s\n", padded(label, 34).c_str(), padded(row.item, 10).c_str(), atDefaults.c_str(),
                largest.c_str(), neighbours.c_str());
  }
  std::sort(defaults.begin(), defaults.end());
  if (!defaults.empty()) {
    const size_t n = defaults.size();
    const double median = n % 2 ? defaults[n / 2] : (defaults[n / 2 - 1] + defaults[n / 2]) / 2;
    std::printf("\nmedian at defaults: %.2f ms over %zu rows (target below 8 ms)\n", median, n);
  }
  std::printf("above %.0f ms: %zu\n", kFrameBudgetMs, over.size());
  for (const std::string& line : over) std::printf("  %s\n", line.c_str());
  std::printf("cliffs above %.1fx between neighbouring sweep values: %zu\n", kCliffRatio, cliffs.size());
  for (const std::string& line : cliffs) std::printf("  %s\n", line.c_str());
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
  int sweepCount = 20;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    constexpr const char* kSweep = "--table_sweep=";
    if (std::strncmp(argv[i], kSweep, std::strlen(kSweep)) == 0) {
      sweepCount = std::atoi(argv[i] + std::strlen(kSweep));
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  services();
  collectRows();
  registerRows(sweepCount);
  benchmark::RunSpecifiedBenchmarks();
  printTable();
  benchmark::Shutdown();
  return 0;
}
