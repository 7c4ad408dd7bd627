/*
 * Turns requests about script effects into calls on the script file parser and the script effect
 * classes, and passes the script service's movement host through. The object makes itself the
 * current host when built and withdraws when destroyed. Two parallel switches map an effect kind
 * to its class, one building the object and one naming its type, so a new kind has to go into
 * both. Methods given a plain effect recover its script type by dynamic_cast and differ in what
 * they do when that fails.
 */
#include "script/ScriptRegistry.h"

#include "script/ScriptEffect.h"
#include "script/ScriptService.h"

namespace Plugin {

ScriptRegistry::ScriptRegistry(ScriptService& service) : service_(service) { install(this); }

ScriptRegistry::~ScriptRegistry() {
  // Only the registry that is still current clears the slot, so destroying an older one does not
  // remove its successor.
  if (current() == this) install(nullptr);
}

std::vector<Effect::ScriptEntry> ScriptRegistry::loadScriptFile(const std::wstring& path, bool convertFromLegacy,
                                                                bool sectioned) {
  return Effect::ScriptFileParser::loadScriptFile(path, convertFromLegacy, sectioned);
}

std::shared_ptr<Effect::EffectBase> ScriptRegistry::makeScriptEffect(Effect::ScriptEffectKind kind,
                                                                     const std::wstring& name) {
  switch (kind) {
    case Effect::ScriptEffectKind::Input: return std::make_shared<Effect::ScriptInput>(name.c_str());
    case Effect::ScriptEffectKind::Filter: return std::make_shared<Effect::ScriptFilter>(name.c_str());
    case Effect::ScriptEffectKind::Camera: return std::make_shared<Effect::CameraScript>(name.c_str());
    case Effect::ScriptEffectKind::SceneChange: return std::make_shared<Effect::SceneChangeScript>(name.c_str());
  }
  // A kind that no case names yields null, not an exception.
  return nullptr;
}

const std::type_info& ScriptRegistry::scriptEffectType(Effect::ScriptEffectKind kind) {
  switch (kind) {
    case Effect::ScriptEffectKind::Input: return typeid(Effect::ScriptInput);
    case Effect::ScriptEffectKind::Filter: return typeid(Effect::ScriptFilter);
    case Effect::ScriptEffectKind::Camera: return typeid(Effect::CameraScript);
    case Effect::ScriptEffectKind::SceneChange: return typeid(Effect::SceneChangeScript);
  }
  return typeid(Effect::ScriptEffect);
}

void ScriptRegistry::setScript(Effect::EffectBase& prototype, Effect::ScriptEntry entry, const std::wstring& folder,
                               std::wstring* label, const std::string* engineName) {
  // The reference cast throws std::bad_cast for an effect that is not a script, unlike
  // releaseScriptText, which answers false.
  auto& effect = dynamic_cast<Effect::ScriptEffect&>(prototype);
  Effect::ScriptFileParser::setScript(effect, std::move(entry), folder, label, engineName);
}

bool ScriptRegistry::releaseScriptText(Effect::EffectBase& prototype, Effect::ScriptEntry entry) {
  auto* effect = dynamic_cast<Effect::ScriptEffect*>(&prototype);
  if (!effect) return false;
  Effect::ScriptFileParser::releaseScriptText(*effect, std::move(entry));
  return true;
}

Effect::ScriptEffectInfo ScriptRegistry::scriptInfo(const Effect::EffectBase& effect) {
  Effect::ScriptEffectInfo info;
  const auto* script = dynamic_cast<const Effect::ScriptEffect*>(&effect);
  if (!script || !script->resource()) return info;
  // Both pointers lead into the script's resource, so they are good only as long as that resource
  // lives.
  info.folder = &script->resource()->info.folder;
  info.information = &script->resource()->info.information;
  // A script of none of these three types keeps the category that the info starts with.
  if (dynamic_cast<const Effect::ScriptFilter*>(script)) {
    info.category = 1;
  } else if (dynamic_cast<const Effect::ScriptInput*>(script)) {
    info.category = 2;
  } else if (dynamic_cast<const Effect::CameraScript*>(script)) {
    info.category = 3;
  }
  return info;
}

Effect::ScriptMovementHost& ScriptRegistry::movementHost() { return service_.movementHost(); }

}  // namespace Plugin
