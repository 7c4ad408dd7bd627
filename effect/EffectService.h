#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "effect/AliasDefine.h"
#include "effect/BuiltinEffectTable.h"
#include "effect/EffectDefine.h"
#include "effect/MovementCatalog.h"
#include "effect/MovementDefine.h"
#include "effect/MovementParamsManager.h"
#include "effect/PaletteManager.h"
#include "effect/ScriptRegistryHost.h"
#include "foundation/Exception.h"
#include "foundation/Singleton.h"

namespace Effect {

class EffectBase;
class MovementBase;

// The kind texts of the information lists by category code: 0 none, 1 filter, 2 object, 3 camera,
// 4 track bar, 5 script module, 6 input, 7 output, 8 filter and 9 general plug-in.
extern const std::array<const wchar_t*, 10> CategoryNames;
// The text of a code; a code outside the list takes entry 0.
const wchar_t* categoryNameOf(int32_t code);

// The registry of every effect and movement the program knows (one prototype or shared movement
// per kind, keyed by name) and of the user's object and effect aliases; it also owns the movement
// parameter presets and the palettes.
// Threads: built and changed on the UI thread only. After construction the effect and movement
// tables are only read (lookups from the render workers through getEffect and getDefaultEffect
// are safe); the aliases are replaced on the UI thread only.
class EffectService {
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };

 public:
  using EffectDefineMap = std::unordered_map<std::wstring, EffectDefine, NameHash, std::equal_to<>>;
  using MovementDefineMap = std::unordered_map<std::wstring, MovementDefine, NameHash, std::equal_to<>>;
  using EffectFactory = std::function<std::shared_ptr<EffectBase>()>;
  using MovementFactory = std::function<std::shared_ptr<MovementBase>()>;
  using MovementListFilter = std::function<void(std::vector<MovementDefine*>& list)>;

  // One effect of a loaded filter plug-in, as the plug-in host hands it to the registry.
  struct PluginEffect {
    std::wstring name;                     // the registry key
    EffectFactory make;                    // builds the prototype
    const std::type_info* type = nullptr;  // the effect's class, for the error texts
    std::wstring label;                    // the menu label unless the user settings hold one
  };
  using PluginEffectSource = std::function<std::vector<PluginEffect>()>;
  // The filter plug-ins' effects; the plug-in host fills the slot while it exists (empty: none).
  // UI thread.
  static void setFilterPluginSource(PluginEffectSource source);

  // The built-in effects of the process-wide table.
  EffectService();
  // The built-in effects of the given table, which must outlive the service.
  explicit EffectService(const BuiltinEffectTable& builtins);
  EffectService(const EffectService&) = delete;
  EffectService& operator=(const EffectService&) = delete;

  static EffectService* instance() { return System::Singleton<EffectService>::instance(); }
  // Throws when the service does not exist.
  static EffectService& get() { return System::Singleton<EffectService>::get(); }

  // Constructs the movement or prototype, takes the next registration index and inserts its
  // definition. A taken name or a failing constructor is reported with an error box; then the
  // result is empty.
  std::shared_ptr<MovementBase> registerMovement(const MovementFactory& make, const std::type_info& type);
  std::shared_ptr<EffectBase> registerEffect(const EffectFactory& make, const std::type_info& type);
  template <typename T, typename... Args>
  std::shared_ptr<EffectBase> registerEffect(Args&&... args) {
    return registerEffect([&] { return std::make_shared<T>(std::forward<Args>(args)...); }, typeid(T));
  }
  std::pair<EffectDefineMap::iterator, bool> insertEffectDefine(const std::wstring& name,
                                                                std::shared_ptr<EffectBase> prototype, int32_t index);
  std::pair<MovementDefineMap::iterator, bool> insertMovementDefine(const std::wstring& name,
                                                                    std::shared_ptr<MovementBase> movement,
                                                                    int32_t index);
  // One line of the script information list.
  struct ScriptFileInfo {
    std::wstring name;
    std::wstring information;
    std::wstring category;
    std::wstring text;  // empty
    int32_t categoryNumber = 0;
  };

  // The default script files of the installation folder, then the trusted script files of
  // "%Script%" and of its direct sub-folders. While the registry is built each script becomes an
  // effect or a movement; afterwards (the clear-cache command) the registered ones get their new
  // texts. A file that cannot be read or set up is logged and skipped. Without a script host
  // nothing is read.
  void registerScripts();
  // The trusted script files of "%Script%" (empty subFolder) or of one of its sub-folders.
  void scanScriptFolder(const std::wstring& subFolder);
  void registerScriptEffect(ScriptEffectKind kind, const std::wstring& path, const std::wstring& subFolder,
                            bool defaultFile, bool previousGeneration, const std::string* engineName);
  void registerScriptMovement(const std::wstring& path, const std::wstring& subFolder, bool defaultFile,
                              bool previousGeneration, const std::string* engineName);
  // The filters, inputs, cameras and movements whose scripts come from the user's script folder.
  std::vector<ScriptFileInfo> getScriptFileList();

  // One effect per loaded filter plug-in, in the plug-ins' order; a taken name or a failing
  // prototype is reported as every registration is.
  void registerFilterPlugin();
  // Every "%Alias%/*.<extension>" file as an alias of the kind.
  void registerAlias(const std::wstring& extension, EffectKind kind);
  // Discards every alias definition (their settings are written back) and registers the object
  // aliases, then the effect aliases. Pointers to earlier alias definitions become invalid.
  void registerAliases();

  // Throw "not found effect." (with the name) / "not found movement." for an unknown name.
  EffectDefine& findEffect(std::wstring_view name);
  MovementDefine& findMovement(std::wstring_view name);
  // A new instance of the named effect, or empty for an unknown name.
  std::shared_ptr<EffectBase> getEffect(std::wstring_view name);
  // A name read from a legacy object file: the registered name, else its replacement in the
  // section "OldScript" of the effect settings.
  EffectDefine& findLegacyEffect(std::wstring_view name);

  // Effect and alias definitions of a kind group (0 all; 200 objects; 201 filters and effect
  // aliases; 202 filter objects; 203 filter-object filters; another value: that kind) and a media
  // filter, sorted by menu order.
  std::vector<EffectMenuDefine*> getEffectList(uint8_t group, uint8_t media);
  // The distinct non-empty menu labels of effects and aliases, in menu order.
  std::vector<std::wstring> getEffectMenuList();
  std::vector<EffectDefine*> getAllEffects();
  // The listed movements; filter may append to the list before it is sorted.
  std::vector<MovementDefine*> getMovementList(const MovementListFilter& filter = {});

  // The input effect a media object for the file uses, or none.
  std::optional<std::wstring> getEffectNameForFile(const std::wstring& path);
  // Whether a media object can be made for the file (nothing is opened).
  bool isMediaFile(const std::wstring& path);
  void updateAliasLabel(const std::wstring& aliasName, const std::wstring& label);

  // The definition of the output effect that an object with this input effect gets.
  const EffectDefine& getOutputEffect(const EffectBase& input);
  // The prototype of a built-in effect class; throws "default effect not found" when the class was
  // not registered.
  template <typename T>
  T& getDefaultEffect() {
    if (const wchar_t* key = builtins_.keyOf(typeid(T))) {
      const auto found = effects_.find(std::wstring_view(key));
      if (found != effects_.end()) {
        if (T* prototype = dynamic_cast<T*>(found->second.prototype().get())) return *prototype;
      }
    }
    throwDefaultEffectNotFound(typeid(T));
  }

  MovementParamsManager& movementParams() { return movementParams_; }
  PaletteManager& palettes() { return palettes_; }
  const EffectDefineMap& effects() const { return effects_; }
  const MovementDefineMap& movements() const { return movements_; }
  const std::vector<std::unique_ptr<AliasDefine>>& aliases() const { return aliases_; }
  // False while the constructor runs.
  bool isInitialised() const { return initialised_; }

 private:
  // Number items find their movements through the registry once it exists.
  class Catalog : public MovementCatalog {
   public:
    explicit Catalog(EffectService& service) : service_(service) {}
    // Also when the registry's constructor fails after installing it.
    ~Catalog() override;
    const MovementBase& findMovement(std::wstring_view name) const override;

   private:
    EffectService& service_;
  };

  [[noreturn]] static void throwDefaultEffectNotFound(const std::type_info& type);

  MovementParamsManager movementParams_;
  PaletteManager palettes_;
  const BuiltinEffectTable& builtins_;
  bool initialised_ = false;
  int32_t nextIndex_ = 0;
  EffectDefineMap effects_;
  MovementDefineMap movements_;
  std::vector<std::unique_ptr<AliasDefine>> aliases_;
  Catalog catalog_{*this};
};

}  // namespace Effect
