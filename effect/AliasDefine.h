#pragma once

#include <cstdint>
#include <string>

#include "effect/EffectMenuDefine.h"

namespace Effect {

class EffectService;

// An object alias ("%Alias%/<name>.object", kind 100) or an effect alias ("<name>.effect", kind
// 101) saved by the user. Its media and flags are those of the first effect it holds, read from
// the file on first need; until a read succeeds they are 0 and the next question reads again.
// UI thread only.
class AliasDefine : public EffectMenuDefine {
 public:
  AliasDefine(EffectService& service, std::wstring name, std::wstring extension, EffectKind kind, int32_t index);

  const std::wstring& getName() const override { return name_; }
  EffectKind getKind() const override { return kind_; }
  EffectMedia getMedia() const override;
  EffectMenuClass getFlag() const override;
  bool isFilterObject() const override;
  void createObject(int32_t layer, int32_t frame, bool asFilterObject) const override;
  void applyToObject(EffectChain& object, const EffectBase* reference, int32_t placement) const override;

  const std::wstring& extension() const { return extension_; }
  std::wstring getAliasPath() const;
  // Takes media, flag and filter-object flag from the alias's first effect; any failure leaves
  // them as they are.
  void loadAliasInfo() const;

 private:
  void loadInfoWhileUnknown() const {
    if (media_ == EffectMedia::None) loadAliasInfo();
  }

  EffectService& service_;
  std::wstring name_;
  std::wstring extension_;
  EffectKind kind_;
  mutable EffectMedia media_ = EffectMedia::None;
  mutable EffectMenuClass flag_ = EffectMenuClass::None;
  mutable bool filterObject_ = false;
};

}  // namespace Effect
