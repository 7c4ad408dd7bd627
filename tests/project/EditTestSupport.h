#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "platform/window/MessageBox.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "project/UndoService.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestSupport.h"

namespace EditTest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The dialogs the edit service asks, answered by the test: each records its title and what it
// was shown, and answers with ok after letting the test change the values.
struct DialogScript {
  bool ok = true;
  std::vector<std::wstring> titles;
  std::function<void(Edit::SceneDialogValues&)> scene;
  std::function<void(std::wstring&)> name;
  std::function<void(std::wstring&)> save;
  std::vector<Edit::SceneDialogValues> sceneShown;
  std::vector<std::wstring> pathShown;
  std::vector<std::wstring> filtersShown;
  std::vector<std::wstring> status;
};

// Everything the edit service reaches, for one test: a fresh "%AppData%" and "%Backup%", the event
// and undo services, the effects of the fake registry, recorded boxes and posted notices, and the
// scripted dialogs. The service itself is built by service() (so that a test can prepare the
// settings file and the folders first).
class EditFixture : public ProjectTest::RegistryFixture {
 protected:
  EditFixture() {
    install = TestSupport::makeScratchFolder("edit-service");
    fs::create_directories(install / "data");
    System::FileName::initializeVariableList(install.wstring());
    appData = install / "data";
    backupFolder = appData / "Backup";
    fs::create_directories(backupFolder);

    Edit::EditHooks& hooks = Edit::EditHooks::instance();
    hooks.sceneDialog = [this](const wchar_t* title, Edit::SceneDialogValues& v) {
      dialogs.titles.emplace_back(title);
      dialogs.sceneShown.push_back(v);
      if (dialogs.scene) dialogs.scene(v);
      return dialogs.ok;
    };
    hooks.nameDialog = [this](const wchar_t* title, std::wstring& text) {
      dialogs.titles.emplace_back(title);
      if (dialogs.name) dialogs.name(text);
      return dialogs.ok;
    };
    hooks.saveDialog = [this](const wchar_t* filter, std::wstring& path) {
      dialogs.titles.emplace_back(L"save");
      dialogs.pathShown.push_back(path);
      std::wstring pairs;
      for (const wchar_t* p = filter; *p; p += std::wcslen(p) + 1) pairs += std::wstring(p) + L"|";
      dialogs.filtersShown.push_back(pairs);
      if (dialogs.save) dialogs.save(path);
      return dialogs.ok;
    };
    hooks.setStatusText = [this](const wchar_t* text) { dialogs.status.emplace_back(text); };
  }

  ~EditFixture() override {
    edit.reset();
    Edit::EditHooks::instance() = Edit::EditHooks{};
    Edit::ScopeHooks::instance() = Edit::ScopeHooks{};
    Edit::EditService::setCommandLine({});
    System::FileName::resetVariableList();
  }

  Edit::EditService& service() {
    if (!edit) edit = std::make_unique<System::Singleton<Edit::EditService>>();
    return **edit;
  }

  // Drains the hand-offs and gives the texts of the notices posted meanwhile.
  std::vector<std::string> notices() {
    receiver.drain();
    std::vector<std::string> texts;
    for (const auto& r : boxes.requests) texts.push_back(r.text);
    boxes.requests.clear();
    return texts;
  }

  // A project file written by the project writer: a root scene with objects on layer 0 at the
  // given start frames (ten frames each), naming storedPath as its own file.
  fs::path makeProjectFile(const std::string& name, const std::vector<int32_t>& starts,
                           const std::wstring& storedPath = L"") {
    const fs::path path = install / name;
    fs::create_directories(path.parent_path());
    Edit::Project p;
    Edit::Scene& root = *p.findOrCreateScene(0);
    for (const int32_t start : starts) root.createObject(L"図形", 0, start, start + 9);
    root.relayoutObjects();
    p.path = storedPath;
    Edit::Project::writeProjectFile(p, path.wstring());
    return path;
  }

  // The start frames of the objects on layer 0 of the current scene.
  std::vector<int32_t> startsOfLayer0() {
    std::vector<int32_t> starts;
    for (const auto& o : service().currentScene->layerEntry(0).objects) starts.push_back(o->start);
    return starts;
  }

  // Puts an object into the current scene through an update scope with its undo record.
  std::shared_ptr<Edit::Object> addObject(int32_t layer, int32_t start, int32_t end) {
    Edit::EditService& s = service();
    Edit::UpdateSection scope = s.beginEdit();
    scope.beginUndo();
    scope.relayout = true;
    const std::shared_ptr<Edit::Object> object = s.currentScene->createObject(L"図形", layer, start, end);
    undo->pushObjectCreate(object);
    return object;
  }

  fs::path install;
  fs::path appData;
  fs::path backupFolder;
  DialogScript dialogs;
  System::Singleton<Event::EventService> events;
  System::Singleton<Undo::UndoService> undo;
  // When set, the hand-offs go here instead of to the event service.
  TestSupport::HandOffReceiver::Dispatch onHandOff;
  TestSupport::HandOffReceiver receiver{[this](Event::EventCommandType command, intptr_t payload) {
    if (onHandOff) {
      onHandOff(command, payload);
    } else {
      Event::EventService::get().processEventCommandMessage(command, payload);
    }
  }};
  TestSupport::MessageBoxRecorder boxes{Platform::MessageBox::ResultOk};
  std::unique_ptr<System::Singleton<Edit::EditService>> edit;
};

}  // namespace EditTest
