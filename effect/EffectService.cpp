/*
 * Fills the tables of effects, movements and aliases in the constructor and then answers lookups
 * by name. Movements are registered first, because effects built later may look them up; built-in
 * effects, scripts, filter plug-ins and aliases follow. Effects and movements pass through the
 * insert methods, where the first holder of a name keeps it, and movements, effects and aliases
 * draw their index from one shared counter. The find methods throw for an unknown name, while
 * getEffect() returns empty.
 */
#include "effect/EffectService.h"

#include "effect/EffectBase.h"
#include "effect/MessageHost.h"
#include "effect/MovementBase.h"
#include "effect/TypeName.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

// The effects and movements that new items and the registration hooks rely on.
constexpr const wchar_t* kPublishedMovements[] = {L"移動無し", L"直線移動(時間制御)", L"再生範囲"};

// A function-local static is made on first use, so the source can be set before a service exists
// and outlasts each service.
EffectService::PluginEffectSource& filterPluginSource() {
  static EffectService::PluginEffectSource source;
  return source;
}

}  // namespace

EffectService::EffectService() : EffectService(BuiltinEffectTable::instance()) {}

EffectService::EffectService(const BuiltinEffectTable& builtins) : builtins_(builtins) {
  // The built-in movements are the shared instances every number item already points to.
  for (const std::shared_ptr<MovementBase>& movement : builtinMovements()) {
    const MovementBase& instance = *movement;
    // The factory returns the existing instance instead of making one, so the registry shares it
    // with the number items.
    registerMovement([&] { return movement; }, typeid(instance));
  }
  // findMovement() throws for a missing name, so construction stops here before a catalog lacking
  // one of these movements is installed.
  for (const wchar_t* name : kPublishedMovements) findMovement(name);
  // Installed before any effect prototype is made, since number items find their movements through
  // the current catalog.
  MovementCatalog::install(&catalog_);

  for (const BuiltinEffectTable::Entry& entry : builtins_.entries()) {
    // Table entries without a factory are passed over.
    if (entry.make) registerEffect(entry.make, *entry.type);
  }
  registerScripts();
  registerFilterPlugin();

  registerAliases();
  movementParams_.loadMovementParams();
  palettes_.loadPalettes();
  initialised_ = true;
}

std::shared_ptr<MovementBase> EffectService::registerMovement(const MovementFactory& make, const std::type_info& type) {
  std::shared_ptr<MovementBase> movement;
  try {
    movement = make();
    // The index is taken before the name is checked, so a duplicate uses one up: after index 4, a
    // refused movement takes 5 and the next gets 6. Indexes stay unique and rising but may have
    // gaps. A factory that throws takes none.
    const int32_t index = nextIndex_++;
    const std::wstring key = movement->name;
    if (insertMovementDefine(key, movement, index).second) {
      System::Log::info("Effect::EffectService::registerMovement", L"register movement [%ls]", key.c_str());
      return movement;
    }
    showError(L"Failed to register movement. [%ls]\n\n%ls", key.c_str(),
              L"Duplicate movements with the same key exist.");
  } catch (const std::exception& e) {
    // The factory may have failed before there was a name to show, so the message gives the class
    // instead.
    showError(L"Failed to register movement. [%ls]\n\n%ls", System::toWide(typeName(type)).c_str(),
              System::toWide(e.what()).c_str());
  }
  return nullptr;
}

std::shared_ptr<EffectBase> EffectService::registerEffect(const EffectFactory& make, const std::type_info& type) {
  try {
    std::shared_ptr<EffectBase> prototype = make();
    const int32_t index = nextIndex_++;
    const std::wstring key = prototype->name;
    const auto [position, inserted] = insertEffectDefine(key, prototype, index);
    if (inserted) {
      System::Log::info("Effect::EffectService::registerEffect", L"register effect [%ls]", key.c_str());
      // Called after the insertion because the hook receives the definition stored in the table; a
      // refused duplicate does not get the call.
      prototype->onRegister(position->second);
      return prototype;
    }
    showError(L"Failed to register effect. [%ls]\n\n%ls", key.c_str(), L"Duplicate effects with the same key exist.");
  } catch (const std::exception& e) {
    showError(L"Failed to register effect. [%ls]\n\n%ls", System::toWide(typeName(type)).c_str(),
              System::toWide(e.what()).c_str());
  }
  return nullptr;
}

void EffectService::setFilterPluginSource(PluginEffectSource source) { filterPluginSource() = std::move(source); }

void EffectService::registerFilterPlugin() {
  // Calling an empty std::function would throw, so no source simply means no plug-in effects.
  if (!filterPluginSource()) return;
  Setting::SettingService* settings = Setting::SettingService::instance();
  for (const PluginEffect& plugin : filterPluginSource()()) {
    // A label the user set stays; the section of the menu settings exists once it was written.
    const bool configured =
        settings && !settings->userSettings().getSection("Effect." + System::toNarrow(plugin.name)).keys().empty();
    const std::shared_ptr<EffectBase> prototype = registerEffect(plugin.make, *plugin.type);
    if (!prototype || configured) continue;
    // Looked up by the prototype's own name, as that is the key registerEffect() stored it under.
    findEffect(prototype->name).label = plugin.label;
  }
}

std::pair<EffectService::EffectDefineMap::iterator, bool> EffectService::insertEffectDefine(
    const std::wstring& name, std::shared_ptr<EffectBase> prototype, int32_t index) {
  if (const auto found = effects_.find(name); found != effects_.end()) return {found, false};
  // The definition is built in place. An unordered_map keeps its elements where they are when it
  // grows, so references from findEffect() survive later registrations.
  return effects_.try_emplace(name, *this, std::move(prototype), index);
}

std::pair<EffectService::MovementDefineMap::iterator, bool> EffectService::insertMovementDefine(
    const std::wstring& name, std::shared_ptr<MovementBase> movement, int32_t index) {
  if (const auto found = movements_.find(name); found != movements_.end()) return {found, false};
  return movements_.try_emplace(name, std::move(movement), index);
}

void EffectService::registerAlias(const std::wstring& extension, EffectKind kind) {
  std::wstring pattern = L"%Alias%/*." + extension;
  // Expands the variable in place, so the search below sees a real folder.
  System::FileName::expandVariable(pattern);
  for (const System::File::FileInfo& file : System::File::findFiles(pattern)) {
    const std::wstring name = System::FileName::getNameWithoutExtension(file.path);
    // The file name without extension becomes the alias name: "Title.object" gives "Title". Each
    // definition has its own allocation, so its address holds while the vector grows.
    aliases_.push_back(std::make_unique<AliasDefine>(*this, name, extension, kind, nextIndex_++));
    System::Log::info("Effect::EffectService::registerAlias", L"register alias [%ls]", name.c_str());
  }
}

void EffectService::registerAliases() {
  // The index counter is not reset, so aliases registered again are numbered after everything
  // registered before.
  aliases_.clear();
  registerAlias(L"object", EffectKind::ObjectAlias);
  registerAlias(L"effect", EffectKind::EffectAlias);
}

EffectDefine& EffectService::findEffect(std::wstring_view name) {
  const auto found = effects_.find(name);
  if (found == effects_.end()) {
    throw System::makeException("Effect::EffectService::findEffect", "not found effect.",
                                System::toNarrow(name).c_str());
  }
  return found->second;
}

MovementDefine& EffectService::findMovement(std::wstring_view name) {
  const auto found = movements_.find(name);
  if (found == movements_.end()) {
    throw System::makeException("Effect::EffectService::findMovement", "not found movement.");
  }
  return found->second;
}

std::shared_ptr<EffectBase> EffectService::getEffect(std::wstring_view name) {
  const auto found = effects_.find(name);
  return found == effects_.end() ? nullptr : found->second.createEffect();
}

EffectDefine& EffectService::findLegacyEffect(std::wstring_view name) {
  // A registered name wins, so an entry in the rename table cannot redirect an effect that still
  // exists.
  if (const auto found = effects_.find(name); found != effects_.end()) return found->second;
  if (const Setting::SettingService* settings = Setting::SettingService::instance()) {
    if (const auto* renamed = settings->effectConf.getSection("OldScript").keys().find(System::toNarrow(name))) {
      // The replacement is followed once only. With A=B in the table, B must itself be registered,
      // or findEffect() throws.
      return findEffect(renamed->toString());
    }
  }
  // Reached only when the name is neither registered nor renamed, so this call serves to throw the
  // usual "not found effect." error.
  return findEffect(name);
}

const EffectDefine& EffectService::getOutputEffect(const EffectBase& input) {
  return findEffect(input.name).getOutputEffect();
}

void EffectService::updateAliasLabel(const std::wstring& aliasName, const std::wstring& label) {
  // Stops at the first alias of that name; an unknown name changes nothing.
  for (const std::unique_ptr<AliasDefine>& alias : aliases_) {
    if (alias->getName() == aliasName) {
      alias->label = label;
      return;
    }
  }
}

void EffectService::throwDefaultEffectNotFound(const std::type_info& type) {
  throw System::makeException("Effect::EffectService::getDefaultEffect", "default effect not found",
                              typeName(type).c_str());
}

EffectService::Catalog::~Catalog() {
  // Removes only itself, so a catalog that another registry has installed since then stays in
  // place.
  if (&MovementCatalog::current() == this) MovementCatalog::install(nullptr);
}

const MovementBase& EffectService::Catalog::findMovement(std::wstring_view name) const {
  return *service_.findMovement(name).movement();
}

}  // namespace Effect
