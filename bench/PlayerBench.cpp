// Real-time playback of a 1920 x 1080 scene at 30 fps, three full-frame layers drawn by the
// standard drawing (two generated videos that change every frame and a still image, all partly
// transparent) and a tone, for 10 s through the dummy audio driver. The argument: 1 composes the
// runs of full-frame layers in one pass, 0 draws each layer on its own (the same run's reference).
// The counters: "dropped" frames (target 0 on this machine class), "underruns", "first frame ms" from
// play to the first shown frame, and, after the first second, at each shown frame: "av offset ms",
// the largest gap between the shown frame's own time and the position of the sound heard as it is
// shown, "av mean ms" the mean of its size; "late ms", the mean of how far the sound heard had
// passed the shown frame's time (a frame rendered late is shown late); "clock gap ms", the largest
// gap between the playback clock and the sound heard; as the reference, "device drift ms", how far
// a clock running with the steady time alone would have moved from the sound over the same frames.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "bench/GpuBenchServices.h"
#include "bench/PictureInput.h"
#include "effect/EffectBase.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/EventService.h"
#include "graphics/AudioBuffer.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ImageBuffer.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"
#include "graphics/XAudio2Service.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderObject.h"
#include "render/RenderService.h"

namespace {

using Render::RenderTaskType;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int32_t kFrames = 300;

// A generated video: a picture of the frame's colour, made anew for every frame.
class GeneratedVideo : public Effect::EffectBase {
 public:
  explicit GeneratedVideo(float phase)
      : EffectBase(L"generated", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video),
        phase(phase) {
    ownPictureOnly = true;
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext& context) override {
    auto image = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
    const float t = static_cast<float>(context.frame % 30) / 30.0f;
    const float color[4] = {t * 0.5f, phase * 0.5f, (1 - t) * 0.5f, 0.5f};
    image->clear(color);
    return image;
  }
  float phase;
};

// A still image, uploaded once and drawn every frame.
class StillImage : public Effect::EffectBase {
 public:
  StillImage()
      : EffectBase(L"still", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {
    ownPictureOnly = true;
  }
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override {
    if (!image) {
      image = std::make_shared<Media::ResourceBuffer>(kWidth, kHeight);
      const float color[4] = {0.2f, 0.1f, 0.05f, 0.25f};
      image->clear(color);
    }
    return image;
  }
  std::shared_ptr<Media::ResourceBuffer> image;
};

// A 440 Hz tone.
class Tone : public Effect::EffectBase {
 public:
  Tone() : EffectBase(L"tone", Effect::EffectKind::Input, Effect::EffectMedia::Audio, Effect::EffectMenuClass::Audio) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  std::shared_ptr<Media::AudioBuffer> inputAudio(Effect::EffectContext& context) override {
    const Render::RenderObjectAudio& audio = context.audio();
    auto sound = std::make_shared<Media::AudioBuffer>();
    sound->resize(static_cast<uint32_t>(audio.sampleCount), 2);
    for (int32_t i = 0; i < audio.sampleCount; ++i) {
      const float v = 0.25f * std::sin(static_cast<float>(audio.firstSample + i) * 2 * 3.14159265f * 440 / 48000);
      sound->getChannel(0)[i] = v;
      sound->getChannel(1)[i] = v;
    }
    return sound;
  }
};

class ToneOutput : public Effect::EffectBase {
 public:
  ToneOutput()
      : EffectBase(L"tone out", Effect::EffectKind::Output, Effect::EffectMedia::Audio,
                   Effect::EffectMenuClass::Audio) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  void outputAudio(Effect::EffectContext&, Media::AudioBuffer& mix,
                   const std::shared_ptr<Media::AudioBuffer>& sound) override {
    mix.addScaled(*sound, 1, 1);
  }
};

void addObject(Edit::Scene& scene, int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->start = 0;
  object->end = kFrames - 1;
  object->layer = layer;
  object->effects = std::move(effects);
  scene.ensureLayer(layer);
  Edit::LayerEntry& entry = *scene.layers[layer];
  entry.objects.push_back(object);
  entry.orderDirty = true;
  entry.rangesDirty = true;
  scene.relayoutObjects();
}

// The player's scene in the edited scene of the edit service.
void makeScene(Edit::Scene& scene) {
  scene.width = static_cast<int32_t>(kWidth);
  scene.height = static_cast<int32_t>(kHeight);
  scene.videoRate = 30;
  scene.videoScale = 1;
  scene.audioRate = 48000;
  addObject(scene, 0, {std::make_shared<StillImage>(), std::make_shared<Effect::VideoOutput>()});
  addObject(scene, 1, {std::make_shared<GeneratedVideo>(0.25f), std::make_shared<Effect::VideoOutput>()});
  addObject(scene, 2, {std::make_shared<GeneratedVideo>(0.75f), std::make_shared<Effect::VideoOutput>()});
  addObject(scene, 3, {std::make_shared<Tone>(), std::make_shared<ToneOutput>()});
}

// The scene's frames one after another as fast as they come, each read back as the player reads
// it: wall ms a frame and "cpu ms" a frame (the process, so lavapipe's threads too).
void BM_PlayerSceneFrame(benchmark::State& state) {
  GpuBench::d3d();
  std::optional<System::Singleton<Event::EventService>> events(std::in_place);
  std::optional<System::Singleton<Edit::EditService>> edit(std::in_place);
  std::optional<System::Singleton<Render::RenderService>> render(std::in_place);
  Edit::Scene& scene = *edit.value()->currentScene;
  makeScene(scene);
  Render::RenderVideoWorker& worker = render.value()->videoWorker;
  worker.composeLayerRuns = state.range(0) != 0;
  Media::ImageBuffer image;
  const auto frame = [&](int32_t n) {
    worker.requestRenderingFrame(
        RenderTaskType::OneOff, scene.id, n % kFrames,
        [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) { Render::readShownPicture(buffer, image); });
    worker.renderThread().waitTasks();
    worker.objectThread().waitTasks();
  };
  frame(0);
  int32_t n = 1;
  const double cpu = GpuBench::processCpuMs();
  for (auto _ : state) frame(n++);
  GpuBench::cpuPerFrame(state, cpu);
  render.reset();
  edit.reset();
  events.reset();
}
BENCHMARK(BM_PlayerSceneFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayScene1080p(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  GpuBench::d3d();
  std::optional<System::Singleton<Event::EventService>> events(std::in_place);
  std::optional<System::Singleton<Media::XAudio2Service>> audio(std::in_place);
  std::optional<System::Singleton<Edit::EditService>> edit(std::in_place);
  std::optional<System::Singleton<Render::RenderService>> render(std::in_place);
  Render::MoviePlayer& player = render.value()->player;
  Edit::Scene& scene = *edit.value()->currentScene;
  makeScene(scene);
  render.value()->videoWorker.composeLayerRuns = state.range(0) != 0;

  Platform::WaitHandle handle = -1;
  std::function<void()> tick;
  player.hooks.registerWaitHandle = [&](Platform::WaitHandle h, std::function<void()> callback) {
    handle = h;
    tick = std::move(callback);
  };
  player.hooks.unregisterWaitHandle = [&](Platform::WaitHandle) { tick = nullptr; };
  int shown = 0;
  double firstFrameMs = -1;
  std::vector<double> offsets;  // the sound heard minus the shown frame's time
  offsets.reserve(kFrames);
  double clockGap = 0;
  double firstHeard = 0;
  double lastHeard = 0;
  std::chrono::steady_clock::time_point firstAt;
  std::chrono::steady_clock::time_point lastAt;
  std::chrono::steady_clock::time_point started;
  Event::EventService& service = *events.value().operator->();
  service.videoRenderedListeners.add(nullptr, [&](RenderTaskType, int32_t frame) {
    if (shown++ == 0) {
      firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    if (frame <= 30) return;
    const double heard = player.audioPosition();
    lastAt = std::chrono::steady_clock::now();
    lastHeard = heard;
    if (offsets.empty()) {
      firstAt = lastAt;
      firstHeard = heard;
    }
    offsets.push_back(heard - static_cast<double>(frame) / 30);
    clockGap = std::max(clockGap, std::fabs(player.clock() - heard));
  });

  for (auto _ : state) {
    shown = 0;
    offsets.clear();
    clockGap = 0;
    scene.cursorFrame = 0;
    started = std::chrono::steady_clock::now();
    player.play(RenderTaskType::EditPlayback, false);
    while (player.isPlaying() && tick) {
      pollfd p{handle, POLLIN, 0};
      if (::poll(&p, 1, 50) == 1) {
        std::function<void()> callback = tick;
        callback();
      }
    }
    const Render::MoviePlayer::Statistics s = player.statistics();
    state.counters["dropped"] = s.droppedFrames;
    state.counters["underruns"] = s.underruns;
    state.counters["shown"] = shown;
    state.counters["first frame ms"] = firstFrameMs;
    double worst = 0;
    double sum = 0;
    double late = 0;
    for (const double o : offsets) {
      worst = std::max(worst, std::fabs(o));
      sum += std::fabs(o);
      late += o;
    }
    const double count = std::max<double>(1, static_cast<double>(offsets.size()));
    state.counters["av offset ms"] = worst * 1000;
    state.counters["av mean ms"] = sum / count * 1000;
    state.counters["late ms"] = late / count * 1000;
    state.counters["clock gap ms"] = clockGap * 1000;
    state.counters["device drift ms"] =
        (std::chrono::duration<double>(lastAt - firstAt).count() - (lastHeard - firstHeard)) * 1000;
  }
  render.reset();
  edit.reset();
  audio.reset();
  events.reset();
}
BENCHMARK(BM_PlayScene1080p)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
