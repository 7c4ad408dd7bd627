/*
 * Builds the scene command menu and the scene selection list, and shows a scene's summary on
 * hover. The menus are filled first and shown afterwards, and their callbacks carry scene ids and
 * list positions, not scene references, so the edit service resolves the scene when a command
 * runs.
 */
#include "ui/timeline/SceneMenu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/Menu.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "ui/control/ControlPaint.h"
#include "ui/dialog/FileDialog.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/PopupMenu.h"

namespace Component {

void buildSceneMenu(Edit::Scene& scene, Window::BaseMenu& menu, int32_t position) {
  Edit::EditService& edit = Edit::EditService::get();
  const int32_t id = scene.id;
  menu.insertItem(L"シーンを新規作成", [&edit, position] { edit.createSceneFromCurrent(position); });
  const Window::MenuItem remove = menu.insertItem(L"シーンを削除", [&edit, id] { edit.deleteScene(id); });
  // The scene with id 0 cannot be deleted from here; its entry stays visible but greyed.
  if (id == 0) Platform::enableMenuItem(remove.menu, static_cast<uint32_t>(remove.id), false);
  menu.insertItem(L"シーンを複製", [&edit, id] { edit.duplicateScene(id); });
  menu.insertSeparator();
  // Position 0 is a valid list place; only a negative one drops copy and paste.
  if (position >= 0) {
    menu.insertItem(L"コピー", [&edit, id] { edit.copyScene(id); });
    const Window::MenuItem paste = menu.insertItem(L"貼り付け", [&edit, position] { edit.pasteScene(position); });
    if (!edit.project.getClipboardScene()) Platform::enableMenuItem(paste.menu, static_cast<uint32_t>(paste.id), false);
    menu.insertSeparator();
  }
  menu.insertItem(L"シーン名を変更", [&edit, id] { edit.renameScene(id); });
  menu.insertItem(L"シーンの設定", [&edit, id] { edit.openSceneSetting(id); });
  menu.insertSeparator();
  menu.insertItem(L"シーンをファイルから作成", [&edit, position] {
    std::wstring path;
    // The filter is pairs of description and pattern separated by null characters; the literal's
    // own terminator supplies the closing second null. Nothing is loaded unless the dialog reports
    // a choice.
    if (Dialog::selectOpenFile(path, L"SceneFile (*.scene)\0*.scene\0")) edit.loadScene(path, position);
  });
  menu.insertItem(L"シーンをファイルに保存", [&edit, id] { edit.saveScene(id); });
}

void showSceneInformationToolTip(const Edit::Scene& scene) { Control::showCursorToolTip(scene.getInformationText()); }

void EditComponent::SceneButtonControl::onContextMenu(int32_t, int32_t) {
  Edit::Scene* scene = Edit::EditService::get().currentScene.get();
  if (!scene) return;
  Window::PopupMenu menu;
  // -1 stands for no list position, so the button's menu has no copy or paste, and creating or
  // loading a scene passes -1 on.
  buildSceneMenu(*scene, menu, -1);
  menu.show();
}

void EditComponent::SceneButtonControl::onHover() {
  if (const Edit::Scene* scene = Edit::EditService::get().currentScene.get()) showSceneInformationToolTip(*scene);
}

void EditComponent::showSceneSelectMenu() {
  if (!scene()) return;
  Window::PopupMenu menu;
  fillSceneSelectMenu(menu);
  menu.show();
}

void EditComponent::fillSceneSelectMenu(Window::PopupMenu& menu) {
  if (!scene()) return;
  const int32_t current = scene()->id;
  std::vector<int32_t> ids;
  for (const auto& [id, s] : editService->project.scenes) {
    // Skipping null entries here lets the loop below dereference each scene without a test.
    // Sorting then fixes the menu order by id, whatever order the container has.
    if (s) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  for (const int32_t sceneId : ids) {
    const Edit::Scene& s = *editService->project.scenes.at(sceneId);
    // Scene names are the user's: shown as they are, never translated.
    const int32_t command = menu.addCommand([this, sceneId] { editService->updateScene(sceneId); });
    uint32_t flags = Platform::MenuRadio;
    if (sceneId == current) flags |= Platform::MenuChecked;
    // The command id from addCommand ties this directly appended item to its callback.
    Platform::appendMenuItem(menu.menu(), static_cast<uint32_t>(command), s.name, flags);
  }
}

}  // namespace Component
