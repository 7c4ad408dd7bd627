/*
 * Draws the column of layer names and turns mouse, key and menu input on it into layer edits.
 * Mouse movement stores the row under the pointer in hoverLayer_, and clicks, drags, keys, the
 * tooltip and the context menu all act on that row. A press makes it the cursor layer; the release
 * toggles its visibility or, with Control, selects its objects, while a drag moves the layer as
 * one undo group that onPressCancelled closes. paint goes through drawLayer for the visible rows,
 * and drawLayer also serves to refresh a single row.
 */
#include "ui/timeline/EditLayerHeaderControl.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "graphics/ResourceText.h"
#include "platform/window/Menu.h"
#include "project/EditCommandAttributes.h"
#include "project/Layer.h"
#include "project/LayerUndo.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

using Window::StyleBrushList;

namespace {

constexpr int32_t kDeleteKeyCode = 46;
constexpr int32_t kRenameKeyCode = 113;

// Without an active translation service the text is returned unchanged.
std::wstring translatedLabel(const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Dialog, text);
}

}  // namespace

EditLayerHeaderControl::EditLayerHeaderControl(Window::WindowControl& parent, EditComponent& owner, int32_t x,
                                               int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h), owner_(owner) {
  wantsContextMenu = true;
  wantsRightButton = true;
  wantsWheel = true;
  // onPressCancelled relies on this too: the project event it fires after a move repaints the
  // headers.
  eventService->projectListeners.add(this, [this] { paint(); });
}

void EditLayerHeaderControl::setLayerHeight(int32_t height) {
  // At least 1, because layerAt divides by it.
  layerHeight_ = std::max(height, 1);
  // Centres the name: a row of 24 with a line height of 16 gives 4. A font taller than the row
  // gives a negative offset, so the text is cut evenly above and below.
  textOffset_ = static_cast<int32_t>((layerHeight_ - fontEntry(kLayerNameFont).getLineHeight()) * 0.5);
}

// With rows of 24 and first layer 3, y 50 gives 50 / 24 + 3 = 5. Nothing is clamped: a drag above
// the control can yield a layer before the first shown one, even a negative one, and callers have
// to cope with that.
int32_t EditLayerHeaderControl::layerAt(int32_t y) const {
  const Edit::Scene* s = owner_.scene();
  return y / layerHeight_ + (s ? s->displayLayer : 0);
}

// Reports the old row and then the new one. hoverLayer_ is -1 during the first call, so a callback
// that repaints the old row does not draw it as hovered.
bool EditLayerHeaderControl::setHoverLayer(int32_t layer) {
  if (layer == hoverLayer_) return false;
  if (hoverLayer_ >= 0) {
    const int32_t old = hoverLayer_;
    hoverLayer_ = -1;
    if (onHoverChanged) onHoverChanged(old);
  }
  hoverLayer_ = layer;
  if (onHoverChanged) onHoverChanged(layer);
  return true;
}

void EditLayerHeaderControl::onMouseMove(int32_t, int32_t y) {
  // Leave tracking is requested only on a change of row. onMouseLeave resets the row to -1, so
  // coming back counts as a change and requests it again.
  if (setHoverLayer(layerAt(y))) trackMouseLeave();
}

void EditLayerHeaderControl::onMouseLeave() {
  if (hoverLayer_ < 0) return;
  const int32_t old = hoverLayer_;
  hoverLayer_ = -1;
  if (onHoverChanged) onHoverChanged(old);
}

void EditLayerHeaderControl::focusHoveredLayer() {
  // A changed cursor layer alters the old and the new row, hence the full layer redraw; otherwise
  // this row alone is enough.
  if (editService->setCursorLayer(hoverLayer_)) {
    owner_.redraw(false, true, false, false);
  } else {
    drawLayer(hoverLayer_);
  }
}

void EditLayerHeaderControl::onLeftDown(int32_t x, int32_t y) {
  // Brings hoverLayer_ up to date for a press that no movement preceded.
  onMouseMove(x, y);
  if (hoverLayer_ < 0) return;
  if (service) service->beginDrag(0, 0, &Window::WindowMouseService::CursorSystem32652);
  focusHoveredLayer();
}

void EditLayerHeaderControl::onLeftUp(int32_t, int32_t) {
  // A release that ends a drag is not a click.
  if (hoverLayer_ < 0 || !service || service->dragStarted) return;
  if (!service->system().isKeyDown(Platform::VirtualKey::Control)) {
    // The command works on the current layer, which onLeftDown has set to the pressed row.
    Edit::EditCommand::toggleCurrentLayerHide();
    return;
  }
  Edit::Scene* s = owner_.scene();
  if (!s) return;
  // Copied so that the loop does not depend on what selecting does to the entry's list.
  const std::vector<std::shared_ptr<Edit::Object>> objects = s->layerEntry(hoverLayer_).objects;
  for (const auto& object : objects) {
    if (object && object->layer == hoverLayer_) editService->selectObject(object, false);
  }
  if (s->selection.objects.empty()) return;
  // Registers for the end of the Control hold only if nobody has yet; onKeyHoldEnd then settles
  // the selection. The listeners below fire once for the whole row, not per object.
  if (service->pressTarget && service->dragging && !service->keyHoldTarget) {
    service->keyHoldTarget = service->pressTarget;
    service->keyHoldKey = Platform::VirtualKey::Control;
  }
  eventService->selectionListeners.fire();
}

void EditLayerHeaderControl::onKeyHoldEnd() { editService->holdSelection(this); }

// hoverLayer_ is the dragged layer here and travels with it. Dragging from 2 to 4 past 3 makes two
// moves, 2 to 3 and 3 to 4, within one undo group.
void EditLayerHeaderControl::onDragMove(int32_t, int32_t y) {
  Edit::Scene* s = owner_.scene();
  if (!s || hoverLayer_ < 0) return;
  const int32_t target = layerAt(y);
  if (target == hoverLayer_) return;
  if (!layerMoved_) {
    // Only a layer with an entry can move; the shared default entry is never recorded.
    if (hoverLayer_ >= static_cast<int32_t>(s->layers.size()) || !undoService) return;
    // Group and record start with the first row actually crossed, so a press without movement
    // leaves no undo step, and the record is taken before the layer moves.
    layerMoved_ = true;
    undoService->beginGroup();
    undoService->pushRecord<Edit::LayerUndoMove>(s->layers[static_cast<size_t>(hoverLayer_)]->layer);
  }
  {
    // The inner block ends the update scope before the painting below.
    Edit::UpdateSection scope = editService->beginEdit();
    scope.relayout = true;
    // A refused move keeps the index, so the drag still refers to the right layer.
    if (s->moveLayer(hoverLayer_, target)) hoverLayer_ = target;
  }
  paint();
  owner_.refreshAll();
}

// Ends a press. A finished move is kept and committed, not rolled back; the drag's scopes asked
// only for a relayout, so the object and project listeners are told here, once for the entire
// drag.
void EditLayerHeaderControl::onPressCancelled() {
  if (layerMoved_) {
    layerMoved_ = false;
    if (undoService) undoService->commit();
    eventService->objectListeners.fire(nullptr);
    eventService->projectListeners.fire();
  }
  if (hoverLayer_ >= 0) drawLayer(hoverLayer_);
}

bool EditLayerHeaderControl::onDragKey(uint32_t virtualKey) {
  // Refused during a move, as deleting or renaming would mix into the open undo group.
  if (hoverLayer_ < 0 || layerMoved_) return false;
  Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance();
  // The key is first turned into a command id, and the constants are compared with that id, so a
  // reassigned shortcut works here too. Without a manager the 0 matches neither.
  const int32_t code = shortcuts ? shortcuts->findCommandId(virtualKey) : 0;
  if (code == kDeleteKeyCode) {
    deleteLayer(hoverLayer_);
    return true;
  }
  if (code == kRenameKeyCode) {
    renameLayer(hoverLayer_);
    return true;
  }
  return false;
}

void EditLayerHeaderControl::onRightDown(int32_t x, int32_t y) {
  if (service && service->pressTarget == this) owner_.layerObjects.takePress(*this, x, y, true);
}

void EditLayerHeaderControl::onWheel(int32_t, int32_t, int32_t delta) {
  Edit::Scene* s = owner_.scene();
  if (!s) return;
  // The last useful first row: maximum 100 with 20 visible gives 80. The floor of 0 keeps the
  // clamp's bounds in order when everything fits.
  const int32_t largest = std::max(owner_.layerScrollMaximum() - owner_.visibleLayers(), 0);
  // One layer per event, whatever the size of delta; only its sign counts.
  const int32_t layer = std::clamp(s->displayLayer + (delta <= 0 ? 1 : -1), 0, largest);
  owner_.setScrollPosition(layer, s->displayFrame);
}

void EditLayerHeaderControl::onContextMenu(int32_t, int32_t) {
  Edit::Scene* s = owner_.scene();
  if (!s || hoverLayer_ < 0) return;
  // The lock and visibility commands act on the current layer, so the row must become current
  // before they can be chosen.
  focusHoveredLayer();
  // A copy for the handlers, because hoverLayer_ may change before one of them runs.
  const int32_t layer = hoverLayer_;
  const Edit::Layer& settings = *s->layerEntry(layer).layer;
  Window::PopupMenu menu;
  auto check = [](const Window::MenuItem& item, bool on) {
    if (on) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  };
  check(menu.insertItem(L"レイヤーのロック", [] { Edit::EditCommand::toggleCurrentLayerLock(); }), settings.lock);
  check(menu.insertItem(L"レイヤーの表示", [] { Edit::EditCommand::toggleCurrentLayerHide(); }), !settings.hide);
  const Window::MenuItem open = menu.insertItem(L"レイヤーを設定", [layer] {
    if (openLayerSettings()) openLayerSettings()(layer);
  });
  if (!openLayerSettings()) Platform::enableMenuItem(open.menu, static_cast<uint32_t>(open.id), false);
  menu.insertItem(L"レイヤー名を変更", [this, layer] { renameLayer(layer); });
  menu.insertItem(L"他のレイヤーを表示/非表示", [this, layer] { toggleOtherLayersVisible(layer); });
  menu.insertSeparator();
  menu.insertItem(L"レイヤーを挿入", [this, layer] { insertLayer(layer); });
  menu.insertItem(L"レイヤーを削除", [this, layer] { deleteLayer(layer); });
  menu.insertSeparator();
  {
    Window::BaseMenu heights(menu, L"レイヤーの表示");
    const LayerHeightMenu& list = owner_.layerHeightMenu();
    for (const LayerHeightMenu::Entry& entry : list.entries) {
      const int32_t height = entry.height;
      // The labels are the style file's: shown as written.
      const int32_t command = menu.addCommand([this, height] { owner_.setLayerHeight(height); });
      // The command belongs to the outer menu, while the item is appended to the submenu; radio
      // style marks the heights as alternatives.
      uint32_t flags = Platform::MenuRadio;
      if (height == owner_.currentLayerHeight()) flags |= Platform::MenuChecked;
      Platform::appendMenuItem(heights.menu(), static_cast<uint32_t>(command), entry.label, flags);
    }
    if (list.entries.empty()) {
      // Addressed by position because a submenu entry has no command id.
      Platform::enableMenuItemByPosition(menu.menu(), menu.getSubMenuPosition(heights), false);
    }
  }
  menu.insertSeparator();
  owner_.appendWindowMenu(menu);
  menu.show();
}

void EditLayerHeaderControl::onHover() {
  Edit::Scene* s = owner_.scene();
  if (!s || hoverLayer_ < 0) return;
  const Edit::Layer& l = *s->layerEntry(hoverLayer_).layer;
  const std::wstring text = editService->getLayerName(hoverLayer_) +
                            System::formatString(L"\n%ls: %d  %ls: %d\n%ls: %3.1f  %ls: %3.1f",
                                                 translatedLabel(L"X").c_str(), l.x, translatedLabel(L"Y").c_str(), l.y,
                                                 translatedLabel(L"音量").c_str(), static_cast<double>(l.volume),
                                                 translatedLabel(L"左右").c_str(), static_cast<double>(l.balance));
  Control::showCursorToolTip(text);
}

void EditLayerHeaderControl::paint() {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = owner_.scene();
  if (!s) return;
  // Before the loop, so that the rows up to the scroll maximum have entries.
  owner_.ensureLayers();
  Control::PaintScope scope(*this);
  Control::fillControl(*this, brushes[StyleBrushList::LayerHeader]);
  for (int32_t layer = s->displayLayer; layer < s->displayLayer + owner_.visibleLayers(); ++layer) drawLayer(layer);
}

// Draws one row and ignores a layer outside the view, so callers may pass any index. The row's
// position uses the owner's height and its size this control's copy, so the two have to agree.
void EditLayerHeaderControl::drawLayer(int32_t layer) {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = owner_.scene();
  if (!s || layer < 0 || layer < s->displayLayer || layer >= s->displayLayer + owner_.visibleLayers()) return;
  const Window::MouseRect& r = controlRect;
  const Window::MouseRect& v = visibleRect;
  const int32_t top = r.top + (layer - s->displayLayer) * owner_.currentLayerHeight();
  // Limits the row to the visible part; a row cut off completely is left out.
  const int32_t rowTop = std::max(top, v.top), rowBottom = std::min(top + layerHeight_, v.top + v.height);
  if (rowBottom <= rowTop || v.width <= 0) return;
  // The row's own origin at its unclipped corner, clipped to the header.
  DrawScope row(*this, v.left, rowTop, v.left + v.width, rowBottom, true);
  originX = r.left;
  originY = top;
  const Edit::Layer& settings = *s->layerEntry(layer).layer;
  // Hover wins over the cursor layer, and that over hidden. A hidden row under the pointer is
  // still recognisable by its dimmed text.
  StyleBrushList::Index fill = StyleBrushList::LayerHeader;
  if (layer == hoverLayer_) {
    fill = StyleBrushList::LayerHover;
  } else if (layer == s->cursorLayer) {
    fill = StyleBrushList::LayerSelect;
  } else if (settings.hide) {
    fill = StyleBrushList::LayerDisable;
  }
  fillArea(brushes[fill]);
  const Platform::Draw::TextFormat& format = *fontEntry(kLayerNameFont).get();
  // Layouts are cached by name, so equally named layers share one. They depend on the format and
  // are dropped when it changes or when more than 1024 have gathered, always before the lookup
  // that takes a reference into the map.
  if (namesFormat_ != &format || names_.size() > 1024) {
    names_.clear();
    namesFormat_ = &format;
  }
  const std::wstring name = editService->getLayerName(layer);
  std::shared_ptr<Platform::Draw::TextLayout>& layout = names_[name];
  if (!layout) layout = Resource::TextLayout::create(format, name.c_str(), 0);
  // Clipped to the row by its draw scope.
  drawTextLayout(4, static_cast<float>(textOffset_), *layout,
                 brushes[settings.hide ? StyleBrushList::TextDisable : StyleBrushList::Text]);
  if (settings.lock) {
    // The lock is a square of half the row height at the right edge: a row of 24 gives h 12 and q
    // 6, so it reaches from 6 to 18 vertically.
    const int32_t h = layerHeight_ / 2, q = h / 2;
    drawBitmap(bitmaps[Window::StyleBitmapList::LockClosed], static_cast<float>(r.width - h - 1),
               static_cast<float>(h - q), static_cast<float>(r.width - 1), static_cast<float>(h + q), 1.0f,
               Platform::Draw::Interpolation::Linear);
  }
  // One pixel taller than the row; the row's clip cuts off what lies beyond.
  drawRectangle(0, 0, r.width, layerHeight_ + 1, brushes[StyleBrushList::Border], 2.0f);
}

}  // namespace Component
