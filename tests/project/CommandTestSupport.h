#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/Log.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "project/UndoService.h"
#include "tests/project/ProjectTestSupport.h"

namespace ProjectTest {

// The layers as text, one string per layer up to the last that holds an object: each object as
// "start-end", followed by "g<n>" when it is grouped, n numbering the groups in the order the
// table meets them.
inline std::vector<std::string> layerTable(const Edit::Scene& scene) {
  std::map<const Edit::Group*, int> groups;
  std::vector<std::string> table;
  for (const auto& entry : scene.layers) {
    std::string row;
    for (const auto& o : entry->objects) {
      if (!row.empty()) row += ' ';
      row += std::to_string(o->start) + "-" + std::to_string(o->end);
      if (o->group) row += "g" + std::to_string(groups.try_emplace(o->group.get(), groups.size() + 1).first->second);
    }
    table.push_back(row);
  }
  while (!table.empty() && table.back().empty()) table.pop_back();
  return table;
}

// The copies of an object list as "layer:start-end" in list order.
inline std::vector<std::string> copiesOf(const Edit::ObjectList& list) {
  std::vector<std::string> copies;
  for (const auto& o : list.objects) {
    copies.push_back(std::to_string(o->layer) + ":" + std::to_string(o->start) + "-" + std::to_string(o->end));
  }
  return copies;
}

// The services a command reaches, around the current scene: the event service, the undo service
// recording into the scene's history, and the edit service with its clipboard. Log lines are kept
// with the layer table as it stood when each was written.
class CommandFixture : public RegistryFixture {
 protected:
  struct LogLine {
    std::string type;
    std::string place;
    std::string text;
    std::vector<std::string> layersAtLog;
  };

  CommandFixture() {
    Edit::ScopeHooks::instance() = Edit::ScopeHooks{};
    Edit::ScopeHooks::instance().undo = undo.operator->();
    if (!edit->currentScene) edit->currentScene = edit->project.findOrCreateScene(0);
    undo->setCurrentHistory(edit->currentScene);
    System::Log::setSink([this](const System::Log::Type& type, const char* place, const char* text) {
      lines.push_back({type.name, place, text, layerTable(*edit->currentScene)});
    });
  }
  ~CommandFixture() override {
    System::Log::setSink(nullptr);
    Edit::ScopeHooks::instance() = Edit::ScopeHooks{};
  }

  Edit::Scene& scene() { return *edit->currentScene; }
  std::shared_ptr<Edit::Object> place(int32_t layer, int32_t start, int32_t end, const wchar_t* effect = L"図形") {
    auto o = scene().createObject(effect, layer, start, end);
    scene().relayoutObjects();
    return o;
  }
  void select(std::initializer_list<std::shared_ptr<Edit::Object>> objects) {
    for (const auto& o : objects) scene().selection.add(scene(), o);
  }
  static void group(std::initializer_list<std::shared_ptr<Edit::Object>> objects) {
    auto shared = std::make_shared<Edit::Group>();
    for (const auto& o : objects) o->joinGroup(shared);
  }
  std::vector<std::string> layers() { return layerTable(scene()); }
  std::vector<std::string> clipboard() { return copiesOf(edit->objectClipboard); }
  std::vector<std::string> infoLines() const {
    std::vector<std::string> texts;
    for (const LogLine& l : lines) {
      if (l.type == "INFO") texts.push_back(l.place + ": " + l.text);
    }
    return texts;
  }

  // Undo restores the layers as they were before the command, redo as it left them; every state is
  // laid out without overlaps.
  void expectUndoRedo(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    ASSERT_TRUE(sceneIsConsistent(scene()));
    ASSERT_EQ(layers(), after);
    undo->undo();
    EXPECT_TRUE(sceneIsConsistent(scene()));
    EXPECT_EQ(layers(), before) << "after undo";
    undo->redo();
    EXPECT_TRUE(sceneIsConsistent(scene()));
    EXPECT_EQ(layers(), after) << "after redo";
  }

  System::Singleton<Event::EventService> events;
  System::Singleton<Undo::UndoService> undo;
  System::Singleton<Edit::EditService> edit;
  std::vector<LogLine> lines;
};

}  // namespace ProjectTest
