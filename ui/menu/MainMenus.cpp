#include "ui/menu/MainMenus.h"

#include "project/EditService.h"
#include "project/ScopeHooks.h"
#include "project/UpdateSection.h"
#include "ui/window/WindowService.h"

namespace Menu {

namespace {

Window::WindowMenu& topMenu(int32_t index) { return Window::WindowService::get().topMenu(index); }

}  // namespace

// Each member is built before the next one is made, so that of two menus giving the same default
// key the earlier one keeps it.
MainMenus::MainMenus()
    : file(topMenu(0)),
      edit((file.build(), topMenu(1))),
      display((edit.build(), topMenu(2))),
      setting((display.build(), topMenu(3))),
      etc((setting.build(), topMenu(4))) {
  etc.build();
}

void MainMenus::build() {
  file.build();
  edit.build();
  display.build();
  setting.build();
  etc.build();
}

void MainMenus::rebuild() {
  Window::WindowService& windows = Window::WindowService::get();
  windows.rebuildMenus([this] { build(); });
  windows.updateLayout();
  if (const auto& stop = Edit::ScopeHooks::instance().stopPlayback) stop();
  if (Edit::EditService* edit = Edit::EditService::instance()) {
    Edit::UpdateSection scope = edit->beginEdit();
    scope.relayout = true;
    scope.resetSettingPanel = true;
    scope.resetSectionGauge = true;
    scope.updateSettingValue = true;
    scope.updateTimeSetting = true;
    scope.updateColorSetting = true;
    scope.updateTextSetting = true;
    scope.notifyChanged = true;
  }
}

}  // namespace Menu
