#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/Singleton.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/effect/RegistryTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/LogCapture.h"

namespace ScriptEffectTest {

namespace fs = std::filesystem;

// Scratch folders and the script service; scripts are parsed into prototypes as the registry
// would give them their text.
class ScriptFixture : public RegistryTest::FolderFixture {
 protected:
  // A prototype of kind T holding text, as registered under name from folder; without an engine,
  // on the engine under test.
  template <typename T = Effect::ScriptFilter>
  std::shared_ptr<T> makeScript(const std::string& text, const std::wstring& name = L"Test",
                                const std::string* engine = nullptr, std::wstring* label = nullptr) {
    names_.push_back(std::make_unique<std::wstring>(name));
    auto effect = std::make_shared<T>(names_.back()->c_str());
    effect->createResource();
    if (engine) {
      Effect::ScriptFileParser::setScript(*effect, {name, text}, L"/scripts", label, engine);
    } else {
      ScriptTest::setScript(*effect, {name, text}, L"/scripts", label);
    }
    return effect;
  }
  // An instance as the registry makes one from the prototype.
  template <typename T>
  std::shared_ptr<T> instanceOf(const T& prototype) {
    auto effect = std::dynamic_pointer_cast<T>(prototype.create());
    effect->shareResource(prototype);
    return effect;
  }

  System::Singleton<Plugin::ScriptService> scripts;
  TestSupport::LogCapture log;

 private:
  std::vector<std::unique_ptr<std::wstring>> names_;
};

// The fixture with a 30 fps scene and an object's video render context for script runs.
class ScriptRunFixture : public ScriptFixture {
 protected:
  ScriptRunFixture() : scene(0, 0) {
    scene.width = 640;
    scene.height = 360;
    scene.videoRate = 30;
    scene.videoScale = 1;
    object = std::make_shared<Edit::Object>(nullptr);
    object->end = 59;
    context.scene = &scene;
    context.object = object;
    context.renderKind = Effect::EffectContext::RenderKind::Video;
  }

  Edit::Scene scene;
  std::shared_ptr<Edit::Object> object;
  Render::RenderObject context;
};

inline void writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace ScriptEffectTest
