// "設定": the settings pages and the plug-ins' own settings.
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

#include "foundation/MessageBox.h"
#include "platform/window/Menu.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/PluginGuard.h"
#include "ui/dialog/InputPluginDialog.h"
#include "ui/dialog/MenuDefineDialog.h"
#include "ui/dialog/SettingPages.h"
#include "ui/dialog/ShortcutKeyDialog.h"
#include "ui/menu/MainMenus.h"
#include "ui/window/WindowService.h"

namespace Menu {

namespace {

// A page built on the stack under the item's text, run modally and dropped.
template <typename Page>
std::function<void()> openPage(const wchar_t* title) {
  return [title] {
    if constexpr (std::is_constructible_v<Page, const wchar_t*>) {
      Page page(title);
      page.show();
    } else {
      (void)title;  // titled with the same text by its class
      Page page;
      page.show();
    }
  };
}

// The main window's GtkWidget* handed to the plug-ins.
void* mainWindowWidget() {
  const Window::WindowService* windows = Window::WindowService::instance();
  return windows ? windows->mainWindowHandle() : nullptr;
}

// A plug-in's own settings. Whatever leaves the plug-in (a fault under the guard, an error of the
// host it called) is shown, and the program goes on: one plug-in's fault does not end the run.
void runPluginSetting(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Dialog::showException(e);
  }
}

}  // namespace

void SettingMenu::build() {
  Window::WindowMenu& menu = *target;
  struct Page {
    const wchar_t* text;
    std::function<void()> (*open)(const wchar_t*);  // null: its page is not there yet, the item is greyed
  };
  const Page pages[] = {
      {L"ショートカットキーの設定", openPage<Dialog::ShortcutKeyDialog>},
      {L"オブジェクト追加メニューの設定", openPage<Dialog::EffectMenuDialog>},
      {L"トラックバー移動メニューの設定", openPage<Dialog::MovementMenuDialog>},
      {L"時間制御メニューの設定", openPage<Dialog::MovementParamsMenuDialog>},
      {L"プリセット色メニューの設定", openPage<Dialog::PresetColorMenuDialog>},
      {L"フォントメニューの設定", openPage<Dialog::FontMenuDialog>},
      {L"入力プラグインの設定", openPage<Dialog::InputPluginDialog>},
      {L"バックアップ履歴の設定", openPage<Dialog::BackupDialog>},
      {L"キャッシュサイズの設定", openPage<Dialog::CacheSizeDialog>},
      {L"ファイル出力の設定", openPage<Dialog::OutputFileSettingDialog>},
      {L"共通操作の設定", openPage<Dialog::GeneralSettingDialog>},
      {L"画面の設定", openPage<Dialog::DislpaySettingDialog>},
      {L"ログの設定", openPage<Dialog::LogSettingDialog>},
      {L"言語の設定", openPage<Dialog::LanguageDialog>},
  };
  for (const Page& page : pages) {
    Window::MenuItem item = menu.insertItem(page.text, page.open ? page.open(page.text) : std::function<void()>{});
    item.setShortcut(0);
    if (!page.open) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
  }
  menu.insertSeparator();

  Window::BaseMenu plugins(menu, L"プラグイン設定");
  bool any = false;
  if (const Plugin::CommonPluginService* common = Plugin::CommonPluginService::instance()) {
    for (const auto& entry : common->configMenus()) {
      const Plugin::CommonConfigHandle* handle = entry.get();
      plugins.insertItem(handle->name.c_str(), [handle] {
        void* module = handle->plugin ? handle->plugin->moduleHandle() : nullptr;
        const std::wstring text = handle->plugin ? handle->plugin->path : handle->name;
        runPluginSetting([&] {
          Plugin::callPluginGuarded([&] { handle->callback(mainWindowWidget(), module); }, "func_config",
                                    "Menu::SettingMenu::build", text);
        });
      });
      any = true;
    }
  }
  if (const Plugin::InputService* input = Plugin::InputService::instance()) {
    for (const std::shared_ptr<Plugin::InputPlugin>& reader : input->readers()) {
      if ((reader->flags & Plugin::InputPlugin::HasSetting) == 0) continue;
      const std::weak_ptr<Plugin::InputPlugin> weak = reader;
      plugins.insertItem(reader->name.c_str(), [weak] {
        if (const std::shared_ptr<Plugin::InputPlugin> r = weak.lock()) {
          runPluginSetting([&] { r->showSetting(mainWindowWidget()); });
        }
      });
      any = true;
    }
  }
  if (!any) Platform::enableMenuItemByPosition(menu.menu(), menu.getSubMenuPosition(plugins), false);
}

}  // namespace Menu
