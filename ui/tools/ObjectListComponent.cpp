/*
 * Lists the objects found at the scene's cursor frame, one row per object, and lets the user
 * focus, select, hide or lock them. Object, cursor and scene events lead to refresh(), which
 * collects the objects that pass the filters and binds them to rows; selection and focus events
 * just repaint, because a row works out its highlight while painting. Clicks and switches go to
 * the edit service and edit commands, whose events come back to this window. A row may therefore
 * be bound to another object in the middle of its own handler, so handlers copy the object pointer
 * first. Events are ignored while the window is hidden, and showing it catches up.
 */
#include "ui/tools/ObjectListComponent.h"

#include <algorithm>
#include <string_view>

#include "effect/EffectBase.h"
#include "foundation/StyleValues.h"
#include "platform/window/Menu.h"
#include "project/EditCommandAttributes.h"
#include "project/EditCommandClipboard.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/window/PopupCommandMenu.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"オブジェクトリスト";

int32_t itemHeight() { return Setting::Style::ListItemHeight; }

// Without a mouse service the key counts as not pressed.
bool ctrlDown(const Window::WindowMouse& control) {
  return control.service && control.service->system().isKeyDown(Platform::VirtualKey::Control);
}

// The first effect decides an object's kind, media, icon and switch states throughout this code;
// callers must handle null for an object without effects.
const Effect::EffectBase* firstEffect(const Edit::Object& object) {
  return object.effects.empty() ? nullptr : object.effects.front().get();
}

}  // namespace

// ---- ObjectButtonControl ----

ObjectButtonControl::ObjectButtonControl(ObjectListComponent& owner, std::shared_ptr<Edit::Object> shown)
    : ButtonControl(owner.list.itemContainer, 0, 0, 0, listRowHeight()),
      ListItemBase(owner.list, *this),
      switches(*this, 6 - 2 * itemHeight(), 3, 0, itemHeight() - 6),
      lockSwitch(switches, 0, 0, itemHeight() - 6, itemHeight() - 6),
      visibleSwitch(switches, itemHeight() - 3, 0, itemHeight() - 6, itemHeight() - 6),
      owner_(owner) {
  wantsContextMenu = true;
  onClick = [this](Control::ButtonControl&) { click(ctrlDown(*this)); };
  visibleSwitch.setOnChange([this](Control::CheckButtonControl& s) {
    // A copy: the command's refresh may show another object in this row.
    const std::shared_ptr<Edit::Object> target = object;
    Edit::EditCommand::setEnableObject(target, s.checked);
  });
  lockSwitch.setOnChange([this](Control::CheckButtonControl& s) {
    const std::shared_ptr<Edit::Object> target = object;
    Edit::EditCommand::setLockObject(target, s.checked);
  });
  // The lock takes the row's current background, so it follows highlight and hover along with the
  // row.
  lockSwitch.brushProvider = [this] { return Control::BrushSlot(backgroundIndex()); };
  // Comes after the switches are set up, since it fills in their hints and states. The row has no
  // object yet, so this first call also picks the icon.
  bind(shown);
}

// The kind is tested first, then particular effect names, then the media. The names are compared
// as literal text, so an effect renamed elsewhere would fall through to the general icon of its
// kind.
Window::StyleBitmapList::Index ObjectButtonControl::iconFor(const Edit::Object& object) {
  using Bitmap = Window::StyleBitmapList;
  const Effect::EffectBase* first = firstEffect(object);
  if (!first) return Bitmap::Gear;
  const std::wstring_view name = first->name;
  switch (first->kind) {
    case Effect::EffectKind::Input:
      // Clipping outranks the effect's name: a clipping text object shows the scissors, not the
      // letter.
      if (object.clipping) return Bitmap::ScissorsWhite;
      if (name == L"動画ファイル" || name == L"シーン") return Bitmap::FilmStrip;
      if (name == L"テキスト") return Bitmap::LetterT;
      return first->media == Effect::EffectMedia::Audio ? Bitmap::Speaker : Bitmap::Picture;
    case Effect::EffectKind::Control:
      if (name == L"カメラ制御") return Bitmap::CameraWhite;
      if (name == L"グループ制御" || name == L"グループ制御(音声)") return Bitmap::ChainWhite;
      return Bitmap::Gear;
    case Effect::EffectKind::Filter: return Effect::hasVideo(first->media) ? Bitmap::Sparkles : Bitmap::Gear;
    default: return Bitmap::Gear;
  }
}

std::wstring ObjectButtonControl::nameOf(const Edit::Object& object) {
  if (!object.name.empty()) return object.name;
  if (object.effects.empty()) return {};
  const auto& first = object.effects.front();
  // A filter object's first effect is just its container, so the effect behind it gives the better
  // name. With no second effect the container's own name is used.
  if (std::wstring_view(first->name) == L"フィルタオブジェクト" && object.effects.size() > 1) {
    return object.effects[1]->getDisplayName();
  }
  return first->getDisplayName();
}

// Expects a non-null object; collectObjects() passes on no others. The icon is chosen only when
// the object differs, while the name, hints and switch states are read again each time, because
// refresh() binds the same object again after an edit.
void ObjectButtonControl::bind(const std::shared_ptr<Edit::Object>& shown) {
  if (shown != object) {
    object = shown;
    icon = iconFor(*object);
  }
  name_ = nameOf(*object);
  const Effect::EffectBase* first = firstEffect(*object);
  const bool filter = first && first->kind == Effect::EffectKind::Filter;
  const bool audio = first && first->media == Effect::EffectMedia::Audio;
  visibleSwitch.toolTipText = filter ? L"フィルタ効果の有効・無効" : L"オブジェクトの表示・非表示";
  // The switch shows the first effect's flag; an object without effects appears switched off.
  visibleSwitch.checked = first && !first->disabled;
  // Sound has no handles on the preview: nothing to lock.
  lockSwitch.visible = !audio;
  lockSwitch.toolTipText = audio ? L"" : L"プレビュー編集の操作をロック";
  lockSwitch.checked = first && first->locked;
}

bool ObjectButtonControl::highlighted() const {
  const Edit::Scene* scene = Edit::EditService::get().currentScene.get();
  if (!scene) return false;
  // The focus object is highlighted only while nothing is selected. Once a selection exists, a
  // focused but unselected object looks like any other row.
  return scene->selection.objects.empty() ? scene->focusObject() == object : object->selected;
}

Window::StyleBrushList::Index ObjectButtonControl::backgroundIndex() const {
  using Brush = Window::StyleBrushList;
  // Highlight wins over hover, so a selected row doesn't change its background under the pointer.
  if (highlighted()) return Brush::ButtonBodySelect;
  return hovered ? Brush::ButtonBodyHover : Brush::ButtonBody;
}

void ObjectButtonControl::paint() {
  if (!Control::canPaint(*this)) return;
  {
    Control::PaintScope scope(*this);
    // The lock's pictures are assigned here, so the row has to be painted before lockSwitch is.
    lockSwitch.checkedBitmap = &bitmaps[Window::StyleBitmapList::LockClosed];
    lockSwitch.uncheckedBitmap = &bitmaps[Window::StyleBitmapList::LockOpen];
    // The name gets what the icon and switches leave. With a 300-pixel row and an item height of
    // 24 that is 300 - 72 + 6 = 234: the switches take 2 * 24 - 6 = 42, and one item height
    // remains for the icon. `look` points into this row and is used just for the call below.
    const ListRowLook look{&brushes[backgroundIndex()], &bitmaps[icon], &name_,
                           static_cast<float>(controlRect.width - 3 * itemHeight() + 6), enabled};
    paintListRow(*this, *this, nameLayout_, look);
  }
}

// The row alone over its switches: they are painted again after it. (A paint of the whole list
// paints them as the row's children.)
void ObjectButtonControl::repaint() {
  paint();
  lockSwitch.paint();
  visibleSwitch.paint();
}

void ObjectButtonControl::onLeftDown(int32_t x, int32_t y) {
  // The base class handles the press first; the switches are then painted over the row again, as
  // in repaint().
  ButtonControl::onLeftDown(x, y);
  lockSwitch.paint();
  visibleSwitch.paint();
}

void ObjectButtonControl::click(bool ctrl) {
  Edit::EditService& edit = Edit::EditService::get();
  Edit::Scene* scene = edit.currentScene.get();
  if (!scene) return;
  // A copy: the listeners may show another object in this row.
  const std::shared_ptr<Edit::Object> target = object;
  // A plain click moves the focus before it selects, both on the copied target.
  if (!ctrl) {
    edit.setFocusObject(target);
    edit.clickSelectObject(this, target, false);
    return;
  }
  // Ctrl has two cases. With a selection, or without a focus object, a selected target is taken
  // out and the click ends there. With only a focus object, that one is selected first: if A has
  // the focus and B is Ctrl-clicked, A joins the selection before the click goes on to B.
  const std::shared_ptr<Edit::Object>& focus = scene->focusObject();
  if (!scene->selection.objects.empty() || !focus) {
    if (target->selected) {
      scene->selection.deselectObject(*target);
      // The object was removed directly on the scene's selection, so the listeners are told here;
      // this window's own listener repaints the list.
      Event::EventService::get().selectionListeners.fire();
      return;
    }
  } else {
    edit.selectObject(focus, false);
  }
  edit.clickSelectObject(this, target, false);
}

// Shows the layer and the first effect's display name even when the object has a name of its own,
// so the tooltip tells the type that the row's text may hide.
void ObjectButtonControl::onHover() {
  const Effect::EffectBase* first = firstEffect(*object);
  std::wstring text = Edit::EditService::get().getLayerName(object->layer) + L" : ";
  if (first) text += object->effects.front()->getDisplayName();
  Control::showCursorToolTip(text);
}

void ObjectButtonControl::onContextMenu(int32_t x, int32_t y) {
  const Edit::Scene* scene = Edit::EditService::get().currentScene.get();
  if (!scene) return;
  // The row is selected first so that the menu applies to it. With Ctrl held and a selection
  // present, the selection stays as it is and the menu applies to that, even if this row isn't
  // part of it.
  if (!(ctrlDown(*this) && !scene->selection.objects.empty())) {
    const std::shared_ptr<Edit::Object> target = object;
    Edit::EditService::get().clickSelectObject(this, target, false);
  }
  owner_.onContextMenu(x, y);
}

void ObjectButtonControl::onKeyHoldEnd() { Edit::EditService::get().holdSelection(this); }

void ObjectButtonControl::onPressCancelled() {
  repaint();
  Edit::EditService::get().holdSelection(this);
}

// ---- ObjectListComponent ----

ObjectListComponent::Options::Options(ObjectListComponent& c)
    : video(config, "DisplayVideoObject", &c.DisplayVideoObject, 1),
      audio(config, "DisplayAudioObject", &c.DisplayAudioObject, 1),
      control(config, "DisplayControlObject", &c.DisplayControlObject, 1),
      filter(config, "DisplayFilterObject", &c.DisplayFilterObject, 1),
      media(config, "DisplayMediaObject", &c.DisplayMediaObject, 1),
      binding(config, *file) {}

// The options are bound to the Display fields, which are declared earlier in the class and so
// already hold their default of 1 when options_ is built.
ObjectListComponent::ObjectListComponent()
    : WindowClientRenderTarget(kTitle, "Window.object.list", {0.8f, 0.0f, 1.0f, 0.3f, 1, true},
                               Window::WindowKind::Detachable),
      controls(*this),
      title(controls, kTitle),
      list(controls, title.height()),
      options_(*this) {
  // These three events can change which objects are listed or what the rows say, so the list is
  // collected again. The two below can only move the highlight, for which painting is enough.
  eventService->objectListeners.add(this, [this](Event::EventService::ObjectRef) { refresh(); });
  eventService->cursorFrameListeners.add(this, [this](int32_t) { refresh(); });
  eventService->sceneListeners.add(this, [this](int32_t) { refresh(); });
  eventService->selectionListeners.add(this, [this] { repaintList(); });
  eventService->focusObjectListeners.add(this, [this](Event::EventService::ObjectRef) { repaintList(); });
}

ObjectListComponent::~ObjectListComponent() = default;

// Returns null past the end. The cast relies on refresh() putting nothing but ObjectButtonControl
// rows into the list.
ObjectButtonControl* ObjectListComponent::row(size_t index) const {
  return index < list.items.size() ? static_cast<ObjectButtonControl*>(list.items[index].get()) : nullptr;
}

// An object has to pass two tests, one for its kind and one for its media. A control effect with
// Video media disappears when either DisplayControlObject or DisplayVideoObject is 0. Objects
// without effects and kinds not named here are never listed.
bool ObjectListComponent::passesFilters(const Edit::Object& object) const {
  const Effect::EffectBase* first = firstEffect(object);
  if (!first) return false;
  switch (first->kind) {
    case Effect::EffectKind::Input:
      if (DisplayMediaObject == 0) return false;
      break;
    case Effect::EffectKind::Control:
      if (DisplayControlObject == 0) return false;
      break;
    case Effect::EffectKind::Filter:
      if (DisplayFilterObject == 0) return false;
      break;
    default: return false;
  }
  // VideoAudio counts as video alone, so a clip with sound stays listed when audio objects are
  // turned off.
  const bool video = first->media == Effect::EffectMedia::Video || first->media == Effect::EffectMedia::VideoAudio;
  return (video ? DisplayVideoObject : DisplayAudioObject) != 0;
}

void ObjectListComponent::collectObjects(const Edit::Scene& scene,
                                         std::vector<std::shared_ptr<Edit::Object>>& out) const {
  out.clear();
  // Bounded by both the last layer and the layers that exist: 10 layers with lastLayer 3 give
  // layers 0 to 3. With no layers it is -1 and the loop doesn't run.
  const int32_t last = std::min(scene.lastLayer, static_cast<int32_t>(scene.layers.size()) - 1);
  for (int32_t layer = 0; layer <= last; ++layer) {
    const std::shared_ptr<Edit::Object>& object =
        scene.layers[static_cast<size_t>(layer)]->objectAtFrame(scene.cursorFrame);
    if (object && passesFilters(*object)) out.push_back(object);
  }
}

void ObjectListComponent::refresh() {
  if (hidden()) return;
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  collectObjects(*scene, collected_);
  // An equal count keeps the row controls and swaps their contents, which is the usual case while
  // the cursor moves within the same objects.
  if (list.items.size() == collected_.size()) {
    for (size_t i = 0; i < collected_.size(); ++i) row(i)->bind(collected_[i]);
  } else {
    // A refresh can be set off by a row's own switch or click, so the old rows go to retired_ and
    // are not simply erased while one of their handlers may still be running. This has to happen
    // before the new rows are added, as the next refresh compares the list's length with the
    // number of objects.
    retired_.retire(list);
    for (const std::shared_ptr<Edit::Object>& object : collected_) {
      list.items.push_back(std::make_unique<ObjectButtonControl>(*this, object));
    }
  }
  // Scrolling to the current position lays out the rows again for their new number without moving
  // the list on purpose.
  list.scrollList(list.scrollPosition());
  paint();
}

// Leaves the rows bound as they are; each one reads the selection and focus again as it paints.
void ObjectListComponent::repaintList() {
  if (hidden() || !getTarget()) return;
  list.paint();
}

void ObjectListComponent::onContextMenu(int32_t, int32_t) {
  Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  Window::PopupMenu menu;
  const Edit::Selection& selection = scene->selection;
  if (selection.objects.empty()) {
    // Copied when the menu is built, so the paste goes to the layer and frame the cursor had at
    // that moment.
    const int32_t layer = scene->cursorLayer, frame = scene->cursorFrame;
    const Window::MenuItem paste =
        menu.insertItem(L"貼り付け", [layer, frame] { Edit::EditCommand::pasteObject(layer, frame); });
    // The item stays in the menu but is greyed out while the object clipboard is empty.
    if (editService->objectClipboard.objects.empty()) {
      Platform::enableMenuItem(paste.menu, static_cast<uint32_t>(paste.id), false);
    }
  } else {
    Window::PopupCommandMenu commands(menu);
    editService->updateCutMenu(commands);
    menu.insertSeparator();
    // Adjusting a layer range is offered only for two or more objects, and only when the selection
    // has such a range.
    if (selection.objects.size() >= 2 && selection.hasLayerRange) {
      menu.insertItem(L"対象レイヤー範囲を調整", [] { Edit::EditCommand::adjustLayerRange(); });
      menu.insertSeparator();
    }
    editService->updateGroupMenu(commands);
  }
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

void ObjectListComponent::appendWindowMenu(Window::BaseMenu& menu) {
  {
    Window::BaseMenu options(menu, L"オプション");
    struct Option {
      const wchar_t* text;
      int32_t ObjectListComponent::*value;
    };
    // Each entry pairs a menu text with the field it toggles; the entry with a null text becomes
    // the separator between the kind filters and the media filters.
    const Option items[] = {
        {L"メディアオブジェクトを表示する", &ObjectListComponent::DisplayMediaObject},
        {L"フィルタオブジェクトを表示する", &ObjectListComponent::DisplayFilterObject},
        {L"制御オブジェクトを表示する", &ObjectListComponent::DisplayControlObject},
        {nullptr, nullptr},
        {L"映像(画像)系のオブジェクトを表示する", &ObjectListComponent::DisplayVideoObject},
        {L"音声系のオブジェクトを表示する", &ObjectListComponent::DisplayAudioObject},
    };
    for (const Option& o : items) {
      if (!o.text) {
        options.insertSeparator();
        continue;
      }
      // The member pointer is captured by value: `items` is gone once this function returns, and
      // the menu is shown only later.
      const Window::MenuItem item = options.insertItem(o.text, [this, value = o.value] {
        // Any nonzero value counts as on, so a toggle yields exactly 0 or 1. The check mark
        // follows when the menu is next built.
        this->*value = this->*value != 0 ? 0 : 1;
        refresh();
      });
      if (this->*o.value != 0) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    }
  }
  WindowClientRenderTarget::appendWindowMenu(menu);
}

void ObjectListComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  Window::WindowControl::paintChildren(controls);
}

void ObjectListComponent::resize() {
  Window::WindowControl::layoutChildren(controls);
  // Both resize() and setVisible() end here, so a change of hidden() is noticed whichever of them
  // brings it about.
  followShown();
}

void ObjectListComponent::setVisible(bool visible) {
  WindowClientRenderTarget::setVisible(visible);
  followShown();
}

void ObjectListComponent::followShown() {
  // Refreshes only on the change from hidden to shown, to make up for the events refresh() ignored
  // meanwhile. wasHidden_ starts as true, so the first showing fills the list.
  if (hidden() == wasHidden_) return;
  wasHidden_ = hidden();
  if (!wasHidden_) refresh();
}

void ObjectListComponent::recreateClient() {
  // The instance being replaced is this one, so the window is shown through the static get() and
  // no member is used afterwards.
  System::Singleton<ObjectListComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
