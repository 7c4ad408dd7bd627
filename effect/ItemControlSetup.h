#pragma once

#include <functional>
#include <string>

namespace Effect {

class EffectItem;

// What the settings panel offers an effect once it has built the controls of its items: a hover
// callback on an item's control and an extra button beside it. The panel implements it.
// UI thread.
class ItemControlSetup {
 public:
  virtual ~ItemControlSetup() = default;
  // hover runs while the pointer rests on the control that shows the item.
  virtual void setHoverCallback(EffectItem& item, std::function<void()> hover) = 0;
  // A button as wide as its text after the item's control; click runs when it is pressed.
  virtual void addButton(EffectItem& item, const std::wstring& text, std::function<void()> click) = 0;
};

}  // namespace Effect
