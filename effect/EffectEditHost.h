#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Effect {

class EffectBase;
class EffectDefine;

// An object's effect chain as the effect framework edits it (presets, definitions applied to an
// object). The project model implements it over its objects: the input effect first, the output
// second, then the filters. Used on the UI thread inside the edit update scope.
class EffectChain {
 public:
  virtual ~EffectChain() = default;

  virtual const std::vector<std::shared_ptr<EffectBase>>& effects() const = 0;
  // The object's number of sections (its section offsets plus one).
  virtual int32_t sectionCount() const = 0;
  // Undo records: the whole chain, and one effect's item values.
  virtual void pushChainUndo() = 0;
  virtual void pushEffectUndo(const EffectBase& effect) = 0;
  virtual void removeLastEffect() = 0;
  // Adds or replaces an effect of the definition by its kind and returns the new effect.
  virtual std::shared_ptr<EffectBase> setEffectByDefine(const EffectDefine& define) = 0;
  // Gives the object the output effect of its input effect when it has none that fits.
  virtual void setDefaultOutputEffect() = 0;
};

// What the effect framework asks of the project model and its editing commands: the edit update
// scope, the selection, and the commands behind the menu definitions. The project model installs
// it at start-up; UI thread only.
class EffectEditHost {
 public:
  // Open while it lives; closing commits the undo group and runs the refreshes asked for.
  class Scope {
   public:
    virtual ~Scope() = default;
  };
  struct Refresh {
    bool timeCurve = false;      // the time-curve window reloads its target item
    bool objectChanged = false;  // the object-changed notification fires
    bool everything = false;     // the timeline, the panel and the previews are refreshed in full
  };

  virtual ~EffectEditHost() = default;

  virtual std::unique_ptr<Scope> openUpdateScope(const Refresh& refresh) = 0;
  // Every selected object other than the given one that has, at the effect's position in its own
  // chain, an effect of the same name; empty when nothing else is selected.
  virtual std::vector<std::shared_ptr<EffectChain>> findEffectsWithSameDefine(EffectChain& object,
                                                                              const EffectBase& effect) = 0;
  // An object of the named definition at the layer and frame; with a filter definition, the filter
  // is put into the new object afterwards (filter objects).
  virtual void createObject(const std::wstring& effectName, int32_t layer, int32_t frame,
                            const EffectDefine* filter) = 0;
  // Adds or replaces the named effect on the object, placed relative to the reference effect.
  virtual void setEffect(const std::wstring& effectName, EffectChain& object, const EffectBase* reference,
                         int32_t placement) = 0;
  virtual void loadObjectAlias(const std::wstring& path, int32_t layer, int32_t frame) = 0;
  virtual void loadEffectAlias(EffectChain& object, const std::wstring& path, const EffectBase* reference,
                               int32_t placement) = 0;

  static void install(EffectEditHost* host);
  static EffectEditHost* current();
  // The installed host; throws "edit host not installed." with the place when there is none.
  static EffectEditHost& get(const char* place);
  // A scope of the installed host, or none without a host (nothing to refresh then).
  static std::unique_ptr<Scope> openScope(const Refresh& refresh);
};

}  // namespace Effect
