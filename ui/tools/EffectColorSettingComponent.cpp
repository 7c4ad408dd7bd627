/*
 * Edits one colour item of an effect and keeps the colour controls in step with it. setTargetItem
 * picks the item, from the focus or the title's menu; the controls then change currentColor and
 * call applyColor, which writes the bytes to the item and its twins in other effects. Changes made
 * elsewhere come back through reloadTargetColor. currentColor, startColor and the kept HSV values
 * are shared by all the controls, and checkTarget must pass before the item pointer is used for an
 * edit.
 */
#include "ui/tools/EffectColorSettingComponent.h"

#include <algorithm>

#include "effect/EffectBase.h"
#include "effect/TextTranslator.h"
#include "foundation/StyleValues.h"
#include "foundation/TranslateService.h"
#include "graphics/ColorConvert.h"
#include "platform/draw/TextLayout.h"
#include "platform/window/Cursor.h"
#include "platform/window/Menu.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/dialog/InputDialogs.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowService.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"色設定";
constexpr uint8_t kColor = 10, kColorOrNone = 16;
constexpr int32_t kMenuTipTimeout = 3000;

int32_t layoutValue(const char* key) { return Setting::SettingService::get().layoutSection.get(key).toInt(); }

// Items of both types are handled as EffectItemColor by the callers, so a type added here must be
// convertible in the same way.
bool isColorItem(const Effect::EffectItem& item) { return item.type == kColor || item.type == kColorOrNone; }

// The item stores bytes and has no alpha here: 255 becomes 1.0 and alpha is fixed at 1.
System::ColorRGBA itemColor(const Effect::EffectItemColor& item) {
  return {item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f, 1.0f};
}

// Also clears none, so an item that was set to no colour gets one with the first write.
void writeBytes(Effect::EffectItemColor& item, const std::array<uint8_t, 3>& bytes) {
  item.red = bytes[0];
  item.green = bytes[1];
  item.blue = bytes[2];
  item.none = false;
}

// The undo target of the window: the records keep it, the window may go before them.
class WindowColorSetting final : public ColorSetting {
 public:
  // A plain pointer that does not keep the window alive. The window's destructor sets it to null,
  // and from then on both methods do nothing to it.
  explicit WindowColorSetting(EffectColorSettingComponent* window) : window(window) {}

  // Slot 0 is the current colour and slot 1 the start colour; setColors reads them in the same
  // order.
  Colors getColors() const override {
    if (!window) return {};
    const System::ColorRGBA& c = window->currentColor;
    const System::ColorRGBA& s = window->startColor;
    return {{{c.r, c.g, c.b, c.a}, {s.r, s.g, s.b, s.a}}};
  }
  void setColors(const Colors& colors) override {
    if (!window) return;
    window->startColor = {colors[1][0], colors[1][1], colors[1][2], colors[1][3]};
    window->setCurrentColor({colors[0][0], colors[0][1], colors[0][2], colors[0][3]});
  }

  EffectColorSettingComponent* window;
};

}  // namespace

// ---- the target ----

std::wstring ColorTarget::getLabel() const {
  // An Output effect is named after the object's first effect, others after themselves. The item's
  // label follows in square brackets, and a closing remark appears when other effects are edited
  // along.
  if (!item || !effect) return {};
  std::wstring text;
  if (effect->kind == Effect::EffectKind::Output && object && !object->effects.empty()) {
    text = object->effects.front()->getDisplayName();
  } else {
    text = effect->getDisplayName();
  }
  text += L" [" + Effect::translateName(item->label, effect->name) + L"]";
  if (!otherEffects.empty()) text += L" (" + Effect::translateName(L"複数", nullptr) + L")";
  return text;
}

// Records each effect that applyColor may write to, so it has to run before the bytes change.
void ColorTarget::pushUndo(Undo::UndoService& undo) const {
  undo.pushEffectUpdate(effect);
  for (const auto& other : otherEffects) undo.pushEffectUpdate(other);
}

// ---- the window ----

EffectColorSettingComponent::Options::Options(EffectColorSettingComponent& c)
    : colorCircleAngle(config, "ColorCircleAngle", &c.ColorCircleAngle, 60),
      selectPalette(config, "SelectPalette", &c.SelectPalette, L""),
      binding(config, *file) {}

// Wires the caption's buttons, follows the focused object, and registers the hook that reloads the
// colour. The two picture buttons get no bitmap yet: paint supplies it by their position, so the
// order in which they are added here matters.
EffectColorSettingComponent::EffectColorSettingComponent()
    : WindowClientRenderTarget(kTitle, "Window.setting.color", {0.8f, 0.7f, 1.0f, 1.0f, 1, false},
                               Window::WindowKind::Detachable),
      options_(*this),
      marginWidth(layoutValue("SettingItemMarginWidth")),
      itemHeight(Setting::Style::SettingItemHeight),
      controls(*this),
      caption(controls, itemHeight, kTitle, nullptr, false),
      strip(controls, 0, itemHeight, 0, marginWidth),
      preview(controls, *this),
      rgbInput(controls, *this),
      circle(controls, *this),
      hsvInput(controls, *this),
      palette(controls, *this),
      colorSetting_(std::make_shared<WindowColorSetting>(this)) {
  strip.fillBrush = Window::StyleBrushList::Background;
  caption.onClick = [this](WindowTitleControl&) { showTargetMenu(); };
  Control::BitmapButtonControl* switchButton = caption.addBitmapButton(nullptr);
  switchButton->toolTipText = L"パレットを切替";
  switchButton->onClick = [this](Control::ButtonControl&) { palette.selectPalette(); };
  Control::BitmapButtonControl* pickButton = caption.addBitmapButton(nullptr);
  pickButton->toolTipText = L"画面上から色を取得";
  pickButton->onClick = [this](Control::ButtonControl&) { beginScreenPick(); };
  Control::IconButtonControl* menuButton = caption.addIconButton(&Media::Icons::Grid);
  menuButton->onClick = [this](Control::ButtonControl&) { showWindowMenu(); };

  eventService->focusObjectListeners.add(
      this, [this](const std::shared_ptr<Edit::Object>& object) { updateFocusObject(object); });
  // A scene change can bring another focused object, or none, so the target is chosen anew from
  // the scene that is now current.
  eventService->sceneListeners.add(this, [this](int32_t) {
    const Edit::Scene* scene = editService->currentScene.get();
    updateFocusObject(scene ? scene->focusObject() : nullptr);
  });
  // Shows the palette remembered in the options, or the registry's first one if that name is gone.
  palette.changePalette(SelectPalette);
  Edit::ScopeHooks::instance().updateColorSetting = [this] { reloadTargetColor(); };
}

EffectColorSettingComponent::~EffectColorSettingComponent() {
  // The hook holds this window's pointer and must not outlive it.
  Edit::ScopeHooks::instance().updateColorSetting = nullptr;
  // A gesture cut short by a rebuild still ends as one undo step.
  if (gesture_ && undoService) undoService->commit();
  // Undo records share this object and may last longer than the window; with a null pointer,
  // undoing them skips the window.
  static_cast<WindowColorSetting&>(*colorSetting_).window = nullptr;
}

// Tells whether the target can still be edited: its object must be on a layer and must still
// contain the very same effect. If not, the target is dropped and the title goes back to the
// window's own.
bool EffectColorSettingComponent::checkTarget() {
  if (!target.item) return false;
  // An undo, a cut or an effect switch replaces the effect or takes the object off its layer: an
  // edit of what is left would be lost.
  if (target.object && target.object->layer >= 0) {
    const auto& effects = target.object->effects;
    if (std::find(effects.begin(), effects.end(), target.effect) != effects.end()) return true;
  }
  clearTarget();
  updateTitle();
  return false;
}

// A null item is what marks the window as having no target. otherEffects is left alone here and
// emptied by the next setTargetItem.
void EffectColorSettingComponent::clearTarget() {
  target.object.reset();
  target.effect.reset();
  target.item = nullptr;
}

// The effect is searched for through the item itself, and where.effect is not consulted. An item
// that belongs to none of the object's effects changes nothing. With withSelection, matching
// effects of the selected objects are edited along; without it that list is empty.
void EffectColorSettingComponent::setTargetItem(const ColorTarget& where, Effect::EffectItemColor* item,
                                                bool withSelection) {
  if (!where.object || !item) return;
  std::shared_ptr<Effect::EffectBase> holder;
  for (const auto& effect : where.object->effects) {
    if (std::find(effect->items.begin(), effect->items.end(), item) != effect->items.end()) {
      holder = effect;
      break;
    }
  }
  if (!holder) return;
  target.otherEffects.clear();
  const Edit::Scene* scene = editService->currentScene.get();
  if (withSelection && scene) target.otherEffects = scene->selection.findSameEffects(*where.object, *holder);
  target.object = where.object;
  target.effect = holder;
  target.item = item;
  startColor = itemColor(*item);
  // Start and current colour begin equal, so a swap does nothing until the colour has been
  // changed.
  setCurrentColor(startColor);
  updateTitle();
  refreshInputs();
  redrawColorControls();
  // Choosing a colour item while the window is hidden brings it up.
  if (hidden()) {
    if (Window::WindowService* windows = Window::WindowService::instance()) windows->switchClientVisible(this);
  }
  if (SettingComponent* panel = SettingComponent::instance()) panel->paint();
}

// Runs after edits, including this window's own. Then the item's bytes already match currentColor,
// setCurrentColor returns early, and the kept hue and saturation survive.
void EffectColorSettingComponent::reloadTargetColor() {
  if (checkTarget()) setCurrentColor(itemColor(*target.item));
  refreshInputs();
  redrawColorControls();
}

// Colours with equal bytes count as the same and leave the kept values untouched. Otherwise the
// HSV parts are taken over only where they mean something: a mid grey sets value 0.5 and
// saturation 0 but leaves the hue, and black sets just the value. So going through grey or black
// and back does not throw the hue to 0.
void EffectColorSettingComponent::setCurrentColor(const System::ColorRGBA& color) {
  if (Media::convertColorToBytes(currentColor) == Media::convertColorToBytes(color)) return;
  currentColor = color;
  const Media::ColorHSV hsv = Media::convertRgbToHsv(color.r, color.g, color.b);
  keptValue = hsv.v;
  if (hsv.v > 0) {
    keptSaturation = hsv.s;
    if (hsv.s > 0) keptHue = hsv.h;
  }
}

// Writes currentColor to the target as one edit. Without a target or a scene the controls are
// still refreshed, so the window can be used to mix a colour. Outside an open undo group the edit
// makes its own undo step, and the effects are recorded before the first byte is written.
void EffectColorSettingComponent::applyColor() {
  if (!checkTarget() || !editService->currentScene) {
    refreshInputs();
    redrawColorControls();
    return;
  }
  Edit::UpdateSection scope = editService->beginEdit();
  scope.target = target.object;
  scope.notifyObjectChanged = true;
  scope.updateTimeSetting = true;
  scope.updateSettingValue = true;
  scope.updateColorSetting = true;
  // A gesture recorded the effects at its press; its steps add nothing.
  if (!undoService || !undoService->isGroupOpen()) {
    scope.beginUndo();
    if (undoService) target.pushUndo(*undoService);
  }
  const std::array<uint8_t, 3> bytes = Media::convertColorToBytes(currentColor);
  writeBytes(*target.item, bytes);
  const auto& items = target.effect->items;
  // Twins are found by position: if the item is the third in its effect, the third item of each
  // other effect is tried. It must also agree in type and label, and a shorter list is skipped, so
  // an effect with a different layout is left unchanged.
  const size_t index = static_cast<size_t>(std::find(items.begin(), items.end(), target.item) - items.begin());
  for (const auto& other : target.otherEffects) {
    if (other->items.size() <= index) continue;
    Effect::EffectItem& twin = *other->items[index];
    if (twin.type != target.item->type || twin.label != target.item->label) continue;
    writeBytes(twin.to<Effect::EffectItemColor>(), bytes);
  }
}

// Records the effects once, before the first change of a drag, and leaves the group open so that
// applyColor adds nothing. A second call during a gesture is ignored.
void EffectColorSettingComponent::beginGesture() {
  if (gesture_ || !checkTarget() || !undoService) return;
  gesture_ = true;
  undoService->beginGroup();
  target.pushUndo(*undoService);
}

// Does nothing if beginGesture did not start, for example for lack of a target, so the controls
// may call it after every drag.
void EffectColorSettingComponent::endGesture() {
  if (!gesture_) return;
  gesture_ = false;
  if (undoService) undoService->commit();
}

void EffectColorSettingComponent::swapStartColor() {
  if (Media::convertColorToBytes(startColor) == Media::convertColorToBytes(currentColor)) return;
  // With a target, the two window colours and the effects go into one group, and undoing brings
  // back both. During a gesture the group that is already open belongs to the drag and is not
  // committed here. Without a target the colours are swapped with no record.
  const bool recorded = checkTarget() && undoService && !gesture_;
  if (recorded) {
    undoService->beginGroup();
    undoService->pushColorSetting(colorSetting_);
    target.pushUndo(*undoService);
  }
  const System::ColorRGBA old = startColor;
  startColor = currentColor;
  setCurrentColor(old);
  applyColor();
  if (recorded) undoService->commit();
  // Without a target nothing reloads the swatch.
  redrawColorControls();
}

// Follows the focus to the first colour item of the object's first effect; items of later effects
// can be reached through the title's menu. If there is no such item, or the window is hidden, the
// old target is dropped, so an edit cannot reach an object that has lost the focus.
void EffectColorSettingComponent::updateFocusObject(const std::shared_ptr<Edit::Object>& object) {
  if (!hidden() && object && !object->effects.empty()) {
    const std::shared_ptr<Effect::EffectBase>& input = object->effects.front();
    for (Effect::EffectItem* item : input->items) {
      if (!isColorItem(*item)) continue;
      setTargetItem({object, input, nullptr, {}}, &item->to<Effect::EffectItemColor>(), false);
      updateTitle();
      return;
    }
  }
  if (target.item) {
    clearTarget();
    updateTitle();
  }
}

void EffectColorSettingComponent::refreshInputs() {
  rgbInput.refresh();
  hsvInput.refresh();
}

// The palette is left out because its cells do not depend on the current colour.
void EffectColorSettingComponent::redrawColorControls() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  preview.paint();
  circle.paint();
  rgbInput.paint();
  hsvInput.paint();
}

void EffectColorSettingComponent::updateTitle() {
  if (target.item) {
    caption.setTitle(target.getLabel());
  } else {
    caption.updateTitle();
  }
  caption.paint();
}

// Lists the colour items of all effects of the focused object. If there is no focus or no such
// item, a short hint says so instead of an empty menu.
void EffectColorSettingComponent::showTargetMenu() {
  const Edit::Scene* scene = editService->currentScene.get();
  const std::shared_ptr<Edit::Object> focus = scene ? scene->focusObject() : nullptr;
  if (!focus) {
    Window::ToolTips::showAtCursor(L"設定対象のオブジェクトをフォーカスすると表示されます", kMenuTipTimeout);
    return;
  }
  std::vector<ColorTarget> targets;
  for (const auto& effect : focus->effects) {
    for (Effect::EffectItem* item : effect->items) {
      if (isColorItem(*item)) targets.push_back({focus, effect, &item->to<Effect::EffectItemColor>(), {}});
    }
  }
  if (targets.empty()) {
    Window::ToolTips::showAtCursor(L"色の設定対象項目がありません", kMenuTipTimeout);
    return;
  }
  Window::PopupMenu menu;
  for (const ColorTarget& choice : targets) {
    // The choice is captured by copy, since the loop variable refers into a local list; the copy
    // also shares ownership of the object and the effect.
    Window::MenuItem entry = menu.insertItem(choice.getLabel().c_str(), [this, choice] {
      setTargetItem(choice, choice.item, false);
      updateTitle();
    });
    if (choice.item == target.item) {
      entry.setRadioCheck();
      Platform::checkMenuItem(entry.menu, static_cast<uint32_t>(entry.id), true);
    }
  }
  menu.show();
}

// The handler is set before the picking begins. It restores the title in either case, and a null
// colour ends there with nothing changed.
void EffectColorSettingComponent::beginScreenPick() {
  caption.colorPickedHandler = [this](const uint8_t* rgb) {
    updateTitle();
    if (!rgb) return;
    setCurrentColor({rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f});
    applyColor();
  };
  caption.setTitle(Translate::translateMessageText(L"マウスクリックで色を取得"));
  caption.paint();
  caption.beginColorPick();
}

void EffectColorSettingComponent::showAngleDialog() {
  Dialog::InputIntegerDialog dialog(L"カラーサークルの基準角度");
  // The dialog works on a copy, so cancelling keeps the old angle. After a change the circle's
  // image is invalidated before painting, or the one made for the old angle could be drawn again.
  int32_t angle = ColorCircleAngle;
  if (!dialog.show(L"基準角度", angle, 0, 360)) return;
  ColorCircleAngle = angle;
  circle.invalidateImage();
  circle.paint();
}

void EffectColorSettingComponent::showWindowMenu() { Control::showClientWindowMenu(*this, nullptr); }

void EffectColorSettingComponent::appendWindowMenu(Window::BaseMenu& menu) {
  {
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"カラーサークルの基準角度", [this] { showAngleDialog(); });
  }
  WindowClientRenderTarget::appendWindowMenu(menu);
}

// Places the preview and the slider groups in an upper row, the colour circle and the palette in a
// lower one. The side of the upper row follows from the sliders: three row pitches plus the 2
// pixels above the first, so a pitch of 26 gives 80. Anchors are set first, and layoutChildren
// then applies them.
void EffectColorSettingComponent::resize() {
  const int32_t m = marginWidth, h = itemHeight, p = rgbInput.pitch;
  const Window::MouseRect& r = rect();
  const int32_t width = r.width, height = r.height;
  const int32_t side = 3 * p + 2;
  const int32_t top = h + 2 * m;
  preview.anchorX = m, preview.anchorY = top, preview.anchorW = side, preview.anchorH = side;

  // What is left beside the preview is split between the slider groups. With a width of 500, a
  // margin of 4 and a side of 80, each column is (500 - 12 - 80) / 2 = 204.
  const int32_t column = std::max(1, (width - 3 * m - side) / 2);
  // Room for the widest value, the slider's button and the label.
  const Platform::Draw::TextLayout probe(L"-999.0", *rgbInput.sliders[0]->sliderEdit.textFormat->get(), 10000.0f,
                                         10000.0f);
  const int32_t needed = static_cast<int32_t>(probe.getMetrics().width) + rgbInput.itemHeight + h;
  rgbInput.anchorX = m + side, rgbInput.anchorY = top, rgbInput.anchorH = side;
  // If a column cannot hold the probe text, RGB takes the rest of the row alone and HSV gives up
  // its place. Both tests are repeated at each resize, so a wider window brings HSV back.
  if (column < needed) {
    rgbInput.anchorW = -m;
    hsvInput.anchorX = -1, hsvInput.anchorY = -1, hsvInput.anchorW = -1, hsvInput.anchorH = -1;
  } else {
    rgbInput.anchorW = column;
    hsvInput.anchorX = -(m + column), hsvInput.anchorY = top, hsvInput.anchorW = column, hsvInput.anchorH = side;
  }

  const int32_t second = top + m / 2 + m + side;
  // Circle and palette are equal squares, limited by the height left below or by half the width,
  // whichever is smaller. With 400 by 500 high and wide, a margin of 4 and the second row at 118,
  // that is min(280, 246) = 246. The lower bound of 1 keeps a tiny window from giving a zero or
  // negative size.
  const int32_t square = std::max(1, std::min(height - m / 2 - second, (width - 2 * m) / 2));
  circle.anchorX = m / 2, circle.anchorY = second, circle.anchorW = square, circle.anchorH = square;
  palette.anchorX = m / 2 + m + square, palette.anchorY = second, palette.anchorW = square, palette.anchorH = square;
  Window::WindowControl::layoutChildren(controls);
}

void EffectColorSettingComponent::paint() {
  if (hidden() || !getTarget()) return;
  caption.iconBitmap = caption.iconButton.bitmap = &bitmaps[Window::StyleBitmapList::ColorCircles];
  // Index 0 is the palette button and 1 the screen pick button, in the order the constructor added
  // them.
  caption.bitmapButtons[0]->bitmap = &bitmaps[Window::StyleBitmapList::Squares];
  caption.bitmapButtons[1]->bitmap = &bitmaps[Window::StyleBitmapList::Eyedropper];
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  fillArea(brushes[Window::StyleBrushList::Grouping]);
  Window::WindowControl::paintChildren(controls);
}

void EffectColorSettingComponent::recreateClient() {
  // The old window goes first, and its destructor commits an open gesture; get then refers to the
  // new window.
  System::Singleton<EffectColorSettingComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
