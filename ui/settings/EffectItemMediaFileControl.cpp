/*
 * Shows one media source and lets the user replace it. The label's click opens a menu whose
 * commands end in updateFile or selectScene; both write the item through writeValue with copying
 * to the selection switched off. The item holds either a path or a scene id, and reloadValue turns
 * whichever is set into the name field's text. Commands run from the menu or after a picker check
 * the row's token first, because the row may be gone by then.
 */
#include "ui/settings/EffectItemMediaFileControl.h"

#include "foundation/FileName.h"
#include "plugin/InputService.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/window/PopupMenu.h"

namespace Component {

// Without an input service or its table no extension counts as an image, so buildSourceMenu then
// marks a chosen file under the video entry.
bool isImageExtension(const std::wstring& extension) {
  Plugin::InputService* input = Plugin::InputService::instance();
  const auto table = input ? input->extTypeTable() : nullptr;
  return table && table->image.count(extension) > 0;
}

EffectItemMediaFileControl::EffectItemMediaFileControl(Window::WindowControlList& parent,
                                                       std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItemMediaFile& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0),
      nameField(valueArea, headerWidth + marginWidth) {
  label.text = itemLabel(*effect, item);
  label.toolTipText = fixedText(L"ファイル・シーンから選択");
  label.onClick = [this](Control::ButtonControl&) {
    if (!handleAltLabelClick(*this->effect)) showSourceMenu();
  };
  // The condition reads the item at each call, so the clear mark follows later changes of source.
  // Scene id 0 is a valid choice; only a negative id means none.
  setUpNameField(*this, nameField, [this] { return !this->item->path.empty() || this->item->scene >= 0; });
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

void EffectItemMediaFileControl::updateFile(const std::wstring& path) {
  WriteOptions options;
  options.copyToSelection = false;
  // The item's own store also drops the scene and the source's frame count.
  writeValue(
      *item, [this, &path] { item->setFilePath(path); }, options);
  nameField.paint();
}

void EffectItemMediaFileControl::selectScene(int32_t id) {
  WriteOptions options;
  options.copyToSelection = false;
  writeValue(
      *item, [this, id] { item->setScene(id); }, options);
  nameField.paint();
}

void EffectItemMediaFileControl::reloadValue() {
  const std::wstring& path = item->path;
  // The path is tested first and wins over a scene id. A stored L"C:\\a\\b.png" shows as "b.png",
  // while a path starting with '*' shows the buffer's name.
  if (!path.empty()) {
    nameField.text = isVirtualBuffer(path) ? fixedText(L"仮想バッファ") : fileNamePart(path);
  } else if (item->scene >= 0) {
    nameField.text = editService->getSceneName(item->scene);
  } else {
    nameField.text = fixedText(L"未選択");
  }
}

void EffectItemMediaFileControl::buildSourceMenu(Window::PopupMenu& menu) {
  const std::wstring& path = item->path;
  // At most one of the file entries is marked: "*tempbuffer" gives file = false and marks neither,
  // a file with an image extension marks the first, and a file with another extension the second.
  const bool file = !path.empty() && !isVirtualBuffer(path);
  const bool image = file && isImageExtension(System::FileName::getExtension(path));
  markRadio(menu.insertItem(L"画像ファイルから選択",
                            whileRowLives(token, [this] { selectFile(inputFileFilter(true).c_str()); })),
            image);
  markRadio(menu.insertItem(L"動画ファイルから選択",
                            whileRowLives(token, [this] { selectFile(inputFileFilter(false).c_str()); })),
            file && !image);
  menu.insertSeparator();
  // whileRowLives wraps commands without arguments, and this one receives the scene id, so the
  // same token check is written out here.
  appendSceneMenu(menu, item->scene, [this, alive = std::weak_ptr<int>(token)](int32_t id) {
    if (!alive.expired()) selectScene(id);
  });
  menu.insertSeparator();
  markRadio(menu.insertItem(L"仮想バッファ", whileRowLives(token, [this] { updateFile(kTempBufferPath); })),
            isVirtualBuffer(path));
}

void EffectItemMediaFileControl::showSourceMenu() {
  Window::PopupMenu menu;
  buildSourceMenu(menu);
  menu.show();
}

void EffectItemMediaFileControl::selectFile(const wchar_t* filter) {
  // The string is both the picker's start and its result. updateFile is reached only when the pick
  // was confirmed and the row still lives.
  std::wstring path = pickerStartPath(item->path);
  if (pickOpenFile(token, path, filter)) updateFile(path);
}

}  // namespace Component
