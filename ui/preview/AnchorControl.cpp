/*
 * Lays out, hit-tests, draws and drags the anchors shown over the preview image. layoutAnchors
 * turns the items into screen points and rebuilds the pointer list that hit testing and dragging
 * use; mouse moves pick the hovered anchor, and a press on it lets beginDrag make the drag records
 * and open an undo group. drag and dragByCommand send those records to their effects inside one
 * edit scope, and endDrag commits the group. The hover and the pointer list point into the items,
 * so layoutAnchors must run after the items change and before either is used again.
 */
#include "ui/preview/AnchorControl.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectBase.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "graphics/ResourceStrokeStyle.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Anchor {

namespace {

namespace VK = Platform::VirtualKey;
using Brushes = Window::StyleBrushList;

constexpr uint32_t kCurrentValue = 100000000;
// Ids up to this one are section points, the next is the current value, and the button ids lie
// above both. Range tests such as the one in onLeftButtonDown rely on this order.
constexpr uint32_t kLastSectionPoint = 99999999;
constexpr uint32_t kClippingButton = 200000000;
constexpr uint32_t kCameraButton = 200000001;

constexpr uint32_t kHandleX = 0x4, kHandleY = 0x8, kHandleZ = 0x10;
constexpr uint32_t kTooltip = 0x8000;
constexpr uint32_t kObjectMove = 0x10000;
constexpr uint32_t kScreenSpace = 0x20000;
constexpr uint32_t kClickItem = 0x40000;
constexpr uint32_t kSizeHandle = 0x200000;
constexpr uint32_t kSizeChange = 0x400000;
// This keeps an item out of the normal drawing pass only: it can still be hit, and is then drawn
// as the hovered anchor.
constexpr uint32_t kNeverDrawn = 0x8000000;
constexpr uint32_t kNeverHit = 0x10000000;
// Such an item is drawn only while it is the current-value anchor of a selected object, or while
// it is hovered.
constexpr uint32_t kSelectedOnly = 0x20000000;
constexpr uint32_t kIgnoreShiftLock = 0x40000000;

bool finite(const System::Vector4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// One NaN or infinity in the matrix or in any of the five vectors is enough to reject the record.
bool holdsOnlyFiniteValues(const AnchorDrag& record) {
  for (const auto& row : record.matrix.m) {
    for (float v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  return finite(record.startPosition) && finite(record.currentPosition) && finite(record.extra1) &&
         finite(record.extra2) && finite(record.extra3);
}

bool isOutputEffect(const Effect::EffectBase* effect) { return effect && effect->kind == Effect::EffectKind::Output; }

}  // namespace

AnchorControl::AnchorControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                             Edit::EditService& edit, Undo::UndoService& undo)
    : WindowControlRenderTarget(parent, x, y, w, h), editService(edit), undoService(undo) {
  wantsRightButton = true;
}

AnchorControl::AnchorControl(Window::WindowControlList& list, int32_t x, int32_t y, int32_t w, int32_t h,
                             Edit::EditService& edit, Undo::UndoService& undo)
    : WindowControlRenderTarget(list, x, y, w, h), editService(edit), undoService(undo) {
  wantsRightButton = true;
}

AnchorControl::~AnchorControl() = default;

// Without a mouse service every key counts as released, so the modifier branches are not taken.
bool AnchorControl::isKeyDown(uint32_t virtualKey) const {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  return mouse && mouse->system().isKeyDown(virtualKey);
}

bool AnchorControl::isDoubleClick() const {
  const Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  return mouse && mouse->doubleClick;
}

// ---- layout and hit test ----

void AnchorControl::layoutAnchors() {
  // Both lists are rebuilt from nothing, because their pointers refer to the previous items and
  // objects.
  effectItems_.clear();
  snapTargets_.clear();
  const float left = imageRect[0], top = imageRect[1], right = imageRect[2], bottom = imageRect[3];
  const float cx = (left + right) / 2;
  const float cy = (top + bottom) / 2;
  // Half sizes, at least 0.5 even for an empty or inverted image. An image from (100, 50) to (500,
  // 350) gives the centre (300, 200) and half sizes of 200 and 150; the vertical one is passed on
  // negated.
  const float sx = std::max(1.0f, right - left) / 2;
  const float sy = std::max(1.0f, bottom - top) / 2;
  float column = 0;
  for (AnchorItem& item : items) {
    if (item.flags & kScreenSpace) {
      // The button column: stacked down from the image's top-right corner.
      item.screenPoints.resize(item.points.size());
      // The second point serves as the button's size. With fewer than two points the item takes no
      // room in the column.
      if (item.points.size() >= 2) {
        // The limits keep the column inside the control when the image reaches beyond it. With the
        // right edge at 500, the top at 50 and two buttons of 32 by 32, the first covers (468, 50)
        // to (500, 82) and the second starts at y 82.
        const float r = std::min(static_cast<float>(controlRect.width), right);
        const float t = std::max(top, 0.0f) + column;
        item.screenPoints[0] = {r - item.points[1].x, t};
        item.screenPoints[1] = {r, t + item.points[1].y};
        column += item.points[1].y;
      }
    } else {
      item.updateScreenPoints(cx, cy, sx, -sy);
    }
    // Items without an effect are still drawn, but hit testing does not see them.
    if (item.effect) effectItems_.push_back(&item);
    if (item.flags & 0x4000000) {
      for (const AnchorItem::Point& p : item.snapPoints) snapTargets_.push_back({item.object.get(), p.x, p.y});
    }
  }
  // These two targets belong to no object and are added on every layout, so the list is not empty
  // afterwards.
  snapTargets_.push_back({nullptr, 1, 1});
  snapTargets_.push_back({nullptr, -1, -1});

  // The hovered anchor is found again in the new items, or let go.
  AnchorItem* found = nullptr;
  // The old item pointer may already dangle, so it is only tested for null here. The match uses
  // the copies kept beside it: effect, id and flags.
  if (hover_.item) {
    for (AnchorItem* item : effectItems_) {
      if (item->effectPointer != hover_.effect.get() || item->id != hover_.id || item->flags != hover_.flags) continue;
      // The shared part is compared by name, so a new instance with the same name still counts as
      // the same anchor.
      if (hover_.shared && (!item->shared || item->shared->name != hover_.shared->name)) continue;
      found = item;
      break;
    }
  }
  if (found) {
    hover_.item = found;
  } else {
    hover_ = {};
  }
}

// True when the first item wins. The tests run in order: focus object if the setting asks for it,
// lower kind, lower score, focus object, lower id. Complete ties give false, so findAnchorAt keeps
// the item it met first.
bool AnchorControl::compareHitPriority(const AnchorItem& a, const AnchorItem& b, int32_t x, int32_t y) const {
  const Edit::Object* focus = editService.currentScene ? editService.currentScene->focusObject().get() : nullptr;
  const bool aFocus = focus && a.object.get() == focus;
  const bool bFocus = focus && b.object.get() == focus;
  if (editService.PrioritizeFocusObjectAnchor != 0 && aFocus != bFocus) return aFocus;
  if (a.kind != b.kind) return a.kind < b.kind;
  const auto score = [x, y](const AnchorItem& item) {
    const float dx = item.centre.x - static_cast<float>(x);
    const float dy = item.centre.y - static_cast<float>(y);
    // Squared distance plus twice the radius, so small anchors can win over large ones that are
    // nearer. Radius 20 at distance 3 scores 9 + 40 = 49 and beats radius 36 at distance 0, which
    // scores 72.
    return dx * dx + dy * dy + 2 * item.radius;
  };
  const float sa = score(a), sb = score(b);
  if (sa != sb) return sa < sb;
  if (aFocus != bFocus) return aFocus;
  return a.id < b.id;
}

AnchorItem* AnchorControl::findAnchorAt(int32_t x, int32_t y) {
  AnchorItem* best = nullptr;
  for (AnchorItem* item : effectItems_) {
    if ((item->flags & kNeverHit) || !item->hitTest(x, y)) continue;
    if (!best || compareHitPriority(*item, *best, x, y)) best = item;
  }
  return best;
}

// The search covers all items, not just those with an effect, so the result may have none. Null
// when there is no item of this kind.
AnchorItem* AnchorControl::findDragArea() {
  for (AnchorItem& item : items) {
    if (item.kind == 14) return &item;
  }
  return nullptr;
}

bool AnchorControl::setHoverAnchor(AnchorItem* item) {
  if (item == hover_.item) return false;
  if (item) {
    // The identity is stored with the pointer so that layoutAnchors can find the anchor again
    // among new items.
    hover_ = {item, item->effect, item->shared, item->id, item->flags};
  } else {
    hover_ = {};
  }
  return true;
}

// ---- mouse ----

void AnchorControl::onMouseMove(int32_t x, int32_t y) {
  AnchorItem* target = findAnchorAt(x, y);
  // Repainting only on a change of hover keeps ordinary mouse movement cheap.
  if (!setHoverAnchor(target)) return;
  paint();
  trackMouseLeave();
}

void AnchorControl::onMouseLeave() {
  if (!hover_.item) return;
  hover_ = {};
  paint();
}

// With Ctrl held, the current-value anchor is dragged as usual, a button is ignored, and a section
// point hands over to the current-value anchor of the same object and effect. If none exists, no
// drag starts. A double click that ends up with no anchor focuses the drag area's object.
void AnchorControl::onLeftButtonDown(int32_t x, int32_t y) {
  AnchorItem* p = hover_.item;
  if (p && isKeyDown(VK::Control)) {
    if (p->id == kCurrentValue) {
      beginDrag(x, y, 1, p);
      return;
    }
    if (p->id > kLastSectionPoint) {
      p = nullptr;
    } else {
      // Ctrl turns the drag of a section point into one of the effect's current value.
      AnchorItem* section = p;
      p = nullptr;
      for (AnchorItem* item : effectItems_) {
        if (item->id == kCurrentValue && item->object == section->object &&
            item->effectPointer == section->effectPointer) {
          p = item;
          break;
        }
      }
    }
  }
  if (p) {
    beginDrag(x, y, 1, p);
  } else if (isDoubleClick()) {
    if (AnchorItem* area = findDragArea()) editService.setFocusObject(area->object);
  }
}

// The right button drags the area whatever anchor lies under the cursor.
void AnchorControl::onRightButtonDown(int32_t x, int32_t y) { beginDrag(x, y, 2, findDragArea()); }

void AnchorControl::startMouseDrag(int32_t x, int32_t y, bool sizeAll) {
  if (!service) return;
  service->beginDrag(x, y, sizeAll ? &Window::WindowMouseService::CursorSizeAll : service->defaultCursor);
}

// This must run between beginGroup and commit, and before the first drag event, so that the state
// from before the drag is what gets stored.
void AnchorControl::pushUndo(const AnchorDrag& record, bool withFirstEffect) {
  if (record.effect) undoService.pushEffectUpdate(record.effect);
  if (withFirstEffect && record.object && !record.object->effects.empty()) {
    undoService.pushEffectUpdate(record.object->effects.front());
  }
}

void AnchorControl::beginDrag(int32_t x, int32_t y, int32_t button, AnchorItem* item) {
  // A second button pressed during a drag is ignored, so the records and the undo group belong to
  // a single drag.
  if (dragMode_ != 0) return;
  dragOffsetX_ = 0;
  dragOffsetY_ = 0;
  warnedNonFinite_ = false;
  // The mouse drag starts, but the mode stays 0, so drag and endDrag do nothing for it.
  if (!item) {
    startMouseDrag(x, y, false);
    return;
  }
  // The record takes its own copies from the item, so it can still be used if the events below
  // cause the items to be replaced.
  AnchorDrag record(this, item->object, item->effect, item->id, item->flags);
  if (button == 2) {
    record = AnchorDrag::fromItem(this, *item, AnchorEventKind::RightDrag);
    dragRecords_.push_back(std::move(record));
    startMouseDrag(x, y, true);
    dragMode_ = 2;
    undoService.beginGroup();
    pushUndo(dragRecords_.back(), false);
    return;
  }
  // A click item gets one Click event and nothing else: no focus change, no drag and no undo
  // group.
  if (item->flags & kClickItem) {
    record.event = AnchorEventKind::Click;
    if (record.effect) record.effect->anchorEvent(record);
    return;
  }
  const bool ctrl = isKeyDown(VK::Control);
  const bool doubleClick = isDoubleClick();
  const bool singleClickFocus = editService.SingleClickFocusAnchorObject != 0;
  // With the setting on, a single click moves the focus; with it off, a double click does. Ctrl
  // suppresses both.
  if (!ctrl && (singleClickFocus ? !doubleClick : doubleClick)) editService.setFocusObject(item->object);
  // The item may be replaced by a new frame while the effect runs: keep what the drag needs.
  const uint32_t flags = item->flags;
  if (doubleClick) {
    record.event = AnchorEventKind::DoubleClick;
    // An effect that returns true has dealt with the double click, and no drag follows.
    if (record.effect && record.effect->anchorEvent(record)) return;
  } else {
    if (flags & kObjectMove) {
      if (ctrl) editService.setSelectionFocusByCtrl(record.object);
      // The selection is settled here because the choice between a group drag and a single drag
      // below reads it.
      editService.clickSelectObject(this, record.object, editService.ClickAnchorObjectSelectGroup != 0);
    }
    record.event = AnchorEventKind::Click;
    if (record.effect) record.effect->anchorEvent(record);
  }
  startMouseDrag(x, y, true);

  const Edit::Scene* scene = editService.currentScene.get();
  // Moving an object while something is selected drags the selection as a whole: three selected
  // objects with one current-value move anchor each give three records in one undo group.
  if (scene && !scene->selection.objects.empty() && (flags & kObjectMove)) {
    std::vector<AnchorDrag> group;
    for (AnchorItem* candidate : effectItems_) {
      if (isGroupDragTarget(*candidate)) group.push_back(AnchorDrag::fromItem(this, *candidate, AnchorEventKind::Drag));
    }
    // Nothing to move: the mode stays 0, so the mouse drag already started has no effect and no
    // undo group is left open.
    if (group.empty()) return;
    dragMode_ = 1;
    undoService.beginGroup();
    dragRecords_ = std::move(group);
    for (const AnchorDrag& member : dragRecords_) pushUndo(member, false);
    return;
  }
  // The item pointer is not used past the events above: look the anchor up again.
  AnchorItem* current = nullptr;
  for (AnchorItem* candidate : effectItems_) {
    if (isSameAnchor(*candidate, record)) {
      current = candidate;
      break;
    }
  }
  // If the anchor is gone after the events, the record made before them is used instead. That one
  // still carries a click event, hence the reset to Drag on the next line.
  AnchorDrag single = current ? AnchorDrag::fromItem(this, *current, AnchorEventKind::Drag) : record;
  single.event = AnchorEventKind::Drag;
  dragRecords_.push_back(std::move(single));
  dragMode_ = 1;
  undoService.beginGroup();
  // Resizing through an output effect also stores the object's first effect, so that undo covers
  // both.
  pushUndo(dragRecords_.back(), (flags & kSizeChange) && isOutputEffect(dragRecords_.back().effect.get()));
}

bool AnchorControl::isGroupDragTarget(const AnchorItem& item) const {
  return (item.flags & kObjectMove) && item.id == kCurrentValue && item.object && item.object->selected;
}

// All records of one step go out under a single edit scope, so a group drag raises one set of
// update flags instead of one per object. The scope's target is the object of the first record.
template <typename Send>
void AnchorControl::sendInScope(Send&& send) {
  Edit::UpdateSection scope = editService.beginEdit();
  scope.updateSettingValue = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.notifyObjectChanged = true;
  if (!dragRecords_.empty()) scope.target = dragRecords_.front().object;
  send();
}

// The arguments are offsets from the point of the press, while the effects receive the step since
// the last call: (10, 4) followed by (13, 5) gives a step of (3, 1). If Shift is held at the
// second call, y is locked to 0 and the step becomes (3, -4), which takes the vertical move back.
void AnchorControl::drag(int32_t x, int32_t y) {
  if (dragMode_ == 0) return;
  // The offset is kept without the Shift lock, so arrow keys go on from the real position and
  // releasing Shift restores the other axis.
  dragOffsetX_ = x;
  dragOffsetY_ = y;
  const bool shift = isKeyDown(VK::Shift);
  int32_t lockedX = x, lockedY = y;
  if (shift) {
    // The longer axis stays free; on a tie it is the horizontal one.
    if (std::abs(x) < std::abs(y)) {
      lockedX = 0;
    } else {
      lockedY = 0;
    }
  }
  sendInScope([&] {
    for (AnchorDrag& record : dragRecords_) {
      // A record whose matrix or positions are not finite would hand the effect nonsense to round.
      if (!holdsOnlyFiniteValues(record)) {
        // One warning per drag, since this runs for every mouse step; beginDrag resets the flag.
        if (!warnedNonFinite_) {
          warnedNonFinite_ = true;
          System::Log::warn("Anchor::AnchorControl::drag", "skipped an anchor with non-finite values.");
        }
        // The skipped record keeps its old offset, so a later step would include the movement
        // missed here.
        continue;
      }
      const bool free = (record.flags & kIgnoreShiftLock) != 0;
      const int32_t nx = free ? x : lockedX;
      const int32_t ny = free ? y : lockedY;
      record.dx = nx - record.x;
      record.dy = ny - record.y;
      record.x = nx;
      record.y = ny;
      record.shift = shift;
      if (record.effect) record.effect->anchorEvent(record);
    }
  });
}

// True means the key was used up. Media commands are looked up before the arrow keys, so an arrow
// key assigned to one of them sends the command and does not nudge.
bool AnchorControl::onKeyDownWhilePressed(uint32_t virtualKey) {
  if (dragMode_ == 0) return false;
  if (const Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance()) {
    const int32_t command = shortcuts->findCommandId(virtualKey);
    if (command != 0 && std::find(kMediaCommands.begin(), kMediaCommands.end(), command) != kMediaCommands.end()) {
      dragByCommand(command);
      return true;
    }
  }
  // An arrow key acts as a mouse step of one pixel from the last offset: Left at (10, 4) calls
  // drag with (9, 4), a step of -1 across.
  int32_t x = dragOffsetX_, y = dragOffsetY_;
  switch (virtualKey) {
    case VK::Left: --x; break;
    case VK::Up: --y; break;
    case VK::Right: ++x; break;
    case VK::Down: ++y; break;
    default: return false;
  }
  drag(x, y);
  return true;
}

void AnchorControl::dragByCommand(int32_t command) {
  if (dragMode_ == 0) return;
  sendInScope([&] {
    for (const AnchorDrag& record : dragRecords_) {
      // The event kind and command are set on a copy, so the stored record still sends Drag events
      // on the next mouse step.
      AnchorDrag copy = record;
      copy.event = AnchorEventKind::Key;
      copy.command = command;
      if (copy.effect) copy.effect->anchorEvent(copy);
    }
  });
}

void AnchorControl::endDrag() {
  // Several paths end a drag; this return keeps a second call from committing without an open
  // group.
  if (dragMode_ == 0) return;
  dragRecords_.clear();
  dragMode_ = 0;
  undoService.commit();
}

void AnchorControl::onKeyHoldEnd() {
  endDrag();
  editService.holdSelection(this);
}

void AnchorControl::onPressCancelled() {
  endDrag();
  editService.holdSelection(this);
  // The hover follows the anchor that moved.
  if (service) {
    const Platform::Point screen = service->system().getCursorPos();
    const Platform::Point client = service->system().screenToClient(window, screen);
    // onMouseMove takes positions relative to the control, so its origin is subtracted: client
    // point (340, 220) with the control at (300, 200) becomes (40, 20).
    onMouseMove(client.x - controlRect.left, client.y - controlRect.top);
  }
}

void AnchorControl::showTooltip() {
  const AnchorItem* item = hover_.item;
  if (!item || !(item->flags & kTooltip) || !item->object || item->object->layer == -1 || !item->effect) return;
  std::wstring text;
  if (item->id == kClippingButton) {
    text = L"クリッピングオブジェクトの視覚化";
  } else if (item->id == kCameraButton) {
    text = L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点(自由移動)";
  } else if (item->flags & kSizeHandle) {
    text = (item->flags & kSizeChange) ? L"サイズの変更" : L"拡大率の変更";
  } else {
    const Edit::Object& object = *item->object;
    // An effect that is neither the object's first nor an output effect is shown by its own name.
    // The others stand for the whole object: its name if it has one, else that of its first
    // effect.
    const bool first = !object.effects.empty() && object.effects.front().get() == item->effectPointer;
    std::wstring name;
    if (!first && !isOutputEffect(item->effect.get())) {
      name = item->effect->getDisplayName();
    } else if (!object.name.empty()) {
      name = object.name;
    } else if (!object.effects.empty()) {
      Effect::EffectBase* shown = object.effects.front().get();
      // A filter object's leading effect says little about it, so the second effect names it when
      // there is one.
      if (object.effects.size() > 1 && std::wstring(shown->name) == L"フィルタオブジェクト")
        shown = object.effects[1].get();
      name = shown->getDisplayName();
    }
    text = editService.getLayerName(object.layer) + L" : " + name;
  }
  Window::ToolTips::showAtCursor(text, 0);
}

// ---- drawing ----

Platform::Draw::Bitmap& AnchorControl::getImageBitmap(int32_t image) {
  static constexpr Window::StyleBitmapList::Index kImages[] = {
      Window::StyleBitmapList::CameraGrey, Window::StyleBitmapList::CameraGreen, Window::StyleBitmapList::CameraWhite,
      Window::StyleBitmapList::ScissorsWhite, Window::StyleBitmapList::ScissorsGrey};
  // The upper bound matches the five entries of the table above; the two must change together.
  if (image < 0 || image > 4) throw System::makeException("Anchor::AnchorItem::getImageBitmap", "invalid anchor image");
  return bitmaps[kImages[image]];
}

const Platform::Draw::Brush& AnchorControl::getAnchorBrush(const AnchorItem& item) {
  if ((item.kind == 8 || item.kind == 9) && item.id <= kLastSectionPoint) {
    // The section open in the settings panel gets its own brush. The hook may be unset, and then
    // all section points look alike.
    const auto& shown = Edit::EditHooks::instance().settingPanelSection;
    if (shown && static_cast<int64_t>(item.id) == shown()) return brushes[Brushes::AnchorIn];
    return brushes[Brushes::Anchor];
  }
  if (item.kind == 4) {
    // If an item carries more than one axis flag, the first match in the order X, Y, Z decides.
    if (item.flags & kHandleX) return brushes[Brushes::HandleX];
    if (item.flags & kHandleY) return brushes[Brushes::HandleY];
    if (item.flags & kHandleZ) return brushes[Brushes::HandleZ];
  }
  return brushes[Brushes::Anchor];
}

void AnchorControl::drawAnchors() {
  if (items.empty()) return;
  DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                  controlRect.top + controlRect.height, true);
  std::vector<const AnchorItem*> order;
  order.reserve(items.size());
  for (const AnchorItem& item : items) {
    if (!(item.flags & kNeverDrawn)) order.push_back(&item);
  }
  // Lower kinds are painted last, on top.
  std::stable_sort(order.begin(), order.end(),
                   [](const AnchorItem* a, const AnchorItem* b) { return a->kind > b->kind; });
  const Platform::Draw::StrokeStyle* dashed = strokeStyleList ? strokeStyleList->get(0) : nullptr;
  // The same test as isGroupDragTarget, so the selection brush marks the anchors that a group drag
  // would move.
  const auto selectedCurrent = [](const AnchorItem& item) {
    return item.id == kCurrentValue && (item.flags & kObjectMove) && item.object && item.object->selected;
  };
  for (const AnchorItem* item : order) {
    if (selectedCurrent(*item)) {
      drawAnchor(*item, brushes[Brushes::AnchorSelect], 2.4f, nullptr, false);
      continue;
    }
    // The selected ones have already been drawn above, so this drops just the rest.
    if (item->flags & kSelectedOnly) continue;
    // While an anchor is hovered, this setting hides those of other effects; the button column
    // stays visible.
    if (editService.MouseHoverHideOtherAnchor != 0 && hover_.item &&
        item->effectPointer != hover_.item->effectPointer && !(item->flags & kScreenSpace)) {
      continue;
    }
    drawAnchor(*item, getAnchorBrush(*item), 1.2f, item->id == kCurrentValue ? nullptr : dashed, false);
  }
  // The hovered anchor is drawn again after all the others, so it lies on top whatever its kind,
  // and even if the passes above left it out.
  if (const AnchorItem* h = hover_.item) {
    Brushes::Index hoverBrush = Brushes::AnchorHover;
    if (h->kind == 4 && (h->flags & kHandleX)) {
      hoverBrush = Brushes::HandleXHover;
    } else if (h->kind == 4 && (h->flags & kHandleY)) {
      hoverBrush = Brushes::HandleYHover;
    } else if (h->kind == 4 && (h->flags & kHandleZ)) {
      hoverBrush = Brushes::HandleZHover;
    } else if (selectedCurrent(*h)) {
      hoverBrush = Brushes::AnchorSelect;
    }
    drawAnchor(*h, brushes[hoverBrush], 2.4f, nullptr, true);
  }
}

// Most shapes are drawn twice, first in the edge brush and a little wider, then in their own
// brush. Width 1.2 over an edge of 1.8 leaves an outline of 0.3 on either side.
void AnchorControl::drawAnchor(const AnchorItem& item, const Platform::Draw::Brush& brush, float width,
                               const Platform::Draw::StrokeStyle* stroke, bool hover) {
  const std::vector<AnchorItem::Point>& p = item.screenPoints;
  if (p.empty()) return;
  const Platform::Draw::Brush& edge = brushes[Brushes::AnchorEdge];
  switch (item.kind) {
    case 1: {
      if (p.size() < 2) return;
      // Hover adds only a frame, as the picture itself comes from the normal pass.
      if (hover) {
        const auto x0 = static_cast<int32_t>(p[0].x), y0 = static_cast<int32_t>(p[0].y);
        const auto x1 = static_cast<int32_t>(p[1].x), y1 = static_cast<int32_t>(p[1].y);
        drawRectangle(x0, y0, x1, y1, edge, 3.0f);
        drawRectangle(x0, y0, x1, y1, brush, 2.4f);
      } else {
        drawBitmap(getImageBitmap(item.image), p[0].x, p[0].y, p[1].x, p[1].y, 1.0f,
                   Platform::Draw::Interpolation::Linear);
      }
      break;
    }
    case 2:
      // The whole cross is drawn in the edge brush before any of it in the item's brush; otherwise
      // the edge of one stroke would cut across another.
      for (const auto& [b, w] : {std::pair<const Platform::Draw::Brush*, float>{&edge, 3.0f}, {&brush, 2.4f}}) {
        drawLine(p[0].x - 8, p[0].y, p[0].x + 8, p[0].y, *b, w);
        drawLine(p[0].x, p[0].y - 8, p[0].x, p[0].y + 8, *b, w);
        drawCircle(p[0].x, p[0].y, 4, *b, w);
      }
      break;
    case 3: {
      drawCircle(p[0].x, p[0].y, 4, edge, 3.0f);
      const Platform::Draw::SolidColorBrush own({item.color[0], item.color[1], item.color[2], item.color[3]});
      drawCircle(p[0].x, p[0].y, 4, own, 2.4f);
      break;
    }
    case 4:
      if (p.size() < 2) return;
      drawLine(p[0].x, p[0].y, p[1].x, p[1].y, edge, 3.0f);
      fillCircle(p[1].x, p[1].y, 5.3f, edge);
      drawLine(p[0].x, p[0].y, p[1].x, p[1].y, brush, 2.4f);
      fillCircle(p[1].x, p[1].y, 5.0f, brush);
      break;
    case 5:
      if (hover) {
        fillRectangle(p[0].x - 6, p[0].y - 6, p[0].x + 6, p[0].y + 6, brush);
      } else {
        const Platform::Draw::Point square[4] = {
            {p[0].x - 6, p[0].y - 6}, {p[0].x + 6, p[0].y - 6}, {p[0].x + 6, p[0].y + 6}, {p[0].x - 6, p[0].y + 6}};
        drawPath(square, 4, edge, width + 0.6f, nullptr);
        drawPath(square, 4, brush, width, nullptr);
      }
      break;
    case 6:
    case 7:
    case 8: {
      // These radii are fixed in pixels and independent of the item's own radius, which the hit
      // priority uses.
      const float radius = item.kind == 6 ? 20.0f : item.kind == 7 ? 10.0f : 36.0f;
      drawCircle(p[0].x, p[0].y, radius, edge, width + 0.6f);
      // Only the inner ring takes the dash pattern; the edge beneath it stays solid.
      drawCircle(p[0].x, p[0].y, radius, brush, width, stroke);
      break;
    }
    case 9: {
      std::vector<Platform::Draw::Point> polygon(p.size());
      for (size_t i = 0; i < p.size(); ++i) polygon[i] = {p[i].x, p[i].y};
      drawPath(polygon.data(), static_cast<int32_t>(polygon.size()), edge, width + 0.6f, nullptr);
      drawPath(polygon.data(), static_cast<int32_t>(polygon.size()), brush, width, stroke);
      break;
    }
    case 10: {
      Platform::Draw::Color faded = brushes.solid(Brushes::AnchorEdge).getColor();
      // The outline fades along with the line: an item alpha of 0.5 halves the outline's alpha as
      // well.
      faded.a *= item.color[3];
      const Platform::Draw::SolidColorBrush outline(faded);
      const Platform::Draw::SolidColorBrush own({item.color[0], item.color[1], item.color[2], item.color[3]});
      // Neighbouring points are joined and the last is not linked back to the first: four points
      // give three segments, a single point none.
      for (size_t i = 1; i < p.size(); ++i) {
        drawLine(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, outline, width + 0.6f);
        drawLine(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, own, width, stroke);
      }
      break;
    }
    case 11:
      for (size_t i = 1; i < p.size(); ++i) {
        drawLine(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, edge, 3.0f);
        drawLine(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, brushes[Brushes::AnchorLine], 2.4f);
      }
      break;
    case 12:
      fillCircle(p[0].x, p[0].y, 3.3f, edge);
      fillCircle(p[0].x, p[0].y, 3.0f, brush);
      break;
    case 13:
      if (p.size() >= 2) drawLine(p[0].x, p[0].y, p[1].x, p[1].y, brushes[Brushes::GridLine], 1.0f);
      break;
    // Kinds without a case, such as the drag area's 14, draw nothing even when hovered.
    default: break;
  }
}

}  // namespace Anchor
