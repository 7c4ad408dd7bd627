/*
 * Lets the user order the input readers, edit the extensions each one handles and open a reader's
 * own settings. Rows hold a working copy of the extensions, and their order on screen stands for
 * the priority, so both reach the readers only after OK. Then the cached media is dropped and the
 * extension table updated, in that order, within one edit section. Settings changed in a reader's
 * own dialog do not pass through the rows, so Cancel here does not take them back.
 */
#include "ui/dialog/InputPluginDialog.h"

#include <cwctype>
#include <memory>

#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "render/CacheService.h"
#include "ui/dialog/DialogItems.h"

namespace Dialog {

namespace {

namespace Msg = Platform::Message;
namespace VK = Platform::VirtualKey;

// The comma is the only separator that gets through. Dots and blanks are dropped, so ".avi, .mp4"
// becomes "avi,mp4", but "avi mp4" becomes "avimp4".
bool isExtensionCharacter(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L',' || c == L'_' ||
         c == L'-';
}

std::wstring menuText(const std::wstring& text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Menu, text.c_str());
}

}  // namespace

std::wstring InputPluginDialog::filterExtensions(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (isExtensionCharacter(c)) out.push_back(c);
  }
  return out;
}

// Used for typed text, so ".AVI,Mp4" is stored as "avi,mp4". The lists read from a reader only go
// through filterExtensions and keep their case.
std::wstring InputPluginDialog::normalizeExtensions(const std::wstring& text) {
  std::wstring out = filterExtensions(text);
  // Only ASCII is left.
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

// ---- a reader's line ----

InputPluginDialog::InputPluginItem::InputPluginItem(Plugin::InputPlugin& reader)
    : name(menuText(reader.name)),
      extensions(filterExtensions(System::joinStrings(reader.getExtList(), L','))),
      plugin(&reader) {}

const std::wstring& InputPluginDialog::InputPluginItem::getText(int32_t column) {
  // Static, because the function returns a reference that must stay valid after the call.
  static const std::wstring none;
  if (column == 0) return name;
  if (column == 1) return extensions;
  return none;
}

void InputPluginDialog::InputPluginItem::beginEdit(int32_t column, DialogItem* editor) {
  if (column != 1) return;
  if (auto* text = dynamic_cast<DialogItemText*>(editor)) text->text = extensions;
}

void InputPluginDialog::InputPluginItem::endEdit(int32_t column, DialogItem* editor) {
  if (column != 1) return;
  auto* text = dynamic_cast<DialogItemText*>(editor);
  if (!text) return;
  extensions = normalizeExtensions(text->text);
  // An emptied cell, or one with nothing usable such as "...", goes back to the reader's standard
  // list, so editing cannot leave the cell blank unless that list is empty too.
  if (extensions.empty()) resetExtensions();
}

// Takes the extensions from the reader's file filter and not from its current list, which may hold
// earlier user changes. Only the row changes; the reader follows on OK.
void InputPluginDialog::InputPluginItem::resetExtensions() {
  extensions =
      filterExtensions(System::joinStrings(System::FileName::getFilterExtensions(plugin->fileFilter.c_str()), L','));
}

// ---- the dialog ----

bool InputPluginDialog::show() {
  Plugin::InputService& input = Plugin::InputService::get();
  // May be null, so each later use tests it.
  Cache::CacheService* caches = Cache::CacheService::instance();
  // No waveform build may read through a reader while the order and the tables change.
  if (caches) caches->waveform.pause();

  auto view = std::make_unique<ListView>(400, true, true);
  view->addColumn(L"プラグイン(優先順位)", 300);
  auto editor = std::make_unique<DialogItemText>();
  editor->label = L"";
  editor->required = false;
  // Taken before the move below, which hands the editor to the column and empties the unique_ptr.
  DialogItemText* editorItem = editor.get();
  view->addColumn(L"拡張子", 400, std::move(editor));
  // Enter stores the cell at once.
  editorItem->messageHook = [this](Window::WindowMouse*, uint32_t message, uintptr_t wParam, intptr_t) {
    // listView is still null until the list is appended and is null again after create, hence the
    // test.
    if (message == Msg::KeyDown && wParam == VK::Return && listView) listView->commitEdit();
    return false;
  };
  note = L"プラグイン項目の右クリックメニューから設定が出来ます";
  // Rows start in the service's current reader order, so pressing OK without moving anything keeps
  // the readers in that sequence.
  for (const std::shared_ptr<Plugin::InputPlugin>& reader : input.readers()) {
    view->rows.push_back(std::make_unique<InputPluginItem>(*reader));
  }
  listView = append(std::move(view));

  Window::PopupMenu& menu = listView->contextMenu();
  menu.insertItem(L"先頭に移動", [this] {
    if (listView->contextItem) listView->moveItem(listView->getItemLine(listView->contextItem), 0);
  });
  menu.insertItem(L"最後に移動", [this] {
    if (listView->contextItem) {
      // Lines count from zero: with three readers the last line is 2.
      listView->moveItem(listView->getItemLine(listView->contextItem), listView->lineCount() - 1);
    }
  });
  menu.insertSeparator();
  menu.insertItem(L"拡張子を標準に戻す", [this] {
    if (auto* row = dynamic_cast<InputPluginItem*>(listView->contextItem)) {
      row->resetExtensions();
      listView->update();
    }
  });
  menu.insertSeparator();
  settingItem_ = menu.insertItem(L"プラグインの設定", [this] {
    auto* row = dynamic_cast<InputPluginItem*>(listView->contextItem);
    // The flag is tested here as well as in onContextMenu, so a reader without settings is never
    // asked to show them.
    if (!row || (row->plugin->flags & Plugin::InputPlugin::HasSetting) == 0) return;
    // The reader's own dialog is parented on this one.
    row->plugin->showSetting(Platform::toolkitWindow(window()));
  });
  // The menu is shared by all rows, so the settings entry is switched on or off for the row that
  // was clicked.
  listView->onContextMenu = [this] {
    const auto* row = dynamic_cast<const InputPluginItem*>(listView->contextItem);
    if (!row) return;
    const bool hasSetting = (row->plugin->flags & Plugin::InputPlugin::HasSetting) != 0;
    Platform::enableMenuItem(settingItem_.menu, static_cast<uint32_t>(settingItem_.id), hasSetting);
  };

  const bool submitted = create(700);
  // The local pointer keeps the list reachable for reading the result, while the cleared member
  // stops the message hook from using it.
  ListView* list = listView;
  listView = nullptr;
  if (!submitted) return false;

  const std::vector<InputPluginItem*> order = list->getItemViewList();
  for (size_t i = 0; i < order.size(); ++i) {
    // The top row gets priority 0, the next 1 and so on, following the order on screen.
    order[i]->plugin->priority = static_cast<int32_t>(i);
    order[i]->plugin->setExtList(order[i]->extensions);
  }
  // Held until the function returns, so clearing the caches and updating the table both fall
  // within the section.
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  if (caches) {
    // Every media store, the VRAM one among them (it holds pictures by path too), the open files
    // and the reload counter: the readers' new order applies to everything shown from now on.
    caches->clearCaches();
  } else {
    // Without a cache service, the open file handles and the media generation are still dealt
    // with, as readers may now be chosen differently.
    input.clearFileHandleCache();
    Cache::raiseMediaGeneration();
  }
  // Comes after the loop, when every reader has its new priority and extension list.
  input.updateExtTypeList();
  return true;
}

}  // namespace Dialog
