#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "foundation/Singleton.h"
#include "plugin/InputMediaHooks.h"
#include "plugin/InputService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "render/CacheService.h"
#include "render/cache/MediaFileHooks.h"
#include "tests/support/RiffBuilder.h"

// Real media files for the media object tests and the services that read them: the input service
// with its built-in readers and the caches, joined by the same slots the program fills.
namespace MediaFixture {

// Sample i of a channel of the test sound: a ramp per channel, the right one falling.
inline int16_t ramp(int64_t i, int channel) {
  const int64_t step = i % 65536;
  return static_cast<int16_t>(channel == 0 ? step - 32768 : 32767 - step);
}
inline float rampFloat(int64_t i, int channel) { return static_cast<float>(ramp(i, channel)) / 32768.0f; }

// A 16-bit PCM WAV of the ramps; with brokenFormat the "fmt " chunk is cut to six bytes.
inline std::string wavBytes(uint32_t rate, uint16_t channels, int64_t samples, bool brokenFormat = false) {
  using TestSupport::RiffBuilder;
  RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  const std::string format = RiffBuilder::waveFormat(1, channels, rate, 16);
  riff.chunk("fmt ", brokenFormat ? format.substr(0, 6) : format.substr(0, 16));
  std::string data;
  data.reserve(static_cast<size_t>(samples) * channels * 2);
  for (int64_t i = 0; i < samples; ++i) {
    for (int c = 0; c < channels; ++c) data += RiffBuilder::u16(static_cast<uint16_t>(ramp(i, c)));
  }
  riff.chunk("data", data);
  riff.end();
  return riff.bytes();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The input service and the caches, reachable through the media slots while it exists.
struct Services {
  Services() {
    input->updateExtTypeList();
    Plugin::fillMediaFileHooks(Cache::MediaFileHooks::instance());
    caches = std::make_unique<System::Singleton<Cache::CacheService>>();
  }
  // The caches' loader threads read the slots until the caches stop.
  ~Services() {
    caches.reset();
    Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{};
  }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  System::Singleton<Plugin::InputService> input;
  std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
};

}  // namespace MediaFixture

namespace MediaFixture {

// An object placed on the scene's layer with the chain, the layer laid out again.
inline std::shared_ptr<Edit::Object> placeObject(Edit::Scene& scene, int32_t layer,
                                                 std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                                 int32_t start, int32_t end) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->start = start;
  object->end = end;
  object->layer = layer;
  object->effects = std::move(effects);
  scene.ensureLayer(layer);
  Edit::LayerEntry& entry = *scene.layers[layer];
  entry.objects.push_back(object);
  entry.orderDirty = true;
  entry.rangesDirty = true;
  scene.relayoutObjects();
  return object;
}

// Sends the event to the object's first effect inside an update scope, as the commands do; the
// handler's answer.
inline bool sendItemEvent(const std::shared_ptr<Edit::Scene>& scene, const std::shared_ptr<Edit::Object>& object,
                          Effect::EffectItemEvent event) {
  Edit::UpdateSection scope(scene, nullptr);
  event.scope = &scope;
  event.object = object;
  event.effect = object->effects.front();
  return event.effect->onItemEvent(event);
}

// An AVI made by the ffmpeg command from raw frames of inputFormat ("bgr24", "yuyv422"), encoded
// with the codec arguments ("-c:v rawvideo -pix_fmt bgr24", "-c:v ffv1 -pix_fmt bgr0"); false when
// ffmpeg fails.
inline bool makeAvi(const std::filesystem::path& path, const std::string& frames, const char* inputFormat,
                    int32_t width, int32_t height, const std::string& rate, const std::string& codec) {
  const std::filesystem::path raw = path.string() + ".raw";
  writeFile(raw, frames);
  const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(inputFormat) + " -s " +
                              std::to_string(width) + "x" + std::to_string(height) + " -r " + rate + " -i '" +
                              raw.string() + "' " + codec + " '" + path.string() + "' >/dev/null 2>&1";
  const bool made = std::system(command.c_str()) == 0;
  std::filesystem::remove(raw);
  return made;
}

}  // namespace MediaFixture
