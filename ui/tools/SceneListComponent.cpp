/*
 * Keeps one row per project scene in a window and turns clicks, drags, held keys, menus and
 * dropped files into edit service commands. Scene events and the window becoming shown both lead
 * to refresh(), which retires the old rows and builds new ones from the project's scene map. A
 * command started from a row can therefore replace that row while its handler is still on the
 * stack. For that reason the handlers settle the press state and repaint first and run the command
 * last.
 */
#include "ui/tools/SceneListComponent.h"

#include "effect/EffectService.h"
#include "foundation/FileName.h"
#include "foundation/StyleValues.h"
#include "project/EditCommandDrop.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "ui/timeline/SceneMenu.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"シーンリスト";

void showRefusedCursor() {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  if (!mouse) return;
  mouse->requestedCursor = &Window::WindowMouseService::CursorNo;
  mouse->updateWindowCursor();
}

}  // namespace

// ---- SceneButtonControl ----

SceneButtonControl::SceneButtonControl(SceneListComponent& owner, std::shared_ptr<Edit::Scene> scene)
    : ButtonControl(owner.list.itemContainer, 0, 0, 0, listRowHeight()),
      ListItemBase(owner.list, *this),
      scene(std::move(scene)),
      owner_(owner) {
  wantsContextMenu = true;
}

int32_t SceneButtonControl::getOrder() { return scene->displayOrder; }

// The list order belongs to the project: it changes inside an update scope, like every edit.
void SceneButtonControl::setOrder(int32_t order) {
  // The scope needs a name: a temporary would end before the assignment below it.
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  scene->displayOrder = order;
}

// Id 0 is the root scene, the same id that deleteEditedScene() refuses.
bool SceneButtonControl::canReorder() { return scene->id != 0; }

Window::StyleBrushList::Index SceneButtonControl::backgroundIndex() const {
  using Brush = Window::StyleBrushList;
  // The tests run in order of priority: the edited scene keeps the select brush even while its
  // menu is open or the button is held on it.
  if (Edit::EditService::get().currentScene == scene) return Brush::ButtonBodySelect;
  if (menuOpen) return Brush::ButtonBodyPress;
  if (!enabled) return Brush::ButtonBodyDisable;
  if (held) return Brush::ButtonBodyPress;
  return hovered ? Brush::ButtonBodyHover : Brush::ButtonBody;
}

void SceneButtonControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  // The text starts at x = ListItemHeight, so that much is taken off the width: a 200 pixel row
  // with a height of 24 leaves 176. A row narrower than that gives a negative width, which
  // paintListRow() raises to 0.
  const ListRowLook look{&brushes[backgroundIndex()], &bitmaps[Window::StyleBitmapList::FilmStrip], &scene->name,
                         static_cast<float>(controlRect.width - Setting::Style::ListItemHeight), enabled};
  paintListRow(*this, *this, nameLayout_, look);
}

void SceneButtonControl::onLeftDown(int32_t x, int32_t y) {
  held = true;
  dragging = true;
  if (service) {
    service->beginDrag(
        x, y, canReorder() ? &Window::WindowMouseService::CursorSystem32652 : &Window::WindowMouseService::CursorNo);
  }
  paint();
}

// The drag reports the row's would-be corner; the list reorders by where the pointer is.
void SceneButtonControl::onDragMove(int32_t, int32_t y) {
  if (!held || !service) return;
  dragItem(y + service->dragOffsetY);
}

void SceneButtonControl::onLeftUp(int32_t, int32_t) {
  // Worked out before held is cleared below. A press that became a drag has already reordered rows
  // and must not switch the scene as well.
  const bool click = held && !(service && service->dragStarted);
  held = false;
  dragging = false;
  paint();
  // Last: the switch rebuilds the list, which retires this row.
  if (click) Edit::EditService::get().updateScene(scene->id);
}

void SceneButtonControl::onPressCancelled() {
  held = false;
  dragging = false;
  paint();
}

void SceneButtonControl::endHold() {
  // Another control's press is left alone. The service's press state is cleared before the capture
  // is released, so nothing that runs on the release finds this row as the target.
  if (service && service->pressTarget == this) {
    service->pressTarget = nullptr;
    service->dragging = false;
    service->requestedCursor = service->defaultCursor;
    pressed = false;
    service->system().releaseCapture();
  }
  held = false;
  dragging = false;
  paint();
}

bool SceneButtonControl::onDragKey(uint32_t virtualKey) {
  if (!held) return false;
  const Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance();
  // The lookup's result is compared, not the virtual key itself. Without a shortcut manager the
  // code is 0, which matches none of the commands.
  const int32_t code = shortcuts ? shortcuts->findCommandId(virtualKey) : 0;
  if (code != kDeleteKey && code != kRenameKey && code != kCopyKey && code != kDuplicateKey && code != kPasteKey) {
    return false;
  }
  // Ended before the command runs, because the command may rebuild the list and a retired row must
  // not stay the press target. A key that matched nothing has returned above with the hold intact.
  endHold();
  Edit::EditService& edit = Edit::EditService::get();
  const int32_t id = scene->id;
  switch (code) {
    case kDeleteKey: edit.deleteScene(id); break;
    case kRenameKey: edit.renameScene(id); break;
    case kCopyKey: edit.copyScene(id); break;
    case kDuplicateKey: edit.duplicateScene(id); break;
    // The check above lets five codes through, so this can only be kPasteKey. A code added there
    // without its own case would paste.
    default: edit.pasteScene(id); break;
  }
  return true;
}

void SceneButtonControl::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  buildSceneMenu(*scene, menu, scene->id);
  menu.insertSeparator();
  owner_.appendWindowMenu(menu);
  // Set and painted before the menu is shown, so the row looks pressed while it is open. The
  // callback holds a weak pointer to alive_, which expires with the row, and tests it before
  // touching a member.
  menuOpen = true;
  paint();
  // A command may rebuild the list: the row is then retired, or gone once the loop ran.
  menu.show([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.lock()) return;
    menuOpen = false;
    paint();
  });
}

void SceneButtonControl::onHover() { showSceneInformationToolTip(*scene); }

// ---- SceneListComponent ----

SceneListComponent::SceneListComponent()
    : WindowClientRenderTarget(kTitle, "Window.scene.list", {0.0f, 0.7f, 0.2f, 1.0f, 0, true},
                               Window::WindowKind::Detachable),
      controls(*this),
      title(controls, kTitle),
      list(controls, title.height()) {
  wantsDrop = true;
  if (!isFloating()) {
    title.addIconButton(&Media::Icons::Plus)->onClick = [this](Control::ButtonControl&) {
      editService->createSceneFromCurrent(-1);
    };
    title.addIconButton(&Media::Icons::Minus)->onClick = [this](Control::ButtonControl&) { deleteEditedScene(); };
  }
  // The event's number is ignored: any scene event rebuilds the whole list, even while the window
  // is hidden, when paint() returns at once.
  eventService->sceneListeners.add(this, [this](int32_t) { refresh(); });
}

SceneListComponent::~SceneListComponent() = default;

// The cast holds because refresh() puts nothing but SceneButtonControl objects into the list. An
// index past the end gives null.
SceneButtonControl* SceneListComponent::row(size_t index) const {
  return index < list.items.size() ? static_cast<SceneButtonControl*>(list.items[index].get()) : nullptr;
}

void SceneListComponent::refresh() {
  // Empties the list, so the loop below does not add to the old rows. They stay alive in retired_,
  // since one of them may be the caller.
  retired_.retire(list);
  // In id order first, so that rows of equal list order keep it.
  for (const auto& [id, scene] : editService->project.scenes) {
    if (scene) list.items.push_back(std::make_unique<SceneButtonControl>(*this, scene));
  }
  list.sortItems();
  list.scrollList(list.scrollPosition());
  paint();
}

// Walks down the rows, taking off their heights. With the window top at 0, the list top at 30, a
// scroll of 20 and rows of 26, y = 50 gives 40; the first row leaves 14, which falls in the
// second. A point above the list gives a negative rest when unscrolled and counts as the first
// row.
int32_t SceneListComponent::sceneIdAt(int32_t y) const {
  int32_t rest = y + rect().top - list.controlRect.top + list.scrollPosition();
  for (size_t i = 0; i < list.items.size(); ++i) {
    const int32_t height = list.items[i]->control->controlRect.height;
    if (rest < height) return row(i)->scene->id;
    rest -= height;
  }
  return -1;
}

bool SceneListComponent::acceptsFile(const std::wstring& path) {
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"scene" || extension == L"cuo") return true;
  // Tested before the media query, so a text file is refused whatever the effect service would
  // say.
  if (extension == L"txt") return false;
  Effect::EffectService* effects = Effect::EffectService::instance();
  return effects && effects->isMediaFile(path);
}

bool SceneListComponent::onDragOver(int32_t, int32_t, Window::DropRequest& request) {
  // The first file alone decides; further files of the same drag are ignored here and in onDrop().
  if (request.files.empty() || !acceptsFile(request.files.front())) return false;
  Window::ToolTips::showAtCursor(Window::translateMenuText(L"シーンを作成"), 0);
  return true;
}

void SceneListComponent::onDragLeave() { Window::ToolTips::hide(); }

bool SceneListComponent::onDrop(int32_t, int32_t y, Window::DropRequest& request) {
  Window::ToolTips::hide();
  if (request.files.empty()) return false;
  // Copied: a dialog of the command may run the loop while the request is still being delivered.
  const std::wstring path = request.files.front();
  dropFile(path, sceneIdAt(y));
  return true;
}

void SceneListComponent::dropFile(const std::wstring& path, int32_t sceneId) {
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"scene") {
    editService->loadScene(path, sceneId);
  } else if (extension == L"cuo") {
    editService->loadCuoScene(path);
  } else {
    // Whatever acceptsFile() let through as media ends up here.
    Edit::EditCommand::dropFile(path, sceneId);
  }
}

void SceneListComponent::deleteEditedScene() {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  if (scene->id == 0) {
    showRefusedCursor();
    return;
  }
  editService->deleteScene(scene->id);
}

void SceneListComponent::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  // The command captures nothing and fetches the service when chosen, so it does not depend on
  // this window still existing.
  menu.insertItem(L"シーンを新規作成", [] { Edit::EditService::get().createSceneFromCurrent(-1); });
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

void SceneListComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  Window::WindowControl::paintChildren(controls);
}

void SceneListComponent::resize() {
  Window::WindowControl::layoutChildren(controls);
  followShown();
}

void SceneListComponent::setVisible(bool visible) {
  // The base class goes first, because followShown() reads the resulting hidden() state.
  WindowClientRenderTarget::setVisible(visible);
  followShown();
}

// Showing the window, through the window menu or the display menu, rebuilds the rows.
void SceneListComponent::followShown() {
  // Acts on a change of state alone: resizing a shown window stops here. wasHidden_ starts as
  // true, so the first showing builds the rows.
  if (hidden() == wasHidden_) return;
  wasHidden_ = hidden();
  if (!wasHidden_) refresh();
}

void SceneListComponent::recreateClient() {
  System::Singleton<SceneListComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
