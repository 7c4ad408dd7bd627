/*
 * Forwards the effect framework's edits to the held Object, so they act on its own chain and not
 * on a copy. The editing methods record no undo themselves; the two push methods do that, and
 * without an undo service they do nothing.
 */
#include "project/ObjectEffectChain.h"

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "project/Object.h"
#include "project/UndoService.h"

namespace Edit {

const std::vector<std::shared_ptr<Effect::EffectBase>>& ObjectEffectChain::effects() const { return object_->effects; }

int32_t ObjectEffectChain::sectionCount() const { return object_->sectionCount(); }

void ObjectEffectChain::pushChainUndo() {
  if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushObjectEffect(object_);
}

void ObjectEffectChain::pushEffectUndo(const Effect::EffectBase& effect) {
  Undo::UndoService* undo = Undo::UndoService::instance();
  if (!undo) return;
  // Exchanges the plain reference for the chain's shared pointer, which the undo push takes.
  if (const auto own = object_->findSharedEffect(&effect)) undo->pushEffectUpdate(own);
}

void ObjectEffectChain::removeLastEffect() {
  // pop_back on an empty vector is undefined.
  if (!object_->effects.empty()) object_->effects.pop_back();
}

std::shared_ptr<Effect::EffectBase> ObjectEffectChain::setEffectByDefine(const Effect::EffectDefine& define) {
  return object_->setEffectByDefine(*define.prototype());
}

void ObjectEffectChain::setDefaultOutputEffect() { object_->setDefaultOutputEffect(); }

}  // namespace Edit
