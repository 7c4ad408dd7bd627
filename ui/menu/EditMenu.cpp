// "編集": cursor moves, object commands, frame-range and multiple selection, alignment, focus
// moves, media nudges, the text command, layer and scene commands, plug-in entries, undo and redo,
// and the cache.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "foundation/EventService.h"
#include "plugin/CommonPluginService.h"
#include "project/CommandHooks.h"
#include "project/EditCommand.h"
#include "project/EditCommandAlign.h"
#include "project/EditCommandAttributes.h"
#include "project/EditCommandClipboard.h"
#include "project/EditCommandMedia.h"
#include "project/EditCommandObjects.h"
#include "project/EditCommandSections.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "ui/menu/MainMenus.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/timeline/EditComponent.h"

namespace Menu {

namespace {

namespace EditCommand = Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;

Edit::Scene* currentScene() {
  Edit::EditService* edit = Edit::EditService::instance();
  return edit ? edit->currentScene.get() : nullptr;
}

// The new range stored, the time gauge repainted and the frame-range listeners told; nothing when
// it stays.
void storeRange(Edit::Scene& scene, EditMenu::FrameRange range) {
  if (range.start == scene.rangeStart && range.end == scene.rangeEnd) return;
  scene.rangeStart = range.start;
  scene.rangeEnd = range.end;
  if (const auto& repaint = Edit::CommandHooks::instance().repaintTimeGauge) repaint();
  if (Event::EventService* events = Event::EventService::instance()) {
    events->frameSelectionListeners.fire(range.start, range.end);
  }
}

bool hasRange() {
  const Edit::Scene* s = currentScene();
  return s && s->rangeStart >= 0 && s->rangeEnd >= 0;
}

Component::EditLayerObjectControl* objectArea() {
  Component::EditComponent* timeline = Component::EditComponent::instance();
  return timeline ? &timeline->layerObjects : nullptr;
}

Component::EditLayerHeaderControl* layerHeaders() {
  Component::EditComponent* timeline = Component::EditComponent::instance();
  return timeline ? &timeline->layerHeader : nullptr;
}

// Show/hide and lock: the first target's state decides for all.
template <typename Get, typename Set>
void toggleTargets(Get get, Set set) {
  const Edit::Scene* s = currentScene();
  if (!s) return;
  const std::vector<ObjectPtr> targets = EditCommand::getTargets(*s);
  if (!targets.empty()) set(targets, !get(*targets.front()));
}

bool isShown(const Edit::Object& object) { return !object.effects.empty() && !object.effects.front()->disabled; }

bool isLocked(const Edit::Object& object) { return !object.effects.empty() && object.effects.front()->locked; }

void copyImage(bool withAlpha) {
  if (Component::PreviewEditComponent* preview = Component::PreviewEditComponent::instance()) {
    preview->copyImageToClipboard(withAlpha);
  }
}

// The one target, or none with several or none.
ObjectPtr singleTarget() {
  const Edit::Scene* s = currentScene();
  if (!s) return nullptr;
  if (!s->selection.objects.empty()) return s->selection.objects.size() == 1 ? s->selection.objects.front() : nullptr;
  const ObjectPtr& focus = s->focusObject();
  return focus && focus->layer >= 0 ? focus : nullptr;
}

void addMoveMenu(Window::WindowMenu& menu, Edit::EditService* edit) {
  Window::WindowMenu move = menu.insertSubMenu(L"移動");
  move.insertItem(L"次のフレームに移動", [edit] { edit->setCursorFrame(edit->currentScene->cursorFrame + 1); })
      .setShortcut(0x27);
  move.insertItem(L"前のフレームに移動", [edit] { edit->setCursorFrame(edit->currentScene->cursorFrame - 1); })
      .setShortcut(0x25);
  move.insertItem(L"次のセクションに移動", [] { EditCommand::jumpToNextSection(); }).setShortcut(0x28);
  move.insertItem(L"前のセクションに移動", [] { EditCommand::jumpToPreviousSection(); }).setShortcut(0x26);
  move.insertItem(L"先頭のフレームに移動", [edit] { edit->setCursorFrame(0); }).setShortcut(0x24);
  move.insertItem(L"最後のフレームに移動", [edit] { edit->setCursorFrame(edit->currentScene->lastFrame); })
      .setShortcut(0x23);
  move.insertItem(L"選択開始フレームに移動",
                  [edit] {
                    const Edit::Scene& s = *edit->currentScene;
                    edit->setCursorFrame(s.rangeStart >= 0 && s.rangeEnd >= 0 ? s.rangeStart : 0);
                  })
      .setShortcut(0);
  move.insertItem(L"選択終了フレームに移動",
                  [edit] {
                    const Edit::Scene& s = *edit->currentScene;
                    edit->setCursorFrame(s.rangeStart >= 0 && s.rangeEnd >= 0 ? s.rangeEnd : s.lastFrame);
                  })
      .setShortcut(0);
  move.insertSeparator();
  struct Custom {
    const wchar_t* next;
    const wchar_t* previous;
    std::wstring Edit::EditSettings::*text;
    int32_t nextKey, previousKey;
  };
  for (const Custom& c :
       {Custom{L"カスタムフレーム次移動A", L"カスタムフレーム前移動A", &Edit::EditSettings::CustomMoveFrameA, 0x22,
               0x21},
        {L"カスタムフレーム次移動B", L"カスタムフレーム前移動B", &Edit::EditSettings::CustomMoveFrameB, 0, 0},
        {L"カスタムフレーム次移動C", L"カスタムフレーム前移動C", &Edit::EditSettings::CustomMoveFrameC, 0, 0},
        {L"カスタムフレーム次移動D", L"カスタムフレーム前移動D", &Edit::EditSettings::CustomMoveFrameD, 0, 0}}) {
    const auto text = c.text;
    move.insertItem(c.next, [edit, text] { edit->moveCursorByText(edit->*text, 1); }).setShortcut(c.nextKey);
    move.insertItem(c.previous, [edit, text] { edit->moveCursorByText(edit->*text, -1); }).setShortcut(c.previousKey);
  }
  move.insertSeparator();
  move.insertItem(L"指定時間に移動", [] { EditCommand::jumpToTime(); }).setShortcut(0);
}

void addObjectItems(Window::WindowMenu& menu, Edit::EditService* edit) {
  const auto targets = [edit] { return edit->hasTargets(); };
  const auto item = [&menu](const wchar_t* text, std::function<void()> command, std::function<bool()> enabled,
                            int32_t key) {
    menu.insertItem(text, std::move(command)).setEnableCondition(std::move(enabled)).setShortcut(key);
  };
  item(
      L"オブジェクトを切り取り", [] { EditCommand::cutObject(false); }, targets, 0x4058);
  item(
      L"オブジェクトをコピー", [] { EditCommand::copyObject(); }, targets, 0x4043);
  item(
      L"オブジェクトを貼り付け", [] { EditCommand::pasteObject(); }, [edit] { return edit->hasObjectClipboard(); },
      0x4056);
  item(
      L"オブジェクトを削除", [] { EditCommand::deleteObject(); }, targets, 0x2E);
  item(
      L"オブジェクトを複製", [] { EditCommand::duplicateObject(); }, targets, 0x4044);
  item(
      L"オブジェクトを分割", [edit] { EditCommand::splitObject(edit->currentScene->cursorFrame); },
      [edit] { return edit->canSplitAtCursor(); }, 0x53);
  menu.insertSeparator();
  item(
      L"オブジェクトを左側に詰める", [] { EditCommand::removeObjectLeftGap(); }, targets, 0);
  item(
      L"オブジェクトを切り取りして詰める", [] { EditCommand::cutObject(true); }, targets, 0x6058);
  item(
      L"オブジェクトを切り出し", [] { EditCommand::trimObject(); }, [edit] { return edit->hasTargets() && hasRange(); },
      0x4054);
  item(
      L"オブジェクトの長さを変更", [] { EditCommand::changeObjectLength(); }, targets, 0);
  item(
      L"オブジェクト名を変更",
      [] {
        if (const ObjectPtr target = singleTarget()) EditCommand::renameObject(target);
      },
      targets, 0x71);
  item(
      L"オブジェクトの表示・非表示",
      [] {
        toggleTargets(isShown, [](const std::vector<ObjectPtr>& t, bool v) { EditCommand::setEnableObject(t, v); });
      },
      targets, 0);
  item(
      L"オブジェクトのアンカー操作をロック",
      [] {
        toggleTargets(isLocked, [](const std::vector<ObjectPtr>& t, bool v) { EditCommand::setLockObject(t, v); });
      },
      targets, 0);
  menu.insertSeparator();
  item(
      L"選択範囲を切り取り", [] { EditCommand::cutSelectedRange(false); }, hasRange, 0);
  item(
      L"選択範囲を切り取りして詰める", [] { EditCommand::cutSelectedRange(true); }, hasRange, 0x202E);
  menu.insertSeparator();
  menu.insertItem(L"クリップボードにイメージをコピー", [] { copyImage(false); }).setShortcut(0);
  menu.insertItem(L"クリップボードにイメージをコピー(背景透過)", [] { copyImage(true); }).setShortcut(0);
  menu.insertSeparator();
  item(
      L"オブジェクトの中間点を追加", [edit] { EditCommand::createSection(edit->currentScene->cursorFrame); },
      [edit] { return edit->canCreateSectionAtCursor(); }, 0x50);
  item(
      L"オブジェクトの中間点を削除", [edit] { EditCommand::deleteSection(edit->currentScene->cursorFrame); },
      [edit] { return edit->canDeleteSectionAtCursor(); }, 0x2050);
  menu.insertSeparator();
  item(
      L"オブジェクトのグループ化", [] { EditCommand::setGroup(); }, [edit] { return edit->hasMultipleSelection(); },
      0x4047);
  item(
      L"オブジェクトのグループ解除", [] { EditCommand::clearGroup(); }, [edit] { return edit->areTargetsGrouped(); },
      0x6047);
  menu.insertSeparator();
}

void addSelectionMenus(Window::WindowMenu& menu) {
  Window::WindowMenu range = menu.insertSubMenu(L"フレーム範囲選択");
  range.insertItem(L"現在のフレームを選択開始フレームにする", EditMenu::setRangeStartAtCursor).setShortcut(0xDB);
  range.insertItem(L"現在のフレームを選択終了フレームにする", EditMenu::setRangeEndAtCursor).setShortcut(0xDD);
  range.insertItem(L"フレーム範囲選択を解除", EditMenu::clearRange).setEnableCondition(hasRange).setShortcut(0);

  Window::WindowMenu select = menu.insertSubMenu(L"オブジェクト複数選択");
  using Area = Component::EditLayerObjectControl;
  for (const auto& [text, command] :
       {std::pair{L"全てのオブジェクトを選択", &Area::selectAllObjects},
        {L"現在のフレーム以降に開始するオブジェクトを選択", &Area::selectObjectsStartingAfterCursor},
        {L"現在のフレーム以前に終了するオブジェクトを選択", &Area::selectObjectsEndingBeforeCursor},
        {L"現在のフレーム上にあるオブジェクトを選択", &Area::selectObjectsAtCursor}}) {
    select
        .insertItem(text,
                    [command = command] {
                      if (Area* area = objectArea()) (area->*command)();
                    })
        .setShortcut(0);
  }

  Window::WindowMenu align = menu.insertSubMenu(L"オブジェクト整列");
  const auto multiple = [] {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit && edit->hasMultipleSelection();
  };
  const auto alignItem = [&align, &multiple](const wchar_t* text, void (*command)(const ObjectPtr&)) {
    align.insertItem(text, [command] { command(nullptr); }).setEnableCondition(multiple).setShortcut(0);
  };
  alignItem(L"オブジェクトの開始点を揃える", EditCommand::alignObjectStart);
  alignItem(L"オブジェクトの終了点を揃える", EditCommand::alignObjectEnd);
  alignItem(L"オブジェクトの開始終了点を揃える", EditCommand::alignObjectStartEnd);
  align.insertSeparator();
  alignItem(L"オブジェクトを詰めて開始位置を揃える", EditCommand::moveAlignObjectStart);
  alignItem(L"オブジェクトを詰めて終了位置を揃える", EditCommand::moveAlignObjectEnd);
  align.insertSeparator();
  align.insertItem(L"オブジェクトを均等配置", [] { EditCommand::changeObjectSpaceEvenly(); })
      .setEnableCondition(multiple)
      .setShortcut(0);
  menu.insertSeparator();
}

void addFocusItems(Window::WindowMenu& menu) {
  menu.insertItem(L"現在のフレームのオブジェクトを選択", EditMenu::cycleFocusAtCursor).setShortcut(0x09);
  menu.insertItem(L"次のオブジェクトを選択", [] { EditMenu::focusNeighbour(1); }).setShortcut(0xBE);
  menu.insertItem(L"前のオブジェクトを選択", [] { EditMenu::focusNeighbour(-1); }).setShortcut(0xBC);
  menu.insertSeparator();
}

void addMediaMenu(Window::WindowMenu& menu) {
  Window::WindowMenu media = menu.insertSubMenu(L"メディア操作");
  const auto focus = [] {
    const Edit::Scene* s = currentScene();
    return s && s->focusObject() != nullptr;
  };
  const auto item = [&media, &focus](const wchar_t* text, std::function<void()> command, int32_t key) {
    media.insertItem(text, std::move(command)).setEnableCondition(focus).setShortcut(key);
  };
  item(
      L"メディアを上に移動", [] { EditCommand::moveFocusObjectPosition(0, -1); }, 0x68);
  item(
      L"メディアを下に移動", [] { EditCommand::moveFocusObjectPosition(0, 1); }, 0x62);
  item(
      L"メディアを左に移動", [] { EditCommand::moveFocusObjectPosition(-1, 0); }, 0x64);
  item(
      L"メディアを右に移動", [] { EditCommand::moveFocusObjectPosition(1, 0); }, 0x66);
  item(
      L"メディアを拡大", [] { EditCommand::changeFocusObjectZoom(1); }, 0x6B);
  item(
      L"メディアを縮小", [] { EditCommand::changeFocusObjectZoom(-1); }, 0x6D);
  item(
      L"メディアを左回転", [] { EditCommand::changeFocusObjectRotation(-1); }, 0x6F);
  item(
      L"メディアを右回転", [] { EditCommand::changeFocusObjectRotation(1); }, 0x6A);
  media.insertItem(L"メディアを画面にフィット", [] { EditCommand::fitMediaToScreen(); })
      .setEnableCondition([] { return EditCommand::canFitMediaToScreen(); })
      .setShortcut(0);
  media.insertSeparator();
  media.insertItem(L"テキストを編集", EditMenu::editObjectText)
      .setEnableCondition([] {
        const EditMenu::ObjectTextEditor& editor = EditMenu::textEditor();
        const ObjectPtr target = editor.findTextItem ? singleTarget() : nullptr;
        return target && editor.findTextItem(*target);
      })
      .setShortcut(0x4045);
}

void addLayerMenu(Window::WindowMenu& menu, Edit::EditService* edit) {
  Window::WindowMenu layer = menu.insertSubMenu(L"レイヤー操作");
  layer.insertItem(L"現在のレイヤーをロック", [] { EditCommand::toggleCurrentLayerLock(); }).setShortcut(0);
  layer.insertItem(L"現在のレイヤーを表示/非表示", [] { EditCommand::toggleCurrentLayerHide(); }).setShortcut(0);
  using Headers = Component::EditLayerHeaderControl;
  for (const auto& [text, command] : {std::pair{L"現在のレイヤー名を変更", &Headers::renameLayer},
                                      {L"現在のレイヤーの上に挿入", &Headers::insertLayer},
                                      {L"現在のレイヤーを削除", &Headers::deleteLayer}}) {
    layer
        .insertItem(text,
                    [edit, command = command] {
                      if (Headers* headers = layerHeaders()) (headers->*command)(edit->currentScene->cursorLayer);
                    })
        .setShortcut(0);
  }
}

void addSceneMenu(Window::WindowMenu& menu, Edit::EditService* edit) {
  Window::WindowMenu scene = menu.insertSubMenu(L"シーン操作");
  scene.insertItem(L"シーンを新規作成", [edit] { edit->createSceneFromCurrent(edit->currentScene->id); })
      .setShortcut(0);
  scene.insertItem(L"現在のシーンを複製", [edit] { edit->duplicateScene(edit->currentScene->id); }).setShortcut(0);
  scene.insertItem(L"現在のシーンを削除", [edit] { edit->deleteScene(edit->currentScene->id); }).setShortcut(0);
  scene.insertItem(L"現在のシーン名を変更", [edit] { edit->renameScene(edit->currentScene->id); }).setShortcut(0);
  scene.insertItem(L"現在のシーンを設定", [edit] { edit->openSceneSetting(edit->currentScene->id); }).setShortcut(0);
  scene.insertSeparator();
  scene
      .insertItem(L"オブジェクトが参照しているシーンに移動",
                  [edit] {
                    const std::vector<ObjectPtr> targets = EditCommand::getTargets(*edit->currentScene);
                    if (!targets.empty()) edit->selectSceneOfEffect(*targets.front());
                  })
      .setShortcut(0);
  scene.insertItem(L"次のシーンに進む(表示履歴)", [edit] { edit->selectNextScene(); }).setShortcut(0x10BE);
  scene.insertItem(L"前のシーンに戻る(表示履歴)", [edit] { edit->selectPreviousScene(); }).setShortcut(0x10BC);
}

void addUndoItems(Window::WindowMenu& menu) {
  menu.insertSeparator();
  menu.insertItem(L"元に戻す", [] { Undo::UndoService::get().undo(); })
      .setEnableCondition([] {
        const Edit::Scene* s = currentScene();
        return s && s->redoCount < s->undoGroups.size();
      })
      .setShortcut(0x405A);
  menu.insertItem(L"やり直し", [] { Undo::UndoService::get().redo(); })
      .setEnableCondition([] {
        const Edit::Scene* s = currentScene();
        return s && s->redoCount > 0;
      })
      .setShortcut(0x605A);
  menu.insertSeparator();
  menu.insertItem(L"キャッシュを破棄",
                  [] {
                    if (Plugin::CommonPluginService* plugins = Plugin::CommonPluginService::instance())
                      plugins->clearCache();
                  })
      .setShortcut(0x74);
}

}  // namespace

EditMenu::FrameRange EditMenu::rangeStartAt(FrameRange range, int32_t cursor, int32_t lastFrame) {
  if (range.end >= 0 && cursor <= range.end) return {cursor, range.end};
  return cursor <= lastFrame ? FrameRange{cursor, lastFrame} : FrameRange{lastFrame, cursor};
}

EditMenu::FrameRange EditMenu::rangeEndAt(FrameRange range, int32_t cursor) {
  return {range.start >= 0 && range.start <= cursor ? range.start : 0, cursor};
}

void EditMenu::setRangeStartAtCursor() {
  if (Edit::Scene* s = currentScene())
    storeRange(*s, rangeStartAt({s->rangeStart, s->rangeEnd}, s->cursorFrame, s->lastFrame));
}

void EditMenu::setRangeEndAtCursor() {
  if (Edit::Scene* s = currentScene()) storeRange(*s, rangeEndAt({s->rangeStart, s->rangeEnd}, s->cursorFrame));
}

void EditMenu::clearRange() {
  if (Edit::Scene* s = currentScene()) storeRange(*s, {-1, -1});
}

ObjectPtr EditMenu::findFocusCycleObject(const Edit::Scene& scene) {
  const int32_t x = scene.cursorFrame;
  const auto layers = static_cast<int32_t>(scene.layers.size());
  if (layers <= 0) return nullptr;
  const ObjectPtr& focus = scene.focusObject();
  const int32_t b = focus && focus->layer >= 0 && focus->start <= x && x <= focus->end ? focus->layer + 1 : 0;
  for (int32_t i = 0; i < layers; ++i) {
    const Edit::LayerEntry& layer = scene.layerEntry((b + i) % layers);
    const auto found = layer.lowerBoundObjectEnd(x);
    if (found != layer.objects.end() && (*found)->start <= x) return *found;
  }
  return nullptr;
}

void EditMenu::cycleFocusAtCursor() {
  Edit::EditService* edit = Edit::EditService::instance();
  if (!edit || !edit->currentScene) return;
  const ObjectPtr found = findFocusCycleObject(*edit->currentScene);
  if (found && found != edit->currentScene->focusObject()) edit->setFocusObject(found);
}

ObjectPtr EditMenu::findNeighbour(const Edit::Scene& scene, int32_t direction) {
  const ObjectPtr& focus = scene.focusObject();
  if (!focus || focus->layer < 0) return nullptr;
  const Edit::LayerEntry& layer = scene.layerEntry(focus->layer);
  if (direction > 0) {
    const auto next = layer.lowerBoundObjectEnd(focus->end + 1);
    return next != layer.objects.end() ? *next : nullptr;
  }
  const auto after = layer.upperBoundObjectStart(focus->start - 1);
  return after != layer.objects.begin() ? *(after - 1) : nullptr;
}

void EditMenu::focusNeighbour(int32_t direction) {
  Edit::EditService* edit = Edit::EditService::instance();
  if (!edit || !edit->currentScene) return;
  const ObjectPtr found = findNeighbour(*edit->currentScene, direction);
  if (!found) return;
  edit->setFocusObject(found);
  edit->setCursorFrame(found->start);
}

void EditMenu::build() {
  Window::WindowMenu& menu = *target;
  Edit::EditService* edit = Edit::EditService::instance();
  // A start-up without the model (some tests of the start-up) gets the plug-ins' entries alone.
  if (!edit) {
    addCommonPluginMenu(menu, L"プラグイン", &Plugin::CommonPluginService::editMenus,
                        &Plugin::CommonPluginService::editMenuCallback);
    return;
  }
  addMoveMenu(menu, edit);
  menu.insertSeparator();
  addObjectItems(menu, edit);
  addSelectionMenus(menu);
  addFocusItems(menu);
  addMediaMenu(menu);
  addLayerMenu(menu, edit);
  addSceneMenu(menu, edit);
  addCommonPluginMenu(menu, L"プラグイン", &Plugin::CommonPluginService::editMenus,
                      &Plugin::CommonPluginService::editMenuCallback);
  addUndoItems(menu);
}

}  // namespace Menu
