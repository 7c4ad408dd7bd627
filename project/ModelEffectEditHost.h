#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectEditHost.h"

namespace Edit {

// The project model as the effect framework's edit host: its scopes are edit update scopes of the
// edit service with an undo group begun, and its commands are the editing commands. Installed for
// as long as it lives. The chains it is handed are the project model's own (ObjectEffectChain).
// Threads: UI thread only.
class ModelEffectEditHost final : public Effect::EffectEditHost {
 public:
  ModelEffectEditHost();
  ~ModelEffectEditHost() override;
  ModelEffectEditHost(const ModelEffectEditHost&) = delete;
  ModelEffectEditHost& operator=(const ModelEffectEditHost&) = delete;

  std::unique_ptr<Scope> openUpdateScope(const Refresh& refresh) override;
  std::vector<std::shared_ptr<Effect::EffectChain>> findEffectsWithSameDefine(
      Effect::EffectChain& object, const Effect::EffectBase& effect) override;
  void createObject(const std::wstring& effectName, int32_t layer, int32_t frame,
                    const Effect::EffectDefine* filter) override;
  // The placement is the replace flag: non-zero removes the reference effect afterwards.
  void setEffect(const std::wstring& effectName, Effect::EffectChain& object, const Effect::EffectBase* reference,
                 int32_t placement) override;
  void loadObjectAlias(const std::wstring& path, int32_t layer, int32_t frame) override;
  void loadEffectAlias(Effect::EffectChain& object, const std::wstring& path, const Effect::EffectBase* reference,
                       int32_t placement) override;
};

}  // namespace Edit
