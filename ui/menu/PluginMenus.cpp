// The main menus' entries of the general plug-ins, and the Edit menu's text command.
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "plugin/CommonPluginService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/menu/MainMenus.h"

namespace Menu {

// The two member pointers select which registry is listed and which function runs an entry, so the
// import and export menus share one builder.
void addCommonPluginMenu(Window::WindowMenu& menu, const wchar_t* text, CommonPluginRegistry registry,
                         CommonPluginRunner run) {
  const Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
  // This check comes before the sub-menu is inserted, so an empty registry leaves no empty
  // sub-menu behind.
  if (!service || (service->*registry)().empty()) return;
  // The registries are fixed once the plug-ins have registered: the list is built once.
  const auto names = [registry] {
    // The names are read in registry order from the service found at call time; without a service
    // the list is empty. The command's index is used as a position in that same order.
    std::vector<std::wstring> texts;
    if (const Plugin::CommonPluginService* s = Plugin::CommonPluginService::instance()) {
      for (const auto& handle : (s->*registry)()) texts.push_back(handle->name);
    }
    return texts;
  };
  Window::WindowMenu list = menu.insertSubMenu(text);
  list.insertItemList(static_cast<int32_t>((service->*registry)().size()), names,
                      [run](int32_t n) { (Plugin::CommonPluginService::get().*run)(n); })
      .registerShortcuts(list);
}

void addCommonPluginImportExport(Window::WindowMenu& menu) {
  addCommonPluginMenu(menu, L"インポート", &Plugin::CommonPluginService::importMenus,
                      &Plugin::CommonPluginService::importMenuCallback);
  addCommonPluginMenu(menu, L"エクスポート", &Plugin::CommonPluginService::exportMenus,
                      &Plugin::CommonPluginService::exportMenuCallback);
}

// One instance is shared by the whole program. Its functions are empty until they are filled in,
// so editObjectText tests each one before calling it.
EditMenu::ObjectTextEditor& EditMenu::textEditor() {
  static ObjectTextEditor editor;
  return editor;
}

void EditMenu::editObjectText() {
  Edit::EditService* edit = Edit::EditService::instance();
  if (!edit || !edit->currentScene) return;
  Edit::Scene& scene = *edit->currentScene;
  std::shared_ptr<Edit::Object> object;
  if (!scene.selection.objects.empty()) {
    if (scene.selection.objects.size() != 1) return;
    // The shared pointer is copied before clearSelection below, so the object stays at hand once
    // it has left the selection.
    object = scene.selection.objects.front();
  } else {
    const std::shared_ptr<Edit::Object>& focus = scene.focusObject();
    if (!focus || focus->layer < 0) return;
    object = focus;
  }
  edit->clearSelection(true);
  const ObjectTextEditor& editor = textEditor();
  if (!editor.findTextItem || !editor.findTextItem(*object)) return;
  edit->setFocusObject(object);
  // A hidden window is shown first, so that the focus below goes to an edit control that is on
  // screen.
  if (editor.isHidden && editor.isHidden() && editor.show) editor.show();
  // The key that chose the command must not type its character into the text.
  Platform::discardPendingChars();
  if (editor.focusEditControl) editor.focusEditControl();
}

}  // namespace Menu
