#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/EventService.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPlugin.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/ScopeHooks.h"
#include "project/UndoService.h"
#include "tests/plugin/PluginTestSupport.h"
#include "tests/plugin/plugins/common_state.h"
#include "tests/project/ProjectTestSupport.h"

namespace PluginTest {

// An installed general plug-in held open by the test, so that its state can be read and its
// exports called (the host's handle and this one are the same module).
class PinnedGeneral {
 public:
  explicit PinnedGeneral(const fs::path& path) {
    std::string reason;
    handle_ = Platform::DynamicLibrary::open(path.string(), reason);
    EXPECT_NE(handle_, nullptr) << reason;
  }
  ~PinnedGeneral() {
    std::string reason;
    if (handle_) Platform::DynamicLibrary::close(handle_, reason);
  }
  PinnedGeneral(const PinnedGeneral&) = delete;
  PinnedGeneral& operator=(const PinnedGeneral&) = delete;
  COMMON_TEST_STATE& state() const {
    return *reinterpret_cast<GetCommonTestStateFunction>(symbol("GetCommonTestState"))();
  }
  void* symbol(const char* name) const {
    std::string reason;
    return Platform::DynamicLibrary::symbol(handle_, name, reason);
  }

 private:
  void* handle_ = nullptr;
};

// The general plug-in service over its own data folder, with the model services an edit callback
// reaches (the registry of the project tests, events, undo, the edit service) and the input and
// filter plug-in services that take the tables it hands over.
class CommonPluginFixture : public ModuleServiceTest {
 protected:
  void SetUp() override {
    ModuleServiceTest::SetUp();
    Edit::EffectLookup::install(&registry);
    events.emplace();
    undo.emplace();
    edit.emplace();
    Edit::ScopeHooks::instance() = Edit::ScopeHooks{};
    Edit::ScopeHooks::instance().undo = undo->operator->();
    if (!(*edit)->currentScene) (*edit)->currentScene = (*edit)->project.findOrCreateScene(0);
    (*undo)->setCurrentHistory((*edit)->currentScene);
  }
  void TearDown() override {
    common_.reset();
    pins_.clear();
    filters_.reset();
    input_.reset();
    edit.reset();
    undo.reset();
    events.reset();
    Edit::ScopeHooks::instance() = Edit::ScopeHooks{};
    Edit::EffectLookup::install(nullptr);
    ModuleServiceTest::TearDown();
  }

  fs::path installGeneral(const std::string& name, const std::string& folder = {}) {
    const fs::path target = data / "Plugin" / folder / (name + ".knx2");
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(KINELO_TEST_PLUGIN_DIR) / (name + ".knx2"), target, fs::copy_options::overwrite_existing);
    return target;
  }
  COMMON_TEST_STATE& pin(const fs::path& installed) { return pins_.emplace_back(installed).state(); }
  PinnedGeneral& pinned(size_t n) { return pins_[n]; }

  Plugin::CommonPluginService& start(bool trust = true) {
    startService(trust);
    input_.emplace();
    filters_.emplace();
    common_.emplace();
    (*input_)->updateExtTypeList();
    return **common_;
  }
  void stopCommon() { common_.reset(); }
  Plugin::CommonPluginService& common() { return **common_; }
  Plugin::InputService& input() { return **input_; }
  Edit::EditService& editService() { return **edit; }
  Undo::UndoService& undoService() { return **undo; }
  Edit::Scene& scene() { return *(*edit)->currentScene; }

  ProjectTest::FakeRegistry registry;
  std::optional<System::Singleton<Event::EventService>> events;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;

 private:
  std::optional<System::Singleton<Plugin::InputService>> input_;
  std::optional<System::Singleton<Plugin::FilterPluginService>> filters_;
  std::optional<System::Singleton<Plugin::CommonPluginService>> common_;
  std::deque<PinnedGeneral> pins_;
};

}  // namespace PluginTest
