// The object area's context menus (the empty-area menu and the object menu) and its selection
// commands, which the Edit menu also calls.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/window/Menu.h"
#include "plugin/CommonPluginService.h"
#include "project/EditCommand.h"
#include "project/EditCommandAlias.h"
#include "project/EditCommandAlign.h"
#include "project/EditCommandAttributes.h"
#include "project/EditCommandClipboard.h"
#include "project/EditCommandMedia.h"
#include "project/EditCommandObjects.h"
#include "project/EditCommandSections.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/menu/EffectMenus.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/window/PopupCommandMenu.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

namespace EditCommand = Edit::EditCommand;

// Only ever disables: an item whose condition holds stays as it was inserted. Works by command id,
// whereas greySubMenu has to go by position in the parent.
void grey(const Window::MenuItem& item, bool enabled) {
  if (!enabled) Platform::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
}

void greySubMenu(const Window::BaseMenu& parent, const Window::BaseMenu& sub, bool enabled) {
  if (!enabled) Platform::enableMenuItemByPosition(parent.menu(), parent.getSubMenuPosition(sub), false);
}

// "プラグイン": the entries the general plug-ins registered for this menu, in registration order,
// each running its plug-in's callback; nothing when there are none.
void addPluginEntries(Window::BaseMenu& menu, const std::vector<std::unique_ptr<Plugin::CommonMenuHandle>>& (
                                                  Plugin::CommonPluginService::*registry)() const) {
  // The caller picks the registry through a member pointer, so one routine serves both the layer
  // and the object menus. Returning before the sub menu is built keeps an empty "プラグイン" entry out
  // of the menu.
  const Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
  if (!service || (service->*registry)().empty()) return;
  Window::BaseMenu list(menu, L"プラグイン");
  for (const auto& entry : (service->*registry)()) {
    const Plugin::CommonMenuHandle* handle = entry.get();
    // The callback holds a bare pointer to a handle the registry owns, so the plug-in's entry has
    // to stay registered while the menu can still run it. The service is fetched again because the
    // callback runs later than this loop.
    list.insertItem(handle->name.c_str(), [handle] {
      if (Plugin::CommonPluginService* s = Plugin::CommonPluginService::instance()) s->callEditSection(*handle);
    });
  }
}

}  // namespace

// Turns the click into a layer, a frame and perhaps an object, lets the click act on the selection
// or the cursor layer, and only then picks the menu, since that choice reads the selection.
void EditLayerObjectControl::onContextMenu(int32_t x, int32_t y) {
  Edit::Scene* s = currentScene();
  if (!s) return;
  // At least 1, so that the clamp's upper bound cannot fall below its lower one: a scene without
  // layers gives clamp(…, 0, 0), where a bound of -1 would be undefined behaviour.
  const int32_t layers = std::max(static_cast<int32_t>(s->layers.size()), 1);
  const int32_t layer = std::clamp(layerAt(y), 0, layers - 1);
  auto frame = static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), 0, INT32_MAX));
  const bool ctrl = keyDown(Platform::VirtualKey::Control);
  // With Ctrl held no object is looked up, so the click does not go through clickSelectObject, and
  // the entries that need an object under the pointer are greyed or left out.
  const std::shared_ptr<Edit::Object> target = ctrl ? nullptr : hitObject(x, y);
  int32_t point = -1;

  Window::PopupMenu menu;
  if (target) {
    editService->clickSelectObject(this, target, editService->ClickLayerObjectSelectGroup != 0);
    point = hitSection(*target, x);
  } else if (editService->setCursorLayer(layer)) {
    owner_.redraw(false, true, false, false);
  }
  if (editService->LayerObjectMoveSnap) {
    // d starts at the full radius and comes back as the distance to the snap point; it is applied
    // only when shorter than the radius. Frame 100 with d = -3 becomes 97; frame 2 with d = -4
    // stops at 0.
    int32_t d = snapRadius();
    if (snapFrame(frame, d, false, true, true) && std::abs(d) < snapRadius()) frame = std::max(frame + d, 0);
  }
  // Taken after snapping, so a split at the click uses the same frame as the guide line.
  const int32_t split = editService->AddSectionSplitByCursorFrame ? s->cursorFrame : frame;
  drawGuideLine(frame);
  // The selection decides, not the object hit: a right click on an empty spot while objects are
  // selected opens the object menu with a null target.
  if (s->selection.objects.empty()) {
    buildAreaMenu(menu, *s, layer, frame, ctrl);
  } else {
    buildObjectMenu(menu, *s, {target, layer, frame, split, point});
  }
  // restoreOverlay takes the guide line off again, so it is handed to show() instead of being
  // called while the menu still needs the line.
  menu.show([this] { restoreOverlay(); });
}

void EditLayerObjectControl::buildAreaMenu(Window::PopupMenu& menu, const Edit::Scene& s, int32_t layer, int32_t frame,
                                           bool ctrl) {
  // The two object menus share a group, the filter effects have one of their own.
  struct Add {
    const wchar_t* label;
    uint8_t kind;
    bool separatorAfter;
  };
  for (const Add& a : {Add{L"メディアオブジェクトを追加", 200, false},
                       {L"フィルタオブジェクトを追加", 202, true},
                       {L"フィルタ効果を追加", 201, true}}) {
    Window::BaseMenu add(menu, a.label);
    Menu::buildObjectAddMenu(add, layer, frame, a.kind);
    // Has to follow the filling of the sub menu: one that received no entries is greyed.
    greySubMenu(menu, add, Platform::getMenuItemCount(add.menu()) > 0);
    if (a.separatorAfter) menu.insertSeparator();
  }
  // A negative end means no range is set; start 0 with end 0 still counts as one.
  const bool hasRange = s.rangeStart >= 0 && s.rangeEnd >= 0;
  const bool canPaste = !editService->objectClipboard.objects.empty();
  menu.insertEntries({
      {L"貼り付け", canPaste, [layer, frame] { EditCommand::pasteObject(layer, frame); }},
      {L"空のフレームを挿入", true, [frame] { EditCommand::insertNullFrame(frame); }},
      {},
      {L"選択範囲を切り取り", hasRange, [] { EditCommand::cutSelectedRange(false); }},
      {L"選択範囲を切り取りして詰める", hasRange, [] { EditCommand::cutSelectedRange(true); }},
      {},
  });
  {
    Window::BaseMenu select(menu, L"オブジェクト選択");
    // These callbacks capture the control itself, so it must outlive the menu.
    select.insertEntries({
        {L"全てのオブジェクトを選択", true, [this] { selectAllObjects(); }},
        {L"現在のフレーム以降に開始するオブジェクトを選択", true, [this] { selectObjectsStartingAfterCursor(); }},
        {L"現在のフレーム以前に終了するオブジェクトを選択", true, [this] { selectObjectsEndingBeforeCursor(); }},
        {L"現在のフレーム上にあるオブジェクトを選択", true, [this] { selectObjectsAtCursor(); }},
    });
    // A selection made without Ctrl would end as soon as the menu closes.
    greySubMenu(menu, select, ctrl);
  }
  addPluginEntries(menu, &Plugin::CommonPluginService::layerMenus);
  menu.insertSeparator();
  owner_.appendWindowMenu(menu);
}

// The caller passes `at` as a temporary that is gone before menu.show() can run a command. The
// callbacks therefore copy what they use; the copied shared_ptr also keeps the object alive, while
// a capture by reference would dangle.
void EditLayerObjectControl::buildObjectMenu(Window::PopupMenu& menu, const Edit::Scene& s, const MenuPlace& at) {
  const std::shared_ptr<Edit::Object>& target = at.target;
  const int32_t layer = at.layer, frame = at.frame, split = at.split, point = at.point;
  const Edit::Selection& selection = s.selection;
  const bool hasRange = s.rangeStart >= 0 && s.rangeEnd >= 0;
  const bool canPaste = !editService->objectClipboard.objects.empty();
  // Without a selection the focused object can still serve as the target, provided it lies on a
  // layer (not negative).
  const bool targets = !selection.objects.empty() || (s.focusObject() && s.focusObject()->layer >= 0);
  const std::vector<std::shared_ptr<Edit::Object>> objects = EditCommand::getTargets(s);
  // One divisible target is enough. The end frame belongs to the object, so for frames 10 to 20 a
  // split at 11 through 20 passes, while 10 would leave nothing on the left.
  const bool splittable = std::any_of(objects.begin(), objects.end(),
                                      [split](const auto& o) { return o->start < split && split <= o->end; });
  menu.insertEntries({
      {L"切り取り", targets, [] { EditCommand::cutObject(false); }},
      {L"コピー", targets, [] { EditCommand::copyObject(); }},
      {L"貼り付け", canPaste, [layer, frame] { EditCommand::pasteObject(layer, frame); }},
      {L"削除", targets, [] { EditCommand::deleteObject(); }},
      {L"複製", targets, [] { EditCommand::duplicateObject(); }},
      {L"分割", splittable, [split] { EditCommand::splitObject(split); }},
      {},
      {L"左側に詰める", targets, [] { EditCommand::removeObjectLeftGap(); }},
      {L"切り取りして詰める", targets, [] { EditCommand::cutObject(true); }},
      {L"切り出し", targets && hasRange, [] { EditCommand::trimObject(); }},
      {L"長さを変更", targets, [] { EditCommand::changeObjectLength(); }},
      {},
  });
  {
    Window::BaseMenu align(menu, L"整列");
    // Null when the menu was opened with Ctrl or beside the objects, so the align commands have to
    // cope with having no reference object.
    const std::shared_ptr<Edit::Object> reference = target;
    align.insertEntries({
        {L"オブジェクトの開始点を揃える", true, [reference] { EditCommand::alignObjectStart(reference); }},
        {L"オブジェクトの終了点を揃える", true, [reference] { EditCommand::alignObjectEnd(reference); }},
        {L"オブジェクトの開始終了点を揃える", true, [reference] { EditCommand::alignObjectStartEnd(reference); }},
        {},
        {L"オブジェクトを詰めて開始位置を揃える", true, [reference] { EditCommand::moveAlignObjectStart(reference); }},
        {L"オブジェクトを詰めて終了位置を揃える", true, [reference] { EditCommand::moveAlignObjectEnd(reference); }},
        {},
        {L"オブジェクトを均等配置", true, [] { EditCommand::changeObjectSpaceEvenly(); }},
    });
    // Counts the selected objects, not the targets: a lone focused object does not enable
    // alignment.
    greySubMenu(menu, align, selection.objects.size() >= 2);
  }
  menu.insertSeparator();
  // The target is tested first, so the audio question is asked only with an object under the
  // pointer. Otherwise the entry is left out, not greyed.
  if (target && EditCommand::canSeparateAudioObject()) {
    menu.insertItem(L"音声を分離", [] { EditCommand::separateAudioObject(); });
  }
  grey(menu.insertItem(L"オブジェクト名を変更", [target] { EditCommand::renameObject(target); }), target != nullptr);
  addPluginEntries(menu, &Plugin::CommonPluginService::objectMenus);
  menu.insertSeparator();
  const bool anyRange =
      std::any_of(selection.objects.begin(), selection.objects.end(), [](const auto& o) { return o->layerRange; });
  // The separator belongs to the optional entry; outside this block it would double the one above
  // whenever the entry is missing.
  if (selection.objects.size() >= 2 && anyRange) {
    menu.insertItem(L"対象レイヤー範囲を調整", [] { EditCommand::adjustLayerRange(); });
    menu.insertSeparator();
  }
  // Stays 0 without a target. With three offsets, points 1 to 3 can be deleted, while 0, 4 and the
  // initial -1 grey the entry.
  const int32_t points = target ? static_cast<int32_t>(target->sectionOffsets.size()) : 0;
  menu.insertEntries({
      {L"中間点を追加", target && target->hasSplittableSection(split),
       [target, split] { EditCommand::createSection(target, split); }},
      {L"中間点を削除", target && point >= 1 && point <= points,
       [target, point] { EditCommand::deleteSection(target, point); }},
      {},
  });
  {
    Window::PopupCommandMenu groups(menu);
    editService->updateGroupMenu(groups);
  }
  menu.insertSeparator();
  grey(menu.insertItem(L"エイリアスを作成", [] { EditCommand::saveObjectAliasOfSelection(); }), targets);
}

// ---- selection commands ----

void EditLayerObjectControl::selectObjectsWhere(const std::function<bool(const Edit::Object&)>& take) {
  // Adds to the selection and never clears it, so successive commands accumulate. The layer count
  // is bounded by the list as well: lastLayer 4 with three layers visits 0 to 2, and lastLayer -1
  // visits none.
  Edit::Scene* s = currentScene();
  if (!s) return;
  const int32_t layers = std::min<int32_t>(s->lastLayer + 1, static_cast<int32_t>(s->layers.size()));
  for (int32_t layer = 0; layer < layers; ++layer) {
    // Objects on locked layers and those selected already are left as they are.
    for (const auto& o : s->layers[static_cast<size_t>(layer)]->objects) {
      // The object's own layer number must agree with the list it was found in; the caller's
      // condition is asked last, for unselected objects only.
      if (o->layer == layer && !o->selected && take(*o)) s->selection.add(*s, o);
    }
  }
  // Tests the whole selection, not just what was added: with earlier objects still selected, the
  // notification goes out even if nothing new matched.
  if (s->selection.objects.empty()) return;
  holdCtrl();
  notifySelection();
}

void EditLayerObjectControl::selectAllObjects() {
  selectObjectsWhere([](const Edit::Object&) { return true; });
}

void EditLayerObjectControl::selectObjectsStartingAfterCursor() {
  // The fallback 0 has no effect, as selectObjectsWhere returns at once without a scene.
  const int32_t cursor = currentScene() ? currentScene()->cursorFrame : 0;
  selectObjectsWhere([cursor](const Edit::Object& o) { return o.start >= cursor; });
}

void EditLayerObjectControl::selectObjectsEndingBeforeCursor() {
  const int32_t cursor = currentScene() ? currentScene()->cursorFrame : 0;
  // The comparison includes the cursor frame: at cursor 30 an object spanning 10 to 30 is taken
  // here and by selectObjectsAtCursor too.
  selectObjectsWhere([cursor](const Edit::Object& o) { return o.end <= cursor; });
}

void EditLayerObjectControl::selectObjectsAtCursor() {
  const int32_t cursor = currentScene() ? currentScene()->cursorFrame : 0;
  selectObjectsWhere([cursor](const Edit::Object& o) { return o.start <= cursor && cursor <= o.end; });
}

}  // namespace Component
