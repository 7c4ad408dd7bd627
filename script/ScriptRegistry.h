/*
 * Joins the effect side's host interface to the script service, so that callers holding only the
 * interface can load script files, build script effects and reach the engines.
 */
#pragma once

#include "effect/ScriptRegistryHost.h"

namespace Plugin {

class ScriptService;

// The script effects as the effect registry makes and refreshes them, over the script service's
// engines. Installed while it lives. UI thread.
class ScriptRegistry final : public Effect::ScriptRegistryHost {
 public:
  explicit ScriptRegistry(ScriptService& service);
  ~ScriptRegistry() override;
  // The installed host is recognised by its address, so the object must not be copied.
  ScriptRegistry(const ScriptRegistry&) = delete;
  ScriptRegistry& operator=(const ScriptRegistry&) = delete;

  std::vector<Effect::ScriptEntry> loadScriptFile(const std::wstring& path, bool convertFromLegacy,
                                                  bool sectioned) override;
  std::shared_ptr<Effect::EffectBase> makeScriptEffect(Effect::ScriptEffectKind kind,
                                                       const std::wstring& name) override;
  const std::type_info& scriptEffectType(Effect::ScriptEffectKind kind) override;
  void setScript(Effect::EffectBase& prototype, Effect::ScriptEntry entry, const std::wstring& folder,
                 std::wstring* label, const std::string* engineName) override;
  // Returns false and leaves the entry unused when the effect is not a script.
  bool releaseScriptText(Effect::EffectBase& prototype, Effect::ScriptEntry entry) override;
  Effect::ScriptEffectInfo scriptInfo(const Effect::EffectBase& effect) override;
  Effect::ScriptMovementHost& movementHost() override;

 private:
  // Not owned: the service must outlive the registry, because movementHost() goes through it.
  ScriptService& service_;
};

}  // namespace Plugin
