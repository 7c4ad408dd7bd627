// The AVI writer's per-frame path: 1080p frames already rendered (BGRX in memory) turned into
// bottom-up DIB rows and written with their sound blocks to a file under the temporary folder
// (items: frames). Each iteration writes one 30-frame file.
// The whole file output: 300 frames of a 1080p scene of three picture layers rendered on the GPU,
// read back through the output's read-ahead cache and written to an RGB24 AVI with 48 kHz sound
// (counter frames/s); the argument is the read-ahead count.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "effect/EffectBase.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"
#include "graphics/ShaderStateList.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderService.h"

namespace {

void writeAvi(benchmark::State& state, const wchar_t* videoType, int32_t format) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench-output.avi";
  auto frame = Media::ImageBuffer::create(format, 1920, 1080, 0);
  for (uint32_t i = 0; i < frame->pixels.size(); ++i) frame->data()[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  const int32_t frames = 30;
  for (auto _ : state) {
    Plugin::OutputFrameSource source;
    source.width = 1920;
    source.height = 1080;
    source.rate = 30;
    source.scale = 1;
    source.frameCount = frames;
    source.sampleRate = 48000;
    source.audio = true;
    source.getVideoFrame = [&](int32_t, int32_t) { return frame; };
    source.getAudioBlock = [](int32_t, uint32_t, std::vector<uint8_t>& bytes) {
      bytes.assign(1600 * 4, 0);
      return true;
    };
    Plugin::AviFileSaveFile writer(path.wstring(), videoType, L"PCM16bit", std::move(source));
    benchmark::DoNotOptimize(writer.save());
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * frames);
}

void BM_AviWriteRgb24(benchmark::State& state) { writeAvi(state, L"RGB24bit", 88); }
void BM_AviWriteYuy2(benchmark::State& state) { writeAvi(state, L"YUY2", 107); }

// A picture of one colour made on the GPU for every frame, as an image object's cached copy is
// drawn; the scene's layers stand in for image objects.
class PictureInput : public Effect::EffectBase {
 public:
  PictureInput(uint32_t width, uint32_t height, float shade)
      : EffectBase(L"picture", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video),
        width(width),
        height(height),
        shade(shade) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override {
    auto image = std::make_shared<Media::ResourceBuffer>(width, height);
    const float color[4] = {shade, 0.5f * shade, 1 - shade, 1};
    image->clear(color);
    return image;
  }
  uint32_t width;
  uint32_t height;
  float shade;
};

// Blends the picture over the frame's top left.
class OverOutput : public Effect::EffectBase {
 public:
  OverOutput()
      : EffectBase(L"over", Effect::EffectKind::Output, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  void outputVideo(Effect::EffectContext&, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override {
    const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
    builtins.shaders->copy.drawRenderFromResource(frame, *picture, nullptr, (*builtins.blends)[0].createResource());
  }
};

class AviOutput final : public Plugin::OutputFile {
 public:
  using OutputFile::OutputFile;
  bool save() override {
    Plugin::AviFileSaveFile file(fileName, L"RGB24bit", L"PCM16bit",
                                 makeFrameSource({.straightAlpha = true, .standIns = true}));
    return file.save();
  }
};

void BM_RenderAndWriteAvi(benchmark::State& state) {
  GpuBench::d3d();
  Edit::Project project;
  Edit::ModelLock lock;
  Edit::Scene& scene = *project.findOrCreateScene(0);
  scene.width = 1920;
  scene.height = 1080;
  scene.background = {0, 0, 0, 1};
  scene.audioRate = 48000;
  const uint32_t sizes[3][2] = {{1920, 1080}, {1280, 720}, {640, 360}};
  for (int32_t layer = 0; layer < 3; ++layer) {
    auto object = std::make_shared<Edit::Object>(nullptr);
    object->start = 0;
    object->end = 299;
    object->layer = layer;
    object->effects = {
        std::make_shared<PictureInput>(sizes[layer][0], sizes[layer][1], 0.3f * static_cast<float>(layer)),
        std::make_shared<OverOutput>()};
    scene.ensureLayer(layer);
    scene.layers[layer]->objects.push_back(object);
    scene.layers[layer]->orderDirty = scene.layers[layer]->rangesDirty = true;
  }
  scene.relayoutObjects();
  scene.lastFrame = 299;
  std::optional<System::Singleton<Render::RenderService>> render;
  render.emplace(Render::RenderVideoWorker::Model{&project, &lock});
  Plugin::OutputVideoCache video(0, 0);
  Plugin::OutputAudioCache audio(0, 0);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench-render-output.avi";
  int64_t frames = 0;
  for (auto _ : state) {
    AviOutput output(path.wstring(), Plugin::OutputPlugin::Video | Plugin::OutputPlugin::Audio, scene, {video, audio});
    output.setVideoReadAhead(static_cast<int32_t>(state.range(0)));
    output.setAudioReadAhead(static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(output.save());
    frames += output.frameCount;
  }
  std::filesystem::remove(path);
  render.reset();
  project.clear();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_AviWriteRgb24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviWriteYuy2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAndWriteAvi)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
