#include "ui/settings/EffectItemCheckSectionControl.h"

#include <algorithm>

#include "ui/settings/EffectItemCheckControl.h"
#include "ui/settings/SettingComponent.h"

namespace Component {

EffectItemCheckSectionControl::EffectItemCheckSectionControl(Window::WindowControlList& parent,
                                                             std::shared_ptr<Effect::EffectBase>& effect,
                                                             Effect::EffectItemCheckSection& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      bitCount(static_cast<int32_t>(item.values.size())),
      bitIndex(0),
      checkBox(valueArea, 0, 0, rowHeight(), 0),
      label(valueArea, rowHeight() + marginWidth, 0, 0, 0, L"", 0) {
  bitIndex = sectionBit();
  setUpCheckRow(*this, checkBox, label, item);
  checkBox.setOnChange([this](Control::CheckButtonControl& box) {
    const bool state = box.checked;
    WriteOptions options;
    options.copyToSelection = false;
    writeValue(
        *this->item,
        [this, state] {
          if (holdsBit(bitIndex)) this->item->values[static_cast<size_t>(bitIndex)] = state;
        },
        options);
    // The write shows the stored state again: a box without a bit to hold stays off.
    reloadValue();
    checkBox.paint();
  });
  reloadValue();
}

int32_t EffectItemCheckSectionControl::sectionBit() const { return std::min(bitCount - 1, panel.shownPoint); }

bool EffectItemCheckSectionControl::holdsBit(int32_t index) const {
  // The list can have shrunk since the row counted it.
  return index >= 0 && index < bitCount && static_cast<size_t>(index) < item->values.size();
}

void EffectItemCheckSectionControl::updateSection() {
  const int32_t index = sectionBit();
  if (index == bitIndex) return;
  bitIndex = index;
  reloadValue();
  checkBox.paint();
}

void EffectItemCheckSectionControl::reloadValue() {
  checkBox.checked = holdsBit(bitIndex) && item->values[static_cast<size_t>(bitIndex)];
}

}  // namespace Component
