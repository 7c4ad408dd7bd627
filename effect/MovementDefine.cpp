/*
 * Turns a shared movement into a menu entry whose label is translated from the movement's own
 * name.
 */
#include "effect/MovementDefine.h"

#include "effect/MovementBase.h"
#include "effect/TextTranslator.h"

namespace Effect {

// The parameter is empty once movement_ has taken it, so name_ reads the member, which is declared
// and therefore initialised first.
MovementDefine::MovementDefine(std::shared_ptr<MovementBase> movement, int32_t index)
    : MenuDefineBase("Movement", movement->name, index, L"", true),
      movement_(std::move(movement)),
      name_(movement_->name) {}

std::wstring MovementDefine::getDisplayName() const { return translateName(name_, name_.c_str()); }

}  // namespace Effect
