#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace Edit {

class Scene;

// The open project: its scenes by id (0 is the root scene, present once a project is open), the
// visited-scene history and what plug-ins store in the project file. One instance, owned by the
// edit service.
// Threads: changed by the UI thread inside an update scope; read inside read scopes.
class Project {
 public:
  // Per plug-in name, its keys and values as the plug-in gave them (byte strings).
  using PluginData = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // The scene, or empty when the id is not in the project.
  std::shared_ptr<Scene> findScene(int32_t id) const;
  // The scene with that id, made when missing: it takes the largest display order + 1 (0 for the
  // first scene). Ids are not negative: a negative one throws.
  const std::shared_ptr<Scene>& findOrCreateScene(int32_t id);
  // The copied scene while it is still the scene registered under its id; empty when nothing was
  // copied or the scene has gone (even when a later scene took over its id).
  std::shared_ptr<Scene> getClipboardScene() const;

  std::wstring path;           // empty for a new project
  int32_t displaySceneId = 0;  // the current scene
  int32_t previewSceneId = 0;  // the scene of the scene preview
  std::deque<int32_t> sceneHistory;  // newest first, at most 100
  int32_t sceneHistoryPosition = 0;
  std::unordered_map<int32_t, std::shared_ptr<Scene>> scenes;
  PluginData pluginData;
  std::shared_ptr<Scene> sceneClipboard;
};

}  // namespace Edit
