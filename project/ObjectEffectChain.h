#pragma once

#include <memory>
#include <vector>

#include "effect/EffectEditHost.h"

namespace Edit {

class Object;

// An object's effect chain as the effect framework edits it (presets, definitions applied to an
// object); its undo pushes go to the undo service's open group.
// Threads: UI thread, inside the edit update scope.
class ObjectEffectChain final : public Effect::EffectChain {
 public:
  explicit ObjectEffectChain(std::shared_ptr<Object> object) : object_(std::move(object)) {}

  const std::vector<std::shared_ptr<Effect::EffectBase>>& effects() const override;
  int32_t sectionCount() const override;
  void pushChainUndo() override;
  // An effect that is not in the chain records nothing.
  void pushEffectUndo(const Effect::EffectBase& effect) override;
  void removeLastEffect() override;
  std::shared_ptr<Effect::EffectBase> setEffectByDefine(const Effect::EffectDefine& define) override;
  void setDefaultOutputEffect() override;

  const std::shared_ptr<Object>& object() const { return object_; }

 private:
  std::shared_ptr<Object> object_;
};

}  // namespace Edit
