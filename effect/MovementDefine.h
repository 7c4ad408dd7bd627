#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effect/MenuDefineBase.h"

namespace Effect {

class MovementBase;

// The registry entry of one movement: the shared instance every number item using it points to.
class MovementDefine : public Menu::MenuDefineBase {
 public:
  MovementDefine(std::shared_ptr<MovementBase> movement, int32_t index);

  const std::wstring& getName() const override { return name_; }
  // Translated under its own name while a language file is active.
  std::wstring getDisplayName() const override;

  const std::shared_ptr<MovementBase>& movement() const { return movement_; }

 private:
  std::shared_ptr<MovementBase> movement_;
  std::wstring name_;
};

}  // namespace Effect
