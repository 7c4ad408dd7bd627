// The timeline's window menu with its options, and the tempo grid dialog.
#include <functional>

#include "foundation/SettingService.h"
#include "platform/window/Menu.h"
#include "project/EditCommandAttributes.h"
#include "project/Scene.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/PopupMenu.h"

namespace Component {

namespace {

// An item with a check mark while the option is on; choosing it flips the option, then runs after.
void addToggle(Window::BaseMenu& menu, const wchar_t* text, int32_t& option, std::function<void()> after = {}) {
  // The option is captured by reference, so it has to outlive the menu's commands; the callers
  // pass members of the component and of the edit service.
  const Window::MenuItem item = menu.insertItem(text, [&option, after = std::move(after)] {
    option = option ? 0 : 1;
    // Runs after the flip, so a repaint already sees the new value.
    if (after) after();
  });
  // The mark is set once from the value at building time. Choosing the item changes the option but
  // not the mark, which is right again when the menu is next built.
  if (option) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
}

}  // namespace

// Adds the two display switches, the submenu of options and then the base class's entries. Grid
// and waveform go through EditCommand, while the submenu's toggles write their option directly.
void EditComponent::appendWindowMenu(Window::BaseMenu& menu) {
  const Window::MenuItem grid = menu.insertItem(L"グリッド(BPM)の表示", [this] {
    // TempoGrid is read when the item is chosen, not when the menu is built.
    Edit::EditCommand::setTempoGrid(TempoGrid, !TempoGrid);
    paint();
  });
  if (TempoGrid) Platform::checkMenuItem(grid.menu, static_cast<uint32_t>(grid.id), true);
  const Window::MenuItem waveform = menu.insertItem(L"音声波形の表示", [this] {
    Edit::EditCommand::setWaveform(DisplayWaveform, !DisplayWaveform);
    paint();
  });
  if (DisplayWaveform) Platform::checkMenuItem(waveform.menu, static_cast<uint32_t>(waveform.id), true);
  menu.insertSeparator();

  Window::BaseMenu options(menu, L"オプション");
  options.insertItem(L"グリッド(BPM)の設定", [this] { showGridDialog(); });
  options.insertSeparator();
  Edit::EditService& edit = *editService;
  // Handed only to toggles that should show at once; the ones without it change their option and
  // paint nothing here.
  const auto repaint = [this] { paint(); };
  addToggle(options, L"選択オブジェクトの追従", edit.MoveFrameFollowFocusObject);
  addToggle(options, L"シングルクリックでオブジェクトをフォーカス(レイヤー)", edit.SingleClickFocusLayerObject);
  addToggle(options, L"クリック時にオブジェクトのグループを選択(レイヤー)", edit.ClickLayerObjectSelectGroup);
  addToggle(options, L"オブジェクトのスナップ(レイヤー)", edit.LayerObjectMoveSnap);
  addToggle(options, L"カーソル移動のスナップ(レイヤー)", edit.CursorFrameMoveSnap);
  addToggle(options, L"マウスホイールで縦スクロール(レイヤー)", LayerWheelMode);
  addToggle(options, L"開始終了点移動時に隣接オブジェクトを移動", edit.MoveStartEndWithRelatedObject);
  addToggle(options, L"マウスホイールの拡大縮小を現在のフレーム基準にする", ZoomFrameByCursorFrame);
  addToggle(options, L"中間点追加・分割を現在のフレームで行う", edit.AddSectionSplitByCursorFrame);
  addToggle(options, L"メディアオブジェクトの長さ補正時に開始位置を固定する", edit.CorrectMediaLengthFixedStart);
  addToggle(options, L"動画ファイルのドラッグ＆ドロップ時に音声を分離", SeparateVideoAudio);
  addToggle(options, L"空のシーンへのドラッグ＆ドロップ時にシーン設定を合わせる", edit.AdjustSceneByDropFile);
  addToggle(options, L"音声波形を絶対値で表示", DisplayAbsoluteWaveform, repaint);
  addToggle(options, L"音声波形表示時はオブジェクト名を非表示", HideObjectNameWaveform, repaint);
  addToggle(options, L"オブジェクト名を常に先頭から表示", DisplayObjectNameFromHead);
  addToggle(options, L"オブジェクトの区間変更時に時間を表示", ShowMoveObjectTime);
  addToggle(options, L"対象レイヤー範囲を表示", DisplayLayerRange, repaint);
  addToggle(options, L"カーソルをフレーム範囲で表示", DisplayFrameCursorWide, repaint);
  // Moving the bar shifts the controls around it, so a plain paint would not be enough.
  addToggle(options, L"スクロールバーを上側に表示", displayScrollBarUp, [this] { relayoutAndPaint(); });

  WindowClientRenderTarget::appendWindowMenu(menu);
}

// Edits tempo, beat and offset of the current scene. The dialog works on its own items, so the
// scene is untouched until it has been accepted.
void EditComponent::showGridDialog() {
  Edit::Scene* s = scene();
  if (!s) return;
  Dialog::DialogTemplate dialog(L"グリッド(BPM)の設定");
  Dialog::DialogItemNumber* tempo = dialog.addNumber(L"テンポ", s->tempoBpm, 1.0, 1000.0);
  Dialog::DialogItemInteger* beat = dialog.addInteger(L"拍子", s->tempoBeat, 0, 100);
  Dialog::DialogItemNumber* offset = dialog.addNumber(L"基準時間", s->tempoOffset, -3600.0, 3600.0);
  // Left before beginEdit, so a dismissed dialog opens no update scope and notifies nobody.
  if (!dialog.create(0)) return;
  Setting::SettingService& settings = Setting::SettingService::get();
  Edit::UpdateSection scope = editService->beginEdit();
  // The scope carries the notification and the id of the changed scene; both are set before the
  // values are written, and the scope lasts to the end of the method.
  scope.notifySceneChanged = true;
  scope.value = s->id;
  // The item's value is narrowed to float here, and the defaults below are taken from the scene,
  // so both hold the identical rounded number.
  s->tempoBpm = static_cast<float>(tempo->value);
  s->tempoBeat = beat->value;
  s->tempoOffset = static_cast<float>(offset->value);
  // The values become the defaults of the next new scene as well.
  settings.TempoBeatPerMinute = s->tempoBpm;
  settings.TempoBeatTime = s->tempoBeat;
  settings.TempoOffsetTime = s->tempoOffset;
}

}  // namespace Component
