#pragma once

#include <cstdint>
#include <string>

#include "effect/EffectKind.h"
#include "effect/MenuDefineBase.h"

namespace Effect {

class EffectBase;
class EffectChain;

// What effect definitions and alias definitions share, so that the registry's lists and the menus
// treat them alike. UI thread only.
class EffectMenuDefine : public Menu::MenuDefineBase {
 public:
  using MenuDefineBase::MenuDefineBase;

  virtual EffectKind getKind() const = 0;
  virtual EffectMedia getMedia() const = 0;
  virtual EffectMenuClass getFlag() const = 0;
  virtual bool isFilterObject() const { return false; }
  // Left out of the registry's effect lists.
  virtual bool isFilterObjectDefine() const { return false; }
  // Makes an object of this definition at the layer and frame.
  virtual void createObject(int32_t layer, int32_t frame, bool asFilterObject) const = 0;
  // Applies this definition to an object, placed relative to the reference effect.
  virtual void applyToObject(EffectChain& object, const EffectBase* reference, int32_t placement) const = 0;
  virtual bool isDefineOf(const EffectBase&) const { return false; }
};

}  // namespace Effect
