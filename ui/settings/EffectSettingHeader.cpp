// The header row of an effect block: its buttons and the commands behind them.
#include <string>

#include "effect/EffectBase.h"
#include "project/EditCommandEffectFlags.h"
#include "project/Object.h"
#include "project/ObjectEffectChain.h"
#include "ui/control/ControlPaint.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingComponent.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"

namespace Component {

namespace {

using Window::StyleBitmapList;
using Window::StyleBrushList;

}  // namespace

// The header is a member of the block and is built while the block is still under construction. It
// may read block.itemHeight because that member is declared before the header; members declared
// after it are not ready yet. In the same way, itemHeight and children must stay declared before
// the controls that use them. The buttons get placeholder positions of -1 until placeButton sets
// real ones.
EffectSettingHeader::EffectSettingHeader(Window::WindowControl& parent, EffectSetting& block)
    : WindowControlRenderTarget(parent, 0, 2, 0, 0),
      block(block),
      itemHeight(block.itemHeight),
      children(parent.window, *parent.list->target, priority, &controlRect, &visibleRect),
      row(children, 0, 0, 0, itemHeight),
      collapseButton(row, 0, 0, itemHeight, 0),
      nameText(row, itemHeight, 0, 0, 0, L"", 2),
      buttonArea(row, 0, 4, 0, -2),
      lockCheck(buttonArea, -1, -1, -1, -1),
      enableCheck(buttonArea, -1, -1, -1, -1),
      groupCheck(buttonArea, -1, -1, -1, -1),
      cameraCheck(buttonArea, -1, -1, -1, -1),
      clippingCheck(buttonArea, -1, -1, -1, -1),
      switchButton(buttonArea, -1, -1, -1, -1),
      presetButton(buttonArea, -1, -1, -1, -1) {
  wantsContextMenu = true;
  collapseButton.iconBrush = StyleBrushList::Text;
  presetButton.icon = &Media::Icons::List;
  presetButton.iconBrush = StyleBrushList::Text;
  // All buttons start hidden. The setup methods show those that apply to the effect by passing
  // them to placeButton.
  for (Window::WindowControl* button : std::initializer_list<Window::WindowControl*>{
           &lockCheck, &enableCheck, &groupCheck, &cameraCheck, &clippingCheck, &switchButton, &presetButton}) {
    button->visible = false;
  }
}

// The order of the calls is the order of the buttons from the right. Every call takes a new slot,
// so a button must be placed only once.
void EffectSettingHeader::placeButton(Window::WindowControl& button) {
  ++buttonCount;
  // The count is raised first, so the first button starts one full pitch from the right edge. With
  // a row height of 24 the first three get -24, -48 and -72.
  button.anchorX = -(itemHeight * buttonCount);
  button.anchorY = 0;
  // The button is 6 pixels narrower than its pitch, which leaves a gap to its neighbour: 18 of 24.
  button.anchorW = itemHeight - 6;
  button.anchorH = 0;
  button.visible = true;
  // The name starts 2 pixels after the collapse button's square and gives up one more pitch on the
  // right with each button, so three buttons at a height of 24 reserve 72 pixels.
  nameText.anchorX = itemHeight + 2;
  nameText.anchorW = -(buttonCount * itemHeight);
}

// Wires the controls to the effect and places the buttons: enable, lock, switch, preset, then the
// object checks. The handlers look up the panel's target object when clicked, because it can
// change or be null by then.
void EffectSetting::setupHeader() {
  EffectSettingHeader& h = header;
  const bool hasItems = !effect->items.empty();
  // An effect with neither items nor an output has nothing to fold, so its collapse button gets no
  // action.
  if (hasItems || combined()) {
    h.collapseButton.onClick = [this](Control::ButtonControl&) {
      effect->hidden = !effect->hidden;
      // The rows are only requested anew here and not rebuilt inside the click.
      panel.requestRowRebuild(*this);
    };
  }
  // The block is not yet in the panel's list at this point, so an empty list means that it will be
  // the first. This method therefore has to run before the block is added.
  const bool first = panel.effectSettings.empty();
  // The box shows the opposite of the stored flag: checked means not disabled.
  h.enableCheck.checked = !effect->disabled;
  h.enableCheck.toolTipText =
      first && effect->kind != Effect::EffectKind::Filter ? L"オブジェクトの表示・非表示" : L"フィルタ効果の有効・無効";
  h.enableCheck.setOnChange([this](Control::CheckButtonControl& check) {
    if (panel.targetObject) Edit::EditCommand::setEnableEffect(panel.targetObject, effect, check.checked);
  });
  h.placeButton(h.enableCheck);
  // The lock concerns editing in the preview, so audio effects and the filter object go without
  // it. The string view makes this a comparison of the text and not of pointers.
  if (effect->media != Effect::EffectMedia::Audio && std::wstring_view(effect->name) != L"フィルタオブジェクト") {
    h.lockCheck.checked = effect->locked;
    h.lockCheck.toolTipText = L"プレビュー編集の操作をロック";
    h.lockCheck.setOnChange([this](Control::CheckButtonControl& check) {
      if (panel.targetObject) Edit::EditCommand::setLockEffect(panel.targetObject, effect, check.checked);
    });
    h.placeButton(h.lockCheck);
  }
  setupSwitchButton();
  if (hasItems) {
    h.presetButton.toolTipText = L"プリセットを適用";
    h.presetButton.onClick = [this](Control::ButtonControl&) {
      if (!panel.targetObject) return;
      // The chain is made at the click, so the preset menu works on the object shown at that time.
      Edit::ObjectEffectChain chain(panel.targetObject);
      panel.presetManager().showPresetMenu(chain, *effect, 0);
    };
    h.placeButton(h.presetButton);
  }
  setupObjectChecks();
  // A combined block shows both names, the output in brackets after the input.
  h.nameText.text =
      combined() ? effect->getDisplayName() + L" [" + outputEffect->getDisplayName() + L"]" : effect->getDisplayName();
  // The layout comes last, once all anchors and the name are set.
  Window::WindowControl::layoutChildren(h.children);
}

// The switch menus list the alternatives with the effect's label for the shown object.
void EffectSetting::setupSwitchButton() {
  EffectSettingHeader& h = header;
  // Turns a menu builder into a click handler. The builder is a plain function pointer and cannot
  // capture, so it receives the panel and the block as arguments. The handler holds copies of the
  // pointer and of this, so it stays usable after the setup returns, and the menu is filled afresh
  // on each click.
  const auto showSwitch = [this](void (*build)(SettingComponent&, EffectSetting&, Window::BaseMenu&)) {
    return [this, build](Control::ButtonControl&) {
      if (!panel.targetObject) return;
      Window::PopupMenu menu;
      build(panel, *this, menu);
      menu.show();
    };
  };
  // At most one of the three cases applies, each with its own menu builder. An effect that fits
  // none of them gets no switch button and uses no slot.
  if (effect->kind == Effect::EffectKind::Filter) {
    h.switchButton.toolTipText = L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます";
    h.switchButton.onClick = showSwitch([](SettingComponent& p, EffectSetting& b, Window::BaseMenu& m) {
      Menu::buildObjectKindMenu(m, p.targetObject, b.effect);
    });
    h.placeButton(h.switchButton);
  } else if (combined()) {
    h.switchButton.toolTipText = L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます";
    h.switchButton.onClick = showSwitch([](SettingComponent& p, EffectSetting& b, Window::BaseMenu& m) {
      Menu::buildEffectKindMenu(m, p.targetObject, b.effect, b.outputEffect);
    });
    h.placeButton(h.switchButton);
  } else if (effect->kind == Effect::EffectKind::Control && effect->flag == Effect::EffectMenuClass::SceneChange &&
             effect->switchByLabel) {
    // An uncombined scene change gets the button only if it is a control effect that allows
    // switching by label.
    h.switchButton.toolTipText = L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます";
    h.switchButton.onClick = showSwitch([](SettingComponent& p, EffectSetting& b, Window::BaseMenu& m) {
      Menu::buildEffectSubKindMenu(m, p.targetObject, b.effect);
    });
    h.placeButton(h.switchButton);
  }
}

// The object's clipping, group and camera switches, for the effects that have them.
void EffectSetting::setupObjectChecks() {
  EffectSettingHeader& h = header;
  // This raw pointer serves only to read the initial states during the setup. The handlers do not
  // keep it.
  const Edit::Object* object = panel.targetObject.get();
  // The group button is shared by both branches below and takes its slot at the moment of the
  // call, which puts it between clipping and camera in the first one.
  const auto addGroup = [&] {
    // Without an object the check starts unchecked.
    h.groupCheck.checked = object && object->groupControl;
    h.groupCheck.toolTipText = combined() ? L"グループ制御の対象" : L"上位のグループ制御の対象";
    h.groupCheck.setOnChange([this](Control::CheckButtonControl& check) {
      if (panel.targetObject) Edit::EditCommand::setEnableGroupObject(panel.targetObject, check.checked);
    });
    h.placeButton(h.groupCheck);
  };
  // A combined block with a video output other than the basic one gets all three checks, placed
  // from the right as clipping, group, camera.
  if (combined() && Effect::hasVideo(outputEffect->media) && std::wstring_view(outputEffect->name) != L"基本出力") {
    h.clippingCheck.checked = object && object->clipping;
    h.clippingCheck.toolTipText = L"クリッピングオブジェクトの有効・無効\n下位レイヤーのオブジェクトを切り抜きする";
    h.clippingCheck.setOnChange([this](Control::CheckButtonControl& check) {
      if (panel.targetObject) Edit::EditCommand::setEnableClippingObject(panel.targetObject, check.checked);
    });
    h.placeButton(h.clippingCheck);
    addGroup();
    h.cameraCheck.checked = object && object->camera;
    h.cameraCheck.toolTipText = L"カメラ制御の対象";
    h.cameraCheck.setOnChange([this](Control::CheckButtonControl& check) {
      if (panel.targetObject) Edit::EditCommand::setEnableCameraObject(panel.targetObject, check.checked);
    });
    // Other combined blocks, such as those with a sound output, and the two group control effects
    // named here have only the group check.
    h.placeButton(h.cameraCheck);
  } else if (combined() || std::wstring_view(effect->name) == L"グループ制御" ||
             std::wstring_view(effect->name) == L"グループ制御(音声)") {
    addGroup();
  }
}

// The buttons hang from the right edge, so their places must be worked out again whenever the size
// changes.
void EffectSettingHeader::resize() { Window::WindowControl::layoutChildren(children); }

void EffectSettingHeader::drawBackground(Window::WindowControlRenderTarget& control, const Effect::EffectBase* effect) {
  // Without a panel or blocks there is no first output to map, and the effect is used as given.
  if (SettingComponent* panel = SettingComponent::instance(); panel && !panel->effectSettings.empty()) {
    const EffectSetting& first = *panel->effectSettings.front();
    // The selection stores the input of a combined block, so the output has to be turned into that
    // input before the comparison.
    if (first.outputEffect && first.outputEffect.get() == effect) effect = first.effect.get();
  }
  const Window::MouseRect& r = control.controlRect;
  // A null effect counts as unselected. Without the second test it would equal an empty selection
  // and be drawn as selected.
  if (effect != EffectSettingSelect::selectedEffect || !effect) {
    control.fillRectangle(0, 0, static_cast<float>(r.width), static_cast<float>(r.height),
                          control.brushes[control.hovered ? StyleBrushList::GroupingHover : StyleBrushList::Grouping]);
    return;
  }
  // The last two values are the right and bottom edges, not sizes: a control of 100 by 24 is
  // filled from 2 to 98 and from 2 to 22.
  control.fillRectangle(2, 2, static_cast<float>(r.width - 2), static_cast<float>(r.height - 2),
                        control.brushes[StyleBrushList::GroupingSelect]);
}

void EffectSettingHeader::paint() {
  if (!Control::canPaint(*this) || !visible) return;
  Control::PaintScope scope(*this);
  drawBackground(*this, block.effect.get());
  // The pictures are made on the window's canvas, which exists once something paints.
  lockCheck.checkedBitmap = &bitmaps[StyleBitmapList::LockClosed];
  lockCheck.uncheckedBitmap = &bitmaps[StyleBitmapList::LockOpen];
  clippingCheck.checkedBitmap = &bitmaps[StyleBitmapList::ScissorsWhite];
  clippingCheck.uncheckedBitmap = &bitmaps[StyleBitmapList::ScissorsGrey];
  groupCheck.checkedBitmap = &bitmaps[StyleBitmapList::ChainWhite];
  groupCheck.uncheckedBitmap = &bitmaps[StyleBitmapList::ChainGrey];
  cameraCheck.checkedBitmap = &bitmaps[StyleBitmapList::CameraWhite];
  cameraCheck.uncheckedBitmap = &bitmaps[StyleBitmapList::CameraGrey];
  switchButton.bitmap = &bitmaps[StyleBitmapList::Cycle];
  // The buttons fill their own background, so they need the colour of the header behind them.
  // Selection wins over the pointer, as in drawBackground.
  const StyleBrushList::Index back = block.selected ? StyleBrushList::GroupingSelect
                                     : hovered      ? StyleBrushList::GroupingHover
                                                    : StyleBrushList::Grouping;
  for (Control::CheckButtonControl* check : std::initializer_list<Control::CheckButtonControl*>{
           &lockCheck, &enableCheck, &groupCheck, &cameraCheck, &clippingCheck}) {
    check->normalBrush = back;
  }
  switchButton.backgroundBrush = back;
  collapseButton.backgroundBrush = back;
  presetButton.backgroundBrush = back;
  // The children are painted after the background, which would cover them otherwise. Buttons that
  // were never placed are still hidden and are skipped.
  for (Window::WindowControl* control : children.controls) {
    if (control->visible) control->paint();
  }
}

// The header passes itself as the source, because the press arrived here and not at the block's
// own area.
void EffectSettingHeader::onLeftDown(int32_t, int32_t) { block.pressFrom(*this); }
// The drag, key and release events that follow such a press also arrive at the header. Each is
// handed on unchanged, so that the block can reorder filters and end the press.
void EffectSettingHeader::onDragMove(int32_t x, int32_t y) { block.onDragMove(x, y); }
bool EffectSettingHeader::onDragKey(uint32_t virtualKey) { return block.onDragKey(virtualKey); }
void EffectSettingHeader::onLeftUp(int32_t x, int32_t y) { block.onLeftUp(x, y); }
void EffectSettingHeader::onPressCancelled() { block.onPressCancelled(); }
void EffectSettingHeader::onDragInterrupted() { block.onDragInterrupted(); }
void EffectSettingHeader::onContextMenu(int32_t, int32_t) { block.showMenu(); }

}  // namespace Component
