#include <string>
#include <vector>

#include "foundation/SettingService.h"
#include "platform/window/Window.h"
#include "plugin/OutputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "ui/dialog/FileDialog.h"
#include "ui/menu/MainMenus.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowService.h"

namespace Menu {

namespace {

constexpr wchar_t kProjectFilter[] = L"ProjectFile (*.knp2)\0*.knp2\0AllFile (*.*)\0*.*\0";
constexpr int32_t kProjectListIds = 100;

// A path shown in a numbered list keeps its "&": the menu would take it for a mnemonic.
std::vector<std::wstring> escapedPaths(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> texts;
  texts.reserve(paths.size());
  for (const std::wstring& path : paths) {
    std::wstring text;
    text.reserve(path.size());
    for (wchar_t c : path) {
      text += c;
      if (c == L'&') text += L'&';
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

void newProject() {
  Edit::EditService& edit = Edit::EditService::get();
  if (!edit.confirmSaveChanges()) return;
  Setting::SettingService& settings = Setting::SettingService::get();
  if (!edit.createProject(settings.ProjectWidth, settings.ProjectHeight, settings.ProjectVideoRate,
                          settings.ProjectVideoScale, settings.ProjectAudioRate, {0.0f, 0.0f, 0.0f, 0.0f})) {
    return;
  }
  // The next new project starts from the values last accepted.
  const Edit::Scene& scene = *edit.currentScene;
  settings.ProjectWidth = scene.width;
  settings.ProjectHeight = scene.height;
  settings.ProjectVideoRate = scene.videoRate;
  settings.ProjectVideoScale = scene.videoScale;
  settings.ProjectAudioRate = scene.audioRate;
}

void openProject() {
  Edit::EditService& edit = Edit::EditService::get();
  if (!edit.confirmSaveChanges()) return;
  std::wstring path = edit.project.path;
  if (!Dialog::selectOpenFile(path, kProjectFilter)) return;
  edit.loadProject(path, {.askSave = false, .adoptPath = true, .fromBackup = false});
}

void closeProject() {
  Edit::EditService& edit = Edit::EditService::get();
  if (edit.confirmSaveChanges()) edit.closeProject();
}

void postClose() {
  if (Window::WindowService* windows = Window::WindowService::instance()) {
    Platform::postMessage(windows->mainWindow(), Platform::Message::Close, 0, 0);
  }
}

// A sub-menu numbering the list's paths, newest first. An entry is looked up again when it runs: an
// index outside the list is an empty path, which loading refuses with its own message.
template <typename History>
void addProjectList(Window::WindowMenu& menu, const wchar_t* text, History Edit::EditService::*history,
                    bool fromBackup) {
  Window::WindowMenu list = menu.insertSubMenu(text);
  Window::WindowMenu::ItemList& entries = list.insertItemList(
      kProjectListIds, [history] { return escapedPaths((Edit::EditService::get().*history).getPathList()); },
      [history, fromBackup](int32_t n) {
        Edit::EditService& edit = Edit::EditService::get();
        edit.loadProject((edit.*history).getPath(n), {.askSave = true, .adoptPath = true, .fromBackup = fromBackup});
      });
  entries.noneWhenEmpty = true;
}

// The writers' names through the "Menu" table; none without the output service.
std::vector<std::wstring> writerNames() {
  std::vector<std::wstring> names;
  if (const Plugin::OutputService* service = Plugin::OutputService::instance()) {
    for (const std::wstring& name : service->getPluginNames())
      names.emplace_back(Window::translateMenuText(name.c_str()));
  }
  return names;
}

}  // namespace

void FileMenu::build() {
  Window::WindowMenu& menu = *target;
  menu.insertItem(L"プロジェクトを新規作成", newProject).setShortcut(0x404E);
  menu.insertItem(L"プロジェクトを開く", openProject).setShortcut(0x404F);
  menu.insertItem(L"プロジェクトを閉じる", closeProject).setShortcut(0);

  addProjectList(menu, L"最近使ったプロジェクト", &Edit::EditService::projectHistory, false);
  addProjectList(menu, L"バックアップしたプロジェクト", &Edit::EditService::backupHistory, true);
  menu.insertSeparator();

  menu.insertItem(L"プロジェクトを保存", [] { Edit::EditService::get().saveProjectOverwrite(); }).setShortcut(0x4053);
  menu.insertItem(L"プロジェクトを別名で保存", [] { Edit::EditService::get().saveProjectAs(); }).setShortcut(0x6053);
  menu.insertSeparator();

  // One entry per writer, in the output service's order, fixed from here on; then the general
  // plug-ins' entries.
  Window::WindowMenu output = menu.insertSubMenu(L"ファイル出力");
  output
      .insertItemList(static_cast<int32_t>(writerNames().size()), writerNames,
                      [](int32_t n) { Plugin::OutputService::get().outputFile(n); })
      .registerShortcuts(output);
  addCommonPluginImportExport(menu);
  menu.insertSeparator();

  menu.insertItem(L"プロジェクトを保存して終了",
                  [] {
                    Edit::EditService::get().saveProjectOverwrite();
                    postClose();
                  })
      .setShortcut(0);
  menu.insertItem(L"終了", postClose).setShortcut(0);
}

}  // namespace Menu
