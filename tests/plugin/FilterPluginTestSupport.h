#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "effect/EffectItemSelect.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/FilterPlugin.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/sdk/kinelo2_plugin.h"

// What the filter plug-in of the tests records (plugins/filter_plugin.c).
namespace FilterTest {

struct TestState {
  SCENE_INFO scene;
  OBJECT_INFO videoObject;
  OBJECT_INFO audioObject;
  OBJECT_INFO afterSize;
  double track;
  bool check;
  uint32_t color;
  int32_t mode;
  char16_t text[64];
  char16_t string[64];
  char16_t file[256];
  uint8_t data[1025];
  int32_t videoCalls;
  int32_t audioCalls;
  bool framebufferGiven;
  bool imageGiven;
  uint8_t pixels[4 * 64 * 64];
  float left[8192];
  float right[8192];
  std::atomic<int> inside;
  std::atomic<int> mostInside;
  int32_t setWidth;
  int32_t setHeight;
};

// An installed plug-in held open by the test, so that its records can be read (the host's handle
// and this one are the same module).
class Pinned {
 public:
  explicit Pinned(const std::filesystem::path& path) {
    std::string reason;
    handle_ = Platform::DynamicLibrary::open(path.string(), reason);
    EXPECT_NE(handle_, nullptr) << reason;
  }
  ~Pinned() {
    std::string reason;
    if (handle_) Platform::DynamicLibrary::close(handle_, reason);
  }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  TestState& state() const {
    std::string reason;
    auto get = reinterpret_cast<TestState* (*)()>(Platform::DynamicLibrary::symbol(handle_, "GetTestState", reason));
    return *get();
  }

 private:
  void* handle_ = nullptr;
};

// A test plug-in opened by the test and registered from its table (the module stays the test's).
struct LoadedPlugin {
  explicit LoadedPlugin(const std::string& name)
      : pin(std::filesystem::path(KINELO_TEST_PLUGIN_DIR) / (name + ".knf2")) {
    std::string reason;
    void* handle = Platform::DynamicLibrary::open(
        (std::filesystem::path(KINELO_TEST_PLUGIN_DIR) / (name + ".knf2")).string(), reason);
    EXPECT_NE(handle, nullptr) << reason;
    module = handle;
    auto get = reinterpret_cast<GetFilterPluginTableFunction>(
        Platform::DynamicLibrary::symbol(handle, "GetFilterPluginTable", reason));
    plugin = std::make_shared<Plugin::FilterPlugin>(get());
  }
  ~LoadedPlugin() {
    plugin.reset();
    std::string reason;
    Platform::DynamicLibrary::close(module, reason);
  }
  std::shared_ptr<Plugin::FilterPluginEffect> makeEffect() const {
    return std::make_shared<Plugin::FilterPluginEffect>(plugin);
  }
  TestState& state() const { return pin.state(); }

  Pinned pin;
  void* module = nullptr;
  std::shared_ptr<Plugin::FilterPlugin> plugin;
};

// The plug-in's "Mode" list (plugins/filter_plugin.c) of one effect.
inline void setMode(Effect::EffectBase& effect, int32_t mode) {
  for (auto* item : effect.items) {
    if (item->label == L"Mode") item->to<Effect::EffectItemSelect>().value = mode;
  }
}

}  // namespace FilterTest
