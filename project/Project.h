#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
  using SceneMap = std::unordered_map<int32_t, std::shared_ptr<Scene>>;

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

  // ---- the scene registry ----
  // Empties the project: every scene cleared and dropped, no plug-in data, no copied scene, no
  // history, no path; the displayed scene becomes 0.
  void clear();
  // The smallest id from 1 on that no scene uses.
  int32_t newSceneId() const;
  // Clears and drops the scene, unless it is the root or the displayed scene.
  void removeScene(int32_t id);
  // Every scene by ascending display order.
  std::vector<std::shared_ptr<Scene>> collectScenes() const;
  // Give the scene the display order right before or after the reference (none: after every
  // scene); the root scene always stays first.
  void placeSceneBefore(Scene& scene, const Scene* reference);
  void placeSceneAfter(Scene& scene, const Scene* reference);
  // Records a switch from the displayed scene to id: entries newer than the history position are
  // dropped, id goes to the front, at most 100 entries are kept.
  void pushSceneHistory(int32_t id);

  // ---- files ----
  // Writes the project file (through a temporary file that replaces the target once complete).
  static void writeProjectFile(const Project& project, const std::wstring& path);
  // Fills a cleared project from a project file. An object that fails to load is left out with a
  // warning and one notice; any other error is thrown.
  static void readProjectFile(Project& project, const std::wstring& path);
  static void writeSceneFile(const std::wstring& path, const Scene& scene);
  // Reads a scene file into a new, empty scene, which keeps its own id.
  static void loadSceneFile(const std::wstring& path, Scene& scene);
  // After a project file was opened from another folder than the one it names: asks once whether
  // effect-item files that no longer exist under the old folder are to be taken from the new one,
  // and rebases them.
  static void updateEffectItemFilePath(Project& project, const std::wstring& newPath, const std::wstring& oldPath);

  std::wstring path;                 // empty for a new project
  int32_t displaySceneId = 0;        // the current scene
  int32_t previewSceneId = 0;        // the scene of the scene preview
  std::deque<int32_t> sceneHistory;  // newest first, at most 100
  int32_t sceneHistoryPosition = 0;
  SceneMap scenes;
  PluginData pluginData;
  std::shared_ptr<Scene> sceneClipboard;
};

}  // namespace Edit
