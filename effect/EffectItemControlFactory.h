/*
 * Lets an effect item obtain its settings control without knowing the panel's classes. The item's
 * createControl receives the factory and calls the builder it wants with itself as the argument,
 * so the choice lies with the item and the construction with the panel. The result comes back as a
 * shared pointer to the common control base.
 */
#pragma once

#include <memory>

namespace Component {
// A declaration is enough here, because a shared pointer to an incomplete type can be named and
// returned.
class EffectItemBaseControl;
}

namespace Effect {

// The item classes appear only as references, so this header needs none of their headers and they
// can include it without a cycle.
class EffectItemButton;
class EffectItemCheck;
class EffectItemCheckButton;
class EffectItemCheckSection;
class EffectItemColor;
class EffectItemComboFile;
class EffectItemFile;
class EffectItemFolder;
class EffectItemFontSelect;
class EffectItemInteger;
class EffectItemMaskSelect;
class EffectItemMediaFile;
class EffectItemNumber;
class EffectItemSelect;
class EffectItemSelectButton;
class EffectItemString;
class EffectItemText;

// Builds the settings panel's controls. The panel implements it, carrying its window and layout
// arguments; each item chooses which control it gets (or none) and asks for it here.
class EffectItemControlFactory {
 public:
  using Control = std::shared_ptr<Component::EffectItemBaseControl>;
  // Virtual, so that an implementation can be destroyed through this interface.
  virtual ~EffectItemControlFactory() = default;

  // The item comes in as a mutable reference to the live object, not a copy, so a control that
  // keeps it must not outlive the item. The builders are pure virtual: adding one obliges every
  // concrete factory to implement it.
  virtual Control createIntegerControl(EffectItemInteger& item) = 0;
  // An integer item has three builders, this one, the plain integer one and the scene one, so its
  // C++ type alone does not settle the control.
  virtual Control createLayerRangeControl(EffectItemInteger& item) = 0;
  virtual Control createCheckControl(EffectItemCheck& item) = 0;
  // Named apart from createCheckControl because a check button is also an EffectItemCheck and
  // would be accepted there.
  virtual Control createCheckButtonControl(EffectItemCheckButton& item) = 0;
  virtual Control createCheckSectionControl(EffectItemCheckSection& item) = 0;
  virtual Control createTextControl(EffectItemText& item) = 0;
  virtual Control createStringControl(EffectItemString& item) = 0;
  virtual Control createFileControl(EffectItemFile& item) = 0;
  virtual Control createFolderControl(EffectItemFolder& item) = 0;
  virtual Control createColorControl(EffectItemColor& item) = 0;
  virtual Control createSelectControl(EffectItemSelect& item) = 0;
  virtual Control createSelectButtonControl(EffectItemSelectButton& item) = 0;
  virtual Control createButtonControl(EffectItemButton& item) = 0;
  virtual Control createNumberControl(EffectItemNumber& item) = 0;
  virtual Control createSceneControl(EffectItemInteger& item) = 0;
  virtual Control createComboFileControl(EffectItemComboFile& item) = 0;
  virtual Control createMaskSelectControl(EffectItemMaskSelect& item) = 0;
  virtual Control createMediaFileControl(EffectItemMediaFile& item) = 0;
  virtual Control createFontSelectControl(EffectItemFontSelect& item) = 0;
};

}  // namespace Effect
