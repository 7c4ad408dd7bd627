#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Edit {
class Scene;
}

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;

// Small pieces the parameter rows share.

// An item's label as the row shows it: translated under the effect's name while a language is
// active.
std::wstring itemLabel(const Effect::EffectBase& effect, const Effect::EffectItem& item);
// A fixed text of the program, translated through the common tables while a language is active.
std::wstring fixedText(const wchar_t* text);
// What a row shows of a path: the part after the last '/' or '\', the whole path without one.
std::wstring fileNamePart(const std::wstring& path);

// A row that takes a part of its line (buttons beside buttons): the fractions become the row's,
// and the value area starts at the row's left edge when the row does not start the line.
void takeRowFraction(EffectItemBaseControl& row, float startFraction, float endFraction);

// The scenes an item may refer to, by ascending id: every scene of the project but the root and
// the one being edited.
std::vector<std::shared_ptr<Edit::Scene>> referableScenesById();

// Whether Alt is held; a press on a source label then only acts as the second click of a double
// click, which switches to the scene the effect refers to.
bool isAltDown();
// Handles a label press with Alt held: the second click of a double click switches to the effect's
// scene. False when Alt is not held (the press is the label's ordinary click).
bool handleAltLabelClick(Effect::EffectBase& effect);

}  // namespace Component

namespace Component {

// The row of an item for the block the panel is building (none outside a build).
template <class Row, class Panel, class Item>
std::shared_ptr<EffectItemBaseControl> makeItemRow(Panel& panel, Item& item) {
  if (!panel.buildingBlock || !panel.buildingEffect) return nullptr;
  return std::make_shared<Row>(panel.buildingBlock->controls, *panel.buildingEffect, item);
}

}  // namespace Component
