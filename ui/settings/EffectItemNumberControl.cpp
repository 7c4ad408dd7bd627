/*
 * Edits a number item at the section point the panel shows and switches the movement that drives
 * it. A slider change runs from onBeginChange, which opens an undo group and records the affected
 * effects, through setValue, which writes the item and its matches in the selection, to
 * onEndChange, which commits. The menu's commands instead open an edit scope of their own and
 * visit the selection through applyToSelection. sectionIndex and valueCount are shared state: they
 * decide which values the sliders show and write, and whether one or two sliders appear.
 */
#include "ui/settings/EffectItemNumberControl.h"

#include <algorithm>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemTimeRangeConverter.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effect/TextTranslator.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/window/Menu.h"
#include "project/EditCommandAttributes.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/SettingComponent.h"
#include "ui/tools/EffectTimeSettingComponent.h"
#include "ui/window/PopupMenu.h"

namespace Component {

namespace {

// The item type whose slider can show converted values instead of the stored ones;
// setUpNumberSlider tests it.
constexpr uint8_t kPlayPosition = 2;

}  // namespace

// The order matters. valueCount feeds getSectionIndex, which must set sectionIndex before
// reloadValue picks values by it, and the sliders need their range and conversion before they
// receive a value. The item must have a movement, since the label and its handlers dereference it
// without a check.
EffectItemNumberControl::EffectItemNumberControl(Window::WindowControlList& parent,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0),
      sliderArea(valueArea, headerWidth + marginWidth, 0, 0, 0),
      leftSlider(sliderArea, 0, 0, 0),
      rightSlider(sliderArea, 0, 0, 0) {
  valueCount = static_cast<int32_t>(this->item->values.size());
  label.text = itemLabel(*effect, *this->item);
  label.onClick = [this](Control::ButtonControl&) { showMovementMenu(); };
  // Tests the time curve before the parameters, the same order in which updateLabel picks the
  // icon, so the click does what the icon shows. A movement with both gets the clock.
  label.onIconClick = [this](Control::TextIconButtonControl&, int32_t, int32_t) {
    // The clock opens the item in the time-curve window, the gear the parameter dialog.
    if (this->item->movement->usesTimeCurve) {
      if (EffectTimeSettingComponent* window = EffectTimeSettingComponent::instance()) {
        window->setTargetItem(panel.targetObject, *this->item);
      }
    } else if (!this->item->movement->defaultParams.empty()) {
      Edit::EditCommand::setMovementSettingsOfItem(panel.targetObject, *this->item);
    }
  };
  updateLabel();
  setUpNumberSlider(leftSlider, 0);
  setUpNumberSlider(rightSlider, 1);
  sectionIndex = getSectionIndex();
  reloadValue();
  Window::WindowControl::layoutChildren(children);
}

EffectItemNumberControl::~EffectItemNumberControl() = default;

void EffectItemNumberControl::updateLabel() {
  // The name serves as both arguments of translateName. Parameters are appended only for a
  // movement that declares defaults, so other movements show the bare name.
  const Effect::MovementBase& movement = *item->movement;
  std::wstring tip = Effect::translateName(movement.name, movement.name);
  if (!movement.defaultParams.empty()) appendMovementParams(tip);
  label.toolTipText = std::move(tip);
  if (movement.usesTimeCurve) {
    label.iconBitmap = &bitmaps[Window::StyleBitmapList::Clock];
    label.iconToolTip = L"時間制御を編集";
  } else if (!movement.defaultParams.empty()) {
    label.iconBitmap = &bitmaps[Window::StyleBitmapList::Gear];
    label.iconToolTip = L"設定値を変更";
  } else {
    label.iconBitmap = nullptr;
    label.iconToolTip.clear();
  }
}

void EffectItemNumberControl::setUpNumberSlider(Control::SliderInputControl& slider, int32_t side) {
  // The index is worked out at each change and not captured, so the slider writes to the right
  // place after updateSection has moved the shown section.
  slider.onChange = [this, side](Control::SliderInputControl& s) { setValue(writeIndex(side), s.getValue()); };
  // Every record is pushed before the first write, while the effects still hold their old values.
  // The group stays open until onEndChange commits it, which joins all writes in between into one
  // step.
  slider.onBeginChange = [this](Control::SliderInputControl&) {
    if (!undoService) return;
    undoService->beginGroup();
    pushUndoForSelection();
  };
  slider.onEndChange = [this](Control::SliderInputControl&) {
    if (undoService) undoService->commit();
  };
  slider.evaluateExpressions = true;
  slider.sliderEdit.pattern = Control::SliderInputControl::kExpressionPattern;
  setUpSlider(slider);
  // The item's limits are in stored units and the slider's in shown units. With a scale of 100, a
  // stored maximum of 5000 becomes 50 on the slider and the step becomes 0.01.
  const double scale = item->scale;
  if (item->type == kPlayPosition && panel.DisplayPositionByFrame) {
    // The cast guards against an item that has the type number but is of another class, or has no
    // converter yet. The lambdas keep the raw converter pointer, so the converter must outlive the
    // slider.
    if (auto* position = dynamic_cast<Effect::EffectItemTimeRangeNumber*>(item); position && position->converter) {
      Effect::EffectItemTimeRangeConverter* converter = position->converter;
      slider.setConversion([converter](double v, bool) { return converter->toDisplayValue(v); },
                           [converter](double v, bool) { return converter->fromDisplayValue(v); }, 1.0);
    }
  }
  slider.setRange(item->defaultValue / scale, item->minValue / scale, item->maxValue / scale, 1 / scale);
  // The text is refreshed by hand because the zero text is assigned directly to a field.
  if (item->zeroText) {
    slider.zeroText = item->zeroText;
    slider.updateText();
  }
}

// Mode 2 shows both ends whenever there are at least two values; mode 1 does so only for exactly
// two. In other modes, or with a single value, one slider is shown.
bool EffectItemNumberControl::twoSliders() const {
  const int32_t mode = panel.SectionViewMode;
  return (mode == 2 && valueCount >= 2) || (mode == 1 && valueCount == 2);
}

int32_t EffectItemNumberControl::getSectionIndex() const {
  // The left slider must leave room for a right one. With 4 values the last index is 2 for two
  // sliders, so the right one shows index 3, and 3 for one slider. The outer max keeps the result
  // from going negative when there are too few values.
  const int32_t last = std::max(0, twoSliders() ? valueCount - 2 : valueCount - 1);
  return std::min(last, panel.shownPoint);
}

int32_t EffectItemNumberControl::writeIndex(int32_t side) const {
  // Side 1 addresses the value after the shown one but stays within the values: with 3 values,
  // sectionIndex 1 writes at 2, and sectionIndex 2 also writes at 2.
  return std::min(valueCount - 1, std::max(0, sectionIndex + side));
}

void EffectItemNumberControl::reloadValue() {
  // Clamped by the item itself because its values are indexed directly below.
  const int32_t left = item->clampValueIndex(sectionIndex);
  // The stored value is divided by the scale, as the range was in setUpNumberSlider; both must use
  // the same unit.
  const double scale = item->scale;
  // The marks first: a converted slider reads them to convert the value.
  leftSlider.rightMarked = left + 1 == valueCount;
  leftSlider.leftMarked = left == 0;
  leftSlider.setValue(item->values[static_cast<size_t>(left)] / scale);
  // In single mode the right slider keeps its old value, as resize hides it.
  if (!twoSliders()) return;
  const int32_t right = item->clampValueIndex(left + 1);
  // The right slider shows index left + 1, so it stands on the last value when left + 2 equals the
  // count. It can never be the first value, hence the fixed false for the left mark.
  rightSlider.rightMarked = left + 2 == valueCount;
  rightSlider.leftMarked = false;
  rightSlider.setValue(item->values[static_cast<size_t>(right)] / scale);
}

void EffectItemNumberControl::updateSection() {
  const int32_t index = getSectionIndex();
  // Moving within the same section costs nothing: neither values nor paint are touched while the
  // index stays the same.
  if (index == sectionIndex) return;
  sectionIndex = index;
  reloadValue();
  // The values are already updated at this point, so a row that cannot paint now still holds the
  // right ones for its next paint.
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  leftSlider.paint();
  rightSlider.paint();
}

void EffectItemNumberControl::resize() {
  const int32_t d = controlRect.width - 3 * marginWidth - headerWidth;
  if (twoSliders()) {
    // Each slider gets half of the free width less one pixel: d = 201 gives w = 99 and leaves 3
    // pixels between them. When half is below 3 the width is held at 1, so it never reaches zero
    // or a negative number, which the layout treats differently.
    const int32_t w = d / 2 < 3 ? 1 : d / 2 - 1;
    leftSlider.anchorX = 0;
    leftSlider.anchorW = w;
    rightSlider.anchorX = -w;
    rightSlider.anchorY = 0;
    rightSlider.anchorW = w;
    rightSlider.anchorH = 0;
    rightSlider.visible = true;
  } else {
    leftSlider.anchorX = 0;
    leftSlider.anchorW = 0;
    // Out of the way: no width, so neither it nor its buttons can be hit.
    rightSlider.anchorX = rightSlider.anchorY = -1;
    rightSlider.anchorW = rightSlider.anchorH = -1;
    rightSlider.visible = false;
  }
  // The anchors are only stored above; this pass turns them into positions, so it has to follow
  // both branches.
  Window::WindowControl::layoutChildren(children);
}

// ---- values ----

void EffectItemNumberControl::setValue(int32_t index, double value) {
  // Undo is off because onBeginChange has already recorded the effects; a caller outside a slider
  // change must call pushUndoForSelection first. Reload is off as the slider already holds the
  // value it sent. The copy to the selection is handed over as a separate step because it needs
  // stricter matching than the item write.
  writeValue(
      *item, [&] { item->setSectionValue(value, index); }, {.pushUndo = false, .reload = false},
      [&] { copyToSelection(value, index); });
}

void EffectItemNumberControl::copyToSelection(double value, int32_t index) {
  const Edit::Scene* scene = editService->currentScene.get();
  // The item is found in other effects by its position, so a negative position leaves nothing to
  // match.
  const int32_t at = itemIndex(*item);
  if (!scene || scene->selection.objects.empty() || !panel.targetObject || at < 0) return;
  const auto k = static_cast<size_t>(at);
  for (const std::shared_ptr<Effect::EffectBase>& match :
       scene->selection.findSameEffects(*panel.targetObject, *effect)) {
    if (match->items.size() <= k) continue;
    auto* other = dynamic_cast<Effect::EffectItemNumber*>(match->items[k]);
    // Type and label confirm that the item at that position is the same parameter. The movement is
    // compared by address, and the equal value count ensures that the index means the same point
    // and exists in the other item.
    if (!other || other->type != item->type || other->label != item->label || other->movement != item->movement ||
        other->values.size() != item->values.size()) {
      continue;
    }
    other->setSectionValue(value, index);
  }
}

void EffectItemNumberControl::pushUndoForSelection() {
  if (!undoService || !effect) return;
  // The shown effect is recorded first, then the matches from the same findSameEffects call that
  // copyToSelection uses. The set recorded here may be larger than the set written, since the copy
  // also compares items, but it has to cover every effect the copy can reach.
  undoService->pushEffectUpdate(effect);
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene || scene->selection.objects.empty() || !panel.targetObject) return;
  for (const std::shared_ptr<Effect::EffectBase>& match :
       scene->selection.findSameEffects(*panel.targetObject, *effect)) {
    undoService->pushEffectUpdate(match);
  }
}

void EffectItemNumberControl::applyToSelection(const SelectionVisit& visit) {
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  if (!object) return;
  // The shown item is visited first, and even when nothing is selected.
  visit(object, *item);
  const Edit::Scene* scene = editService->currentScene.get();
  const int32_t at = itemIndex(*item);
  if (!scene || scene->selection.objects.empty() || at < 0) return;
  const auto k = static_cast<size_t>(at);
  // Matches by definition here, and leaves out the movement and value count that copyToSelection
  // compares: the visits change exactly those, so each visit must apply its own test on the
  // movement.
  for (const auto& [other, match] : scene->selection.findEffectsWithSameDefine(*object, *effect)) {
    if (match->items.size() <= k) continue;
    auto* number = dynamic_cast<Effect::EffectItemNumber*>(match->items[k]);
    if (number && number->type == item->type && number->label == item->label) visit(other, *number);
  }
}

// ---- the movement menu ----

void EffectItemNumberControl::appendMovementParams(std::wstring& text) {
  text += L" : ";
  bool first = true;
  for (double parameter : item->getMovementParams()) {
    // Commas go between the parameters only, so 1 and 2 give " : 1,2".
    if (!first) text += L',';
    first = false;
    text += System::formatNumberShort(parameter);
  }
}

void EffectItemNumberControl::showMovementMenu() {
  Window::PopupMenu menu;
  fillMovementMenu(menu);
  menu.show();
}

void EffectItemNumberControl::fillMovementMenu(Window::BaseMenu& menu) {
  // The commands hold the object by shared pointer, which keeps it alive while the menu is open.
  // They also capture this, so the row has to exist when one of them runs.
  const std::shared_ptr<Edit::Object> object = panel.targetObject;
  const Effect::MovementBase& movement = *item->movement;
  // The movements the item allows, then the options of the movement in use.
  Menu::buildMovementMenu(menu, *item,
                          [this, object](Effect::MovementDefine& define) { updateMovement(object, define); });
  // One optional switch of the movement: a negative setting leaves the entry out, any other value
  // offers it.
  struct Flag {
    int32_t setting;
    const wchar_t* text;
    int32_t bit;
  };
  // Folded into 0 or -1 below so that it follows the same rule as the other two settings. A
  // movement with singleSectionSetting 1 and valueCount -1 offers the entry; with valueCount 2 it
  // does not.
  const bool ignorable =
      (movement.singleSectionSetting == 0 || movement.singleSectionSetting == 1) && movement.valueCount < 0;
  const Flag flags[] = {
      {movement.accelerationSetting, L"加速", Effect::EffectItemNumber::kAcceleration},
      {movement.decelerationSetting, L"減速", Effect::EffectItemNumber::kDeceleration},
      {ignorable ? 0 : -1, L"中間点無視", Effect::EffectItemNumber::kIgnoreSections},
  };
  bool flagAdded = false;
  for (const Flag& flag : flags) {
    if (flag.setting < 0) continue;
    // The separator waits for the first entry actually added, so a movement without any of these
    // options leaves no stray line.
    if (!flagAdded) menu.insertSeparator();
    flagAdded = true;
    const int32_t bit = flag.bit;
    const Window::MenuItem entry =
        menu.insertItem(flag.text, [this, object, &movement, bit] { updateMovementFlag(object, movement, bit); });
    // The check shows the state of this row's item only; the other selected objects may differ
    // until updateMovementFlag aligns them.
    Platform::checkMenuItem(entry.menu, static_cast<uint32_t>(entry.id), (item->flags & bit) != 0);
  }
  if (!movement.defaultParams.empty()) {
    menu.insertSeparator();
    std::wstring text = Window::translateMenuText(L"設定");
    appendMovementParams(text);
    menu.insertItem(text.c_str(), [this, object] { Edit::EditCommand::setMovementSettingsOfItem(object, *item); });
  }
  // The entry exists only for an item that belongs to a group, and its check mirrors the link
  // state that linkedItems reads.
  if (Effect::EffectItemNumberGroup* group = item->group) {
    menu.insertSeparator();
    const std::wstring text =
        std::wstring(Window::translateMenuText(L"グループ化")) + L" " + group->getMemberLabelText(effect->name);
    const Window::MenuItem entry = menu.insertItem(
        text.c_str(), [this, object, group] { Edit::EditCommand::toggleMovementGroup(object, *group, *item); });
    Platform::checkMenuItem(entry.menu, static_cast<uint32_t>(entry.id), group->linked);
  }
}

namespace {

// What a movement change asks of its scope: the panel built again, and every window that shows the
// item.
void requestMovementRefreshes(Edit::UpdateSection& scope, const std::shared_ptr<Edit::Object>& object) {
  // The refresh requests and the target are set before beginUndo, and callers push their undo
  // records only after this function returns.
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
  scope.notifyObjectChanged = true;
  scope.target = object;
  scope.beginUndo();
}

// The offsets are the points between the ends, so the start and the end add two: no offsets give 2
// points, three offsets give 5.
int32_t pointCount(const Edit::Object& object) { return static_cast<int32_t>(object.sectionOffsets.size()) + 2; }

// The item and, while its group is linked, every member of it.
std::vector<Effect::EffectItemNumber*> linkedItems(Effect::EffectItemNumber& item) {
  // A linked group shares its movement settings, so a flag change must reach all of its members to
  // keep them alike.
  if (item.group && item.group->linked) return item.group->members;
  return {&item};
}

}  // namespace

void EffectItemNumberControl::updateMovementFlag(const std::shared_ptr<Edit::Object>& object,
                                                 const Effect::MovementBase& movement, int32_t bit) {
  if (!object || !editService->currentScene) return;
  System::Log::info("Component::EffectItemNumberControl::updateMovementFlag", "toggle move flag [%d] layer=%d frame=%d",
                    bit, object->layer, object->start);
  Edit::UpdateSection scope = editService->beginEdit();
  requestMovementRefreshes(scope, object);
  // The new state is taken once from the shown item, before any visit changes it, and then applied
  // to all. If the shown item has the bit clear, on is true, and a selected item that already has
  // it set keeps it instead of being flipped off.
  const bool on = (item->flags & bit) == 0;
  applyToSelection([&](const std::shared_ptr<Edit::Object>& owner, Effect::EffectItemNumber& target) {
    // An item on another movement is left alone: the menu offered this flag for the given
    // movement, and the other one may not support it.
    if (target.movement != &movement) return;
    // Recorded before the first member changes, because the visit may alter several items of the
    // same object.
    if (undoService) undoService->pushObjectSection(owner);
    for (Effect::EffectItemNumber* member : linkedItems(target)) {
      // Members already in the wanted state are skipped, which makes the toggle below equal to
      // setting the bit to on.
      if (((member->flags & bit) != 0) == on) continue;
      member->flags ^= bit;
      // The point count comes from the visited owner, as selected objects can have different
      // numbers of sections.
      member->resizeValues(pointCount(*owner));
    }
  });
}

void EffectItemNumberControl::updateMovement(const std::shared_ptr<Edit::Object>& object,
                                             const Effect::MovementDefine& movement) {
  if (!object || !editService->currentScene || !movement.movement()) return;
  System::Log::info("Component::EffectItemNumberControl::updateMovement", L"set move type [%ls] layer=%d frame=%d",
                    movement.getName().c_str(), object->layer, object->start);
  // The inner block ends the edit scope before the time-curve window is given its target, so the
  // window sees the finished movement.
  const Effect::MovementBase& chosen = *movement.movement();
  {
    Edit::UpdateSection scope = editService->beginEdit();
    requestMovementRefreshes(scope, object);
    applyToSelection([&](const std::shared_ptr<Edit::Object>& owner, Effect::EffectItemNumber& target) {
      // Items that already use the chosen movement get no undo record and keep their values and
      // flags.
      if (target.movement == &chosen) return;
      if (undoService) undoService->pushObjectSection(owner);
      // The flags are updated for the movement the item now has, so this call has to come before
      // updateMovementFlags.
      target.setMovement(chosen, *owner);
      target.updateMovementFlags(*owner);
    });
  }
  EffectTimeSettingComponent* window = EffectTimeSettingComponent::instance();
  // Opens the item in the curve window only if the movement uses a curve, the window exists and
  // its setting asks for it. Only the shown object's item is handed over, not those of the
  // selection.
  if (chosen.usesTimeCurve && window && window->ShowWindowTargetMovement == 1) window->setTargetItem(object, *item);
}

}  // namespace Component
