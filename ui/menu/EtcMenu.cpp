// "その他": the information lists of what is loaded, the data folders, the web site and the version.
#include <string>
#include <vector>

#include "effect/EffectService.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "platform/window/Uri.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPlugin.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "plugin/ModuleServicePackage.h"
#include "plugin/OutputService.h"
#include "ui/dialog/ListViewDialog.h"
#include "ui/menu/MainMenus.h"
#include "ui/tools/ExplorerComponent.h"
#include "ui/window/WindowService.h"

namespace Menu {

namespace {

using Rows = std::vector<std::vector<std::wstring>>;

constexpr char kSiteAddress[] = "https://kinelo.example/cutlay2/";
constexpr wchar_t kSiteTitle[] = L"Kinelo Cutlay2 ウェブサイト";
constexpr wchar_t kVersionText[] = L"Kinelo Cutlay2 for Linux\nversion 2.0\n\nby Kinelo";

// The kind text of a category code, through the "Dialog" table while a language file is active.
std::wstring kindText(int32_t code) {
  const wchar_t* text = Effect::categoryNameOf(code);
  if (Translate::TranslateService::isActive()) {
    text = Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Dialog, text);
  }
  return text;
}

// The width is summed before the columns are moved into the dialog, since the moved-from vector
// can no longer be relied on. Columns of 300, 450 and 150 ask for a width of 900.
void showList(const wchar_t* title, std::vector<Dialog::ListViewDialog::ColumnRecord> columns, Rows rows) {
  Dialog::ListViewDialog dialog(title);
  int32_t width = 0;
  for (const auto& column : columns) width += column.width;
  dialog.columnList = std::move(columns);
  dialog.rowList = std::move(rows);
  dialog.requestedWidth = width;
  dialog.searchable = true;
  dialog.show();
}

// Each service may be absent; its group then stays empty and pluginRows adds nothing for it. The
// script modules come through a hook instead of a service, so the hook itself is tested before it
// is called.
void showPluginInformation() {
  EtcMenu::PluginGroups groups;
  if (const Plugin::InputService* s = Plugin::InputService::instance()) groups.input = s->getPluginInfoList();
  if (const Plugin::OutputService* s = Plugin::OutputService::instance()) groups.output = s->getPluginInfoList();
  if (const Plugin::FilterPluginService* s = Plugin::FilterPluginService::instance()) {
    groups.filter = s->getPluginInfoList();
  }
  if (const auto& modules = Plugin::CommonPluginHooks::instance().scriptModuleList) groups.scriptModule = modules();
  if (const Plugin::CommonPluginService* s = Plugin::CommonPluginService::instance()) {
    groups.common = s->getPluginInfoList();
  }
  showList(L"プラグイン情報", {{L"名前", 300}, {L"プラグイン情報", 450}, {L"種別", 150}}, EtcMenu::pluginRows(groups));
}

// Without the effect registry the list still opens, with its columns and no rows.
void showScriptInformation() {
  Effect::EffectService* effects = Effect::EffectService::instance();
  showList(L"スクリプト情報", {{L"名前", 300}, {L"スクリプト情報", 450}, {L"種別", 150}},
           effects ? EtcMenu::scriptRows(effects->getScriptFileList()) : Rows{});
}

void showPackageInformation() {
  Plugin::ModuleService* modules = Plugin::ModuleService::instance();
  Dialog::ListViewDialog dialog(L"パッケージ情報");
  dialog.columnList = {{L"名前", 250}, {L"パッケージ情報", 400}, {L"ファイル", 250}, {L"日付", 150}};
  dialog.requestedWidth = 1050;
  dialog.searchable = true;
  dialog.note = L"パッケージ項目の右クリックメニューからアンインストールが出来ます";
  // The filler and the uninstall command refer to the dialog and its list by reference, so neither
  // may be kept beyond this dialog's lifetime.
  dialog.show([modules, &dialog](Dialog::ListViewDialog::ListView& list) {
    // Returning here leaves out the rows and the uninstall command together, as both need the
    // module service.
    if (!modules) return;
    for (const Plugin::ModuleService::InstalledPackage& package : modules->getInstalledPackageList()) {
      auto row = std::make_unique<Dialog::ListViewDialog::ListViewItem>();
      row->cells = {package.name(), package.information(), package.archiveFile(), package.time()};
      // The key is the record path, which is not among the cells. The uninstall command hands it
      // on, so changing the visible texts does not affect which package is meant.
      row->key = package.recordPath();
      list.rows.push_back(std::move(row));
    }
    list.contextMenu().insertItem(L"アンインストール", [modules, &list, &dialog] {
      // The row is read when the command runs, not when it is inserted. The cast gives null when
      // there is no context item or it is of another type, and a row without a key is passed over
      // too.
      const auto* row = dynamic_cast<const Dialog::ListViewDialog::ListViewItem*>(list.contextItem);
      if (!row || row->key.empty()) return;
      modules->requestUninstallPackage(dialog.window(), {row->key});
    });
  });
}

// The folder of a path variable in the desktop's file manager. Without one (or when it cannot be
// started) the user is told the folder, to open it by hand.
void openFolder(const wchar_t* variable) {
  // The slash is appended before the expansion, which rewrites the path in place, so the warning
  // below shows the resulting folder and not the variable.
  std::wstring path = std::wstring(variable) + L"/";
  System::FileName::expandVariable(path);
  if (!Platform::openUri(Platform::fileUri(System::toNarrow(path)))) {
    Dialog::showWarning(L"フォルダを開けませんでした\n" + path);
  }
}

}  // namespace

// The order of the array sets the order of the rows, not the codes, which run 6, 7, 8, 5, 9. Two
// input plug-ins, one of them without information, and one general plug-in give two rows, with the
// kind texts of 6 and 9.
EtcMenu::Rows EtcMenu::pluginRows(const PluginGroups& groups) {
  Rows rows;
  // Pointers spare copying the five lists; they stay valid because the groups outlive the loop.
  const std::pair<const std::vector<Plugin::InputService::PluginInfo>*, int32_t> order[] = {
      {&groups.input, 6}, {&groups.output, 7}, {&groups.filter, 8}, {&groups.scriptModule, 5}, {&groups.common, 9}};
  for (const auto& [list, code] : order) {
    for (const Plugin::InputService::PluginInfo& info : *list) {
      if (info.information.empty()) continue;
      rows.push_back({info.name, info.information, kindText(code)});
    }
  }
  return rows;
}

// Unlike pluginRows this drops nothing: a script with empty information still gets its row.
EtcMenu::Rows EtcMenu::scriptRows(const std::vector<Effect::EffectService::ScriptFileInfo>& scripts) {
  Rows rows;
  rows.reserve(scripts.size());
  for (const auto& script : scripts) rows.push_back({script.name, script.information, kindText(script.categoryNumber)});
  return rows;
}

void EtcMenu::build() {
  Window::WindowMenu& menu = *target;
  menu.insertItem(L"プラグイン情報", showPluginInformation);
  menu.insertItem(L"スクリプト情報", showScriptInformation);
  menu.insertItem(L"パッケージ情報", showPackageInformation);
  menu.insertSeparator();
  Window::BaseMenu folders(menu, L"アプリケーションデータ");
  for (const auto& [text, variable] : Component::ExplorerComponent::applicationFolders()) {
    // The command runs long after the loop, so it takes its own copy of the pointer. The text
    // behind that pointer is not copied and must outlive the menu.
    folders.insertItem(text, [variable = variable] { openFolder(variable); });
  }
  Window::BaseMenu site(menu, L"ウェブサイト");
  site.insertItem(kSiteTitle, [] {
    // The main window is looked up at the click; without a window service a null parent is passed.
    const Window::WindowService* windows = Window::WindowService::instance();
    if (!Platform::showUri(windows ? windows->mainWindow() : nullptr, kSiteAddress)) {
      Dialog::showWarning(L"ウェブサイトを開けませんでした\n" + System::toWide(kSiteAddress));
    }
  });
  menu.insertSeparator();
  menu.insertItem(L"バージョン情報", [] { Dialog::showInformation(kVersionText, L"Kinelo Cutlay2"); });
}

}  // namespace Menu
