// The project flow of the edit service: new, close, open, save, save as, and the question before
// changes are discarded.
#include <cwctype>

#include "foundation/Application.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "platform/window/MessageBox.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "project/UndoService.h"

namespace Edit {

namespace {

constexpr wchar_t kProjectFilter[] = L"ProjectFile (*.knp2)\0*.knp2\0AllFile (*.*)\0*.*\0";

bool hasFileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? !path.empty() : slash + 1 < path.size();
}

bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

using System::FileName::expandedPath;

}  // namespace

void EditService::setStatusText(const wchar_t* text) {
  if (const auto& set = EditHooks::instance().setStatusText) set(text);
}

bool EditService::isModified() const { return undoService && undoService->isModified(); }

void EditService::setModified(bool modified) {
  if (undoService) undoService->setModified(modified);
}

void EditService::fireProjectListeners(const Event::ListenerList<>& list) {
  try {
    list.fireOrThrow();
  } catch (const std::exception& e) {
    System::Log::warn("Edit::EditService", "%s", e.what());
  }
}

bool EditService::createProject(int32_t width, int32_t height, int32_t rate, int32_t scale, int32_t audioRate,
                                const std::array<float, 4>& background) {
  SceneDialogValues values{false, {}, VideoSetting{rate, scale, width, height, background}, audioRate, OutputSetting{}};
  const auto& dialog = EditHooks::instance().sceneDialog;
  if (!dialog || !dialog(L"プロジェクトを新規作成", values)) return false;
  closeProject();
  System::Log::info("Edit::EditService::createProject", "create project file");
  UpdateSection scope = beginEdit();
  scope.notifySceneChanged = true;
  scope.value = 0;
  selectScene(0, true);
  logCurrentScene();
  values.applyTo(*currentScene);
  backupHistory.restartTimer();
  return true;
}

void EditService::closeProject() {
  UpdateSection scope = beginEdit();
  setModified(false);
  project.clear();
  objectClipboard.clear();  // copies of the old project must not be pasted into the next one
  if (eventService) fireProjectListeners(eventService->projectLoadListeners);
  scope.notifySceneChanged = true;
  scope.value = 0;
  selectScene(0, true);
  logCurrentScene();
}

bool EditService::loadProject(const std::wstring& path, LoadOptions options) {
  const auto [askSave, adoptPath, fromBackup] = options;
  if (!System::File::exists(expandedPath(path))) {
    Dialog::showError(L"指定のファイルが存在しません");
    return false;
  }
  if (askSave && !confirmSaveChanges()) return false;
  closeProject();
  System::Log::info("Edit::EditService::loadProject", L"load project file : %ls", path.c_str());
  setStatusText(L"Loading...");
  bool read = true;
  {
    UpdateSection scope = beginEdit();
    try {
      Project::readProjectFile(project, expandedPath(path));
    } catch (const std::exception& e) {
      System::Log::warn("Edit::EditService::loadProject", "%s", e.what());
      project.clear();
      Dialog::postNotice(L"プロジェクトの読み込みに失敗しました");
      read = false;
    }
    if (!read) {
      // No path: saving the empty project must not replace the file that could not be read.
    } else if (fromBackup) {
      // The backup's own name is not the project's: the next save asks for one in the old folder.
      const std::wstring folder = System::FileName::getDirectoryName(project.path);
      project.path = folder.empty() ? std::wstring() : expandedPath(folder + L"/");
    } else if (adoptPath) {
      const std::wstring stored = project.path;
      if (hasFileName(stored) && !equalsIgnoringCase(stored, path)) {
        Project::updateEffectItemFilePath(project, path, stored);
      }
      project.path = expandedPath(path);
    }
    if (eventService) fireProjectListeners(eventService->projectLoadListeners);
    scope.notifySceneChanged = true;
    scope.value = project.displaySceneId;
    selectScene(project.displaySceneId, true);
    logCurrentScene();
    setStatusText(L"");
    if (read && !fromBackup) projectHistory.addPath(project.path);
  }
  return read;
}

bool EditService::saveProject(const std::wstring& path, bool silent) {
  // A question inside an update scope spins the loop: whatever arrives there must not write a
  // project that is half-changed.
  if (ModelLock::threadDepth() > 0) {
    System::Log::warn("Edit::EditService::saveProject", L"save refused while an edit is open : %ls", path.c_str());
    return false;
  }
  System::Log::info("Edit::EditService::saveProject", L"save project file : %ls", path.c_str());
  if (!silent) setStatusText(L"Saving...");
  if (eventService) fireProjectListeners(eventService->projectSaveListeners);
  try {
    Project::writeProjectFile(project, expandedPath(path));
  } catch (const std::exception& e) {
    System::Log::error("Edit::EditService::saveProject", "%s", e.what());
    if (silent) {
      Dialog::postNotice(L"プロジェクトの保存に失敗しました");
    } else {
      setStatusText(L"");
      Dialog::showError(L"プロジェクトの保存に失敗しました");
    }
    return false;
  }
  if (silent) return true;
  setModified(false);
  setStatusText(L"");
  projectHistory.addPath(project.path);
  return true;
}

bool EditService::saveProjectAs() {
  std::wstring chosen = project.path;
  const auto& dialog = EditHooks::instance().saveDialog;
  if (!dialog || !dialog(kProjectFilter, chosen)) return false;
  if (chosen == project.path) return saveProject(chosen, false);
  {
    UpdateSection scope = beginEdit();
    scope.notifySceneChanged = true;
    scope.value = currentScene->id;
    project.path = expandedPath(chosen);
  }
  return saveProject(chosen, false);
}

bool EditService::saveProjectOverwrite() {
  if (hasFileName(project.path)) return saveProject(project.path, false);
  return saveProjectAs();
}

bool EditService::confirmSaveChanges() {
  if (System::Application::restartFlag() || !isModified()) return true;
  switch (Dialog::showYesNoCancel(L"現在の編集データは更新されています\nプロジェクトを保存しますか？")) {
    case Platform::MessageBox::ResultYes: return saveProjectOverwrite();
    case Platform::MessageBox::ResultNo: return true;
    default: return false;
  }
}

}  // namespace Edit
