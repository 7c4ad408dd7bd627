// The scene commands of the edit service: switching, creating, configuring, duplicating, deleting,
// copying and pasting scenes, the scene history, and scene files.
#include <algorithm>

#include "effect/EffectBase.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"

namespace Edit {

namespace {

constexpr wchar_t kSceneFilter[] = L"SceneFile (*.scene)\0*.scene\0AllFile (*.*)\0*.*\0";

bool showSceneDialog(const wchar_t* title, SceneDialogValues& values) {
  const auto& dialog = EditHooks::instance().sceneDialog;
  return dialog && dialog(title, values);
}

bool showNameDialog(const wchar_t* title, std::wstring& text) {
  const auto& dialog = EditHooks::instance().nameDialog;
  return dialog && dialog(title, text);
}

bool holdsObjects(const Scene& scene) {
  return std::any_of(scene.layers.begin(), scene.layers.end(),
                     [](const auto& entry) { return !entry->objects.empty(); });
}

}  // namespace

void SceneDialogValues::applyTo(Scene& scene) const {
  scene.videoRate = video.rate;
  scene.videoScale = video.scale;
  scene.width = video.width;
  scene.height = video.height;
  scene.background = video.background;
  scene.audioRate = audioRate;
  scene.outputWidth = output.width;
  scene.outputHeight = output.height;
  scene.outputAudio = output.audio;
}

void EditService::logCurrentScene() {
  System::Log::info("Edit::EditService::updateScene", L"set current scnene [%ls](%d)", currentScene->name.c_str(),
                    currentScene->id);
}

void EditService::selectScene(int32_t id, bool pushHistory) {
  if (const auto& flush = EditHooks::instance().flushSceneCaches) flush();
  if (pushHistory) project.pushSceneHistory(id);
  project.displaySceneId = id;
  currentScene = project.findOrCreateScene(id);
  if (undoService) undoService->setCurrentHistory(currentScene);
}

void EditService::updateScene(int32_t id) {
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = id;
  selectScene(id, true);
  logCurrentScene();
}

void EditService::renameScene(int32_t id) {
  const std::shared_ptr<Scene> scene = findScene(id);
  if (!scene) return;
  std::wstring name = scene->name;
  if (!showNameDialog(L"シーン名を変更", name)) return;
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = project.displaySceneId;
  scene->name = name;
  System::Log::info("Edit::EditService::renameScene", L"update scnene name [%ls](%d)", name.c_str(), id);
}

void EditService::openSceneSetting(int32_t id) {
  const std::shared_ptr<Scene> scene = findScene(id);
  if (!scene) return;
  settingScene(id, scene->name,
               VideoSetting{scene->videoRate, scene->videoScale, scene->width, scene->height, scene->background},
               scene->audioRate,
               OutputSetting{scene->outputFile, scene->outputWidth, scene->outputHeight, scene->outputAudio});
}

void EditService::settingScene(int32_t id, const std::wstring& name, const VideoSetting& video, int32_t audioRate,
                               const OutputSetting& output) {
  const std::shared_ptr<Scene> scene = findScene(id);
  if (!scene) return;
  SceneDialogValues values{true, name, video, audioRate, output};
  if (!showSceneDialog(L"シーンの設定", values)) return;
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = project.displaySceneId;
  scene->name = values.name;
  values.applyTo(*scene);
  scene->outputFile = output.file;  // the dialog does not edit it
  System::Log::info("Edit::EditService::settingScene", L"update scnene setting [%ls](%d)", values.name.c_str(), id);
}

bool EditService::createSceneFromCurrent(int32_t before) {
  const Scene& current = *currentScene;
  return createScene(getSceneDisplayName(project.newSceneId()), current.width, current.height, current.videoRate,
                     current.videoScale, current.audioRate, current.background, before);
}

bool EditService::createScene(const std::wstring& name, int32_t width, int32_t height, int32_t rate, int32_t scale,
                              int32_t audioRate, const std::array<float, 4>& background, int32_t before) {
  SceneDialogValues values{true, name, VideoSetting{rate, scale, width, height, background}, audioRate,
                           OutputSetting{}};
  if (!showSceneDialog(L"シーンを作成", values)) return false;
  const int32_t id = project.newSceneId();
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = id;
  selectScene(id, true);
  currentScene->name = values.name;
  values.applyTo(*currentScene);
  project.placeSceneBefore(*currentScene, findScene(before).get());
  System::Log::info("Edit::EditService::createScene", L"set current scnene (create) [%ls](%d)", values.name.c_str(),
                    id);
  return true;
}

void EditService::duplicateScene(int32_t id) {
  const std::shared_ptr<Scene> source = findScene(id);
  if (!source) return;
  std::wstring name;
  if (!showNameDialog(L"シーンを複製", name)) return;
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = project.displaySceneId;
  const std::shared_ptr<Scene> copy = project.findOrCreateScene(project.newSceneId());
  // Right behind the source: the scenes after it move up by one.
  for (const auto& [sceneId, scene] : project.scenes) {
    if (sceneId != 0 && scene != copy && scene->displayOrder > source->displayOrder) ++scene->displayOrder;
  }
  copy->displayOrder = source->displayOrder + 1;
  copy->name = name;
  copy->copyFrom(*source);
  System::Log::info("Edit::EditService::duplicateScene", L"duplicate scnene [%ls]", name.c_str());
}

void EditService::deleteScene(int32_t id) {
  if (id == 0) return;
  const std::shared_ptr<Scene> scene = findScene(id);
  if (!scene) return;
  // Deleting a scene cannot be undone: a scene with anything in it is only deleted when confirmed.
  if (holdsObjects(*scene)) {
    const wchar_t* text = id == project.displaySceneId ? L"現在のシーンを削除しますか？" : L"シーンを削除しますか？";
    if (!Dialog::showConfirm(text, false)) return;
  }
  System::Log::info("Edit::EditService::deleteScene", "delete scnene (%d)", id);
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  if (id == project.displaySceneId) {
    const std::vector<std::shared_ptr<Scene>> order = project.collectScenes();
    const auto it = std::find(order.begin(), order.end(), scene);
    int32_t replacement = 0;
    if (it != order.end() && it + 1 != order.end()) {
      replacement = (*(it + 1))->id;
    } else if (it != order.end() && it != order.begin()) {
      replacement = (*(it - 1))->id;
    }
    scope.value = replacement;
    selectScene(replacement, true);
    logCurrentScene();
  } else {
    scope.value = project.displaySceneId;
  }
  project.removeScene(id);
}

void EditService::copyScene(int32_t id) {
  const std::shared_ptr<Scene> scene = findScene(id);
  if (!scene) return;
  System::Log::info("Edit::EditService::copyScene", "copy scnene (%d)", id);
  project.sceneClipboard = scene;
}

void EditService::pasteScene(int32_t before) {
  const std::shared_ptr<Scene> source = project.getClipboardScene();
  if (!source) return;
  const int32_t id = project.newSceneId();
  UpdateSection scope = beginEdit();
  const std::shared_ptr<Scene> scene = project.findOrCreateScene(id);
  scene->name = source->name;
  scene->copyFrom(*source);
  project.placeSceneBefore(*scene, findScene(before).get());
  scope.notifySceneChanged = true;
  scope.value = id;
  selectScene(id, true);
  logCurrentScene();
  System::Log::info("Edit::EditService::pasteScene", L"paste scnene [%ls](%d)", scene->name.c_str(), id);
}

void EditService::selectSceneOfEffect(const Object& object) {
  for (const auto& effect : object.effects) {
    if (effect->disabled) {
      if (effect->kind != Effect::EffectKind::Filter) return;  // a disabled filter is passed over
      continue;
    }
    const int32_t id = effect->getReferenceScene();
    if (id != -1 && findScene(id)) {
      updateScene(id);
      return;
    }
  }
}

void EditService::selectSceneOfItem(Effect::EffectBase& effect) {
  const int32_t id = effect.getReferenceScene();
  if (id != -1 && findScene(id)) updateScene(id);
}

bool EditService::moveInSceneHistory(size_t n, const char* text, const char* place) {
  const int32_t id = project.sceneHistory[n];
  if (id == project.displaySceneId || !findScene(id)) return false;
  project.sceneHistoryPosition = static_cast<int32_t>(n);
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = id;
  selectScene(id, false);
  System::Log::info(place, text, id);
  return true;
}

void EditService::selectNextScene() {
  const int32_t position = project.sceneHistoryPosition;
  if (project.sceneHistory.empty() || position <= 0) return;
  for (int64_t n = std::min<int64_t>(position, project.sceneHistory.size()) - 1; n >= 0; --n) {
    if (moveInSceneHistory(static_cast<size_t>(n), "move next scnene (%d)", "Edit::EditService::selectNextScene"))
      return;
  }
}

void EditService::selectPreviousScene() {
  for (size_t i = static_cast<size_t>(std::max(project.sceneHistoryPosition, -1) + 1); i < project.sceneHistory.size();
       ++i) {
    if (moveInSceneHistory(i, "move previous scnene (%d)", "Edit::EditService::selectPreviousScene")) return;
  }
}

bool EditService::loadSceneInto(const char* place, const std::function<void(Scene& scene)>& read) {
  const int32_t id = project.newSceneId();
  UpdateSection scope = beginEdit();
  const std::shared_ptr<Scene> scene = project.findOrCreateScene(id);
  try {
    read(*scene);
  } catch (const std::exception& e) {
    System::Log::warn(place, "%s", e.what());
    project.removeScene(id);
    Dialog::postNotice(L"シーンの読み込みに失敗しました");
    return false;
  }
  scope.notifySceneChanged = true;
  scope.value = id;
  selectScene(id, true);
  logCurrentScene();
  return true;
}

bool EditService::loadScene(const std::wstring& path, int32_t before) {
  const bool loaded = loadSceneInto("Edit::EditService::loadScene", [&](Scene& scene) {
    Project::loadSceneFile(path, scene);
    project.placeSceneBefore(scene, findScene(before).get());
  });
  if (loaded) {
    System::Log::info("Edit::EditService::loadScene", L"load scene [%ls](%d)", currentScene->name.c_str(),
                      currentScene->id);
  }
  return loaded;
}

bool EditService::loadCuoScene(const std::wstring& path) {
  // The scene keeps the place at the end that it was made with.
  return loadSceneInto("Edit::EditService::loadCuoScene", [&](Scene& scene) {
    const auto& read = EditHooks::instance().readLegacyScene;
    if (!read) throw System::makeException("Edit::EditService::loadCuoScene", "legacy object files cannot be read.");
    read(path, scene);
  });
}

bool EditService::saveScene(int32_t id) {
  const std::shared_ptr<Scene> scene = findScene(id);
  if (!scene) return false;
  std::wstring path = scene->name + L".scene";
  System::FileName::expandVariable(path);
  const auto& dialog = EditHooks::instance().saveDialog;
  if (!dialog || !dialog(kSceneFilter, path)) return false;
  try {
    Project::writeSceneFile(path, *scene);
  } catch (const std::exception& e) {
    System::Log::warn("Edit::EditService::saveScene", "%s", e.what());
    Dialog::postNotice(L"シーンの保存に失敗しました");
    return false;
  }
  System::Log::info("Edit::EditService::saveScene", L"save scene [%ls](%d)", scene->name.c_str(), id);
  return true;
}

std::vector<std::shared_ptr<Scene>> EditService::collectReferableScenes() const {
  const int32_t displayed = project.displaySceneId;
  std::vector<std::shared_ptr<Scene>> scenes = project.collectScenes();
  std::erase_if(scenes, [displayed](const std::shared_ptr<Scene>& s) { return s->id == 0 || s->id == displayed; });
  return scenes;
}

}  // namespace Edit
