#include "effect/AnchorList.h"

namespace Anchor {

AnchorItem::AnchorItem(int32_t kind, uint32_t flags, std::shared_ptr<Edit::Object> object,
                       std::shared_ptr<Effect::EffectBase> effect, uint32_t id)
    : kind(kind), object(std::move(object)), effect(std::move(effect)), id(id), flags(flags) {
  effectPointer = this->effect.get();
}

AnchorItem::~AnchorItem() = default;

}  // namespace Anchor
