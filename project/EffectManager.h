#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Edit {

class EffectLookup;

// The effect part of an object: its effect chain, kept well formed. A media object holds its input
// effect, then its output effect, then its filters; a control object its control effect, then its
// filters; a filter object filters only. Only the filters form a run that can be reordered. Every
// way of putting an effect on an object goes through here; a definition is the prototype the
// registry holds for it.
// A failed placement throws the program's logic error and leaves the chain as it was (except that
// an output put on an empty chain keeps the input it needed).
// Threads: UI thread, inside an update scope or on an object nobody else sees yet.
class EffectManager {
 public:
  using EffectPtr = std::shared_ptr<Effect::EffectBase>;
  using EffectChain = std::vector<EffectPtr>;

  // Adds or replaces an effect by the definition's kind; another kind throws "invalid effect type.".
  EffectPtr& setEffectByDefine(const Effect::EffectBase& definition);
  EffectPtr& setInputEffect(const Effect::EffectBase& definition);
  EffectPtr& setOutputEffect(const Effect::EffectBase& definition);
  EffectPtr& setFilterEffect(const Effect::EffectBase& definition);
  EffectPtr& setControlEffect(const Effect::EffectBase& definition);
  // Drops the effects that no longer fit the first one and gives a media object its output again.
  void setDefaultOutputEffect();

  // Move a filter one place when its neighbour in that direction is a filter.
  void moveEffectUp(const Effect::EffectBase* effect);
  void moveEffectDown(const Effect::EffectBase* effect);
  // The filter just appended moves forward to stand right before `before`, or to the front of the
  // filter run when `before` is null or no filter.
  void placeAddedFilterEffect(const Effect::EffectBase* added, const Effect::EffectBase* before);
  // A stable erase.
  void removeEffectsIf(const std::function<bool(const EffectPtr&)>& predicate);
  // The target gets new instances of the same definitions with the same values and flags, and this
  // chain's layer-range flag; it shares nothing with this chain.
  void copyEffectsTo(EffectManager& target) const;
  // The item with that exact label in the effects of that exact name, counting matches over all
  // those effects; hidden-integer, group and button items never match.
  Effect::EffectItem* findItem(std::wstring_view label, std::wstring_view effectName, int32_t occurrence) const;
  // The effect that places the object on the screen: the output after an input, else the first
  // effect (the control effects that move); empty when that effect has no on-screen position.
  EffectPtr getMoveEffect() const;
  // What the timeline colours the object as, from its first effect (and the one after it):
  // 1 video, 2 audio, 3 other media; 4 video, 5 audio, 6 other filter object; 7 video, 8 audio,
  // 9 other filter; 10 control. "not exist effect." without effects, "illegal top effect." when
  // the first effect is none of these.
  int32_t getObjectType() const;
  // The chain's own pointer to the effect; empty when it is not in the chain (or null).
  EffectPtr findSharedEffect(const Effect::EffectBase* effect) const;

  // The input and control definitions that act on the layers below their object.
  static bool isLayerRangeDefine(const Effect::EffectBase& definition);
  // Whether an effect of the media fits a chain whose first effect makes objects of objectMedia.
  static bool fitsMedia(uint8_t media, uint8_t objectMedia);
  // Whether an effect of the media stays under the value x when the chain is pruned.
  static bool keepsMedia(uint8_t media, uint8_t x);
  // A new instance of the definition that shares the prototype's resources.
  static EffectPtr newInstance(const Effect::EffectBase& definition);

  EffectLookup* effectService;
  bool layerRange = false;  // the first effect acts on the layers below the object
  EffectChain effects;

 protected:
  explicit EffectManager(EffectLookup* lookup) : effectService(lookup) {}
  ~EffectManager() = default;

  // The registry; none installed throws "not found effect.".
  EffectLookup& lookup() const;
};

}  // namespace Edit
