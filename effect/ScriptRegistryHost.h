#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Effect {

class EffectBase;
class ScriptMovementHost;

// One script read from a script file: its registry name and its text (UTF-8).
struct ScriptEntry {
  std::wstring name;
  std::string text;
};

// The four effect kinds a script file can define, by its extension.
enum class ScriptEffectKind : int32_t {
  Input,        // *.obj2, *.obj
  Filter,       // *.anm2, *.anm
  Camera,       // *.cam2, *.cam
  SceneChange,  // *.scn2, *.scn
};

// What a registered script effect tells the script list: its folder, information and category.
struct ScriptEffectInfo {
  const std::wstring* folder = nullptr;
  const std::wstring* information = nullptr;
  int32_t category = 0;  // 1 filters, 2 inputs, 3 cameras; 0 not listed
};

// The script host as the effect registry reaches it: reading script files and making, filling and
// refreshing the script effects' prototypes. The script service installs it while it exists.
// UI thread.
class ScriptRegistryHost {
 public:
  virtual ~ScriptRegistryHost() = default;

  // Never throws: a file that cannot be read is logged and gives the scripts read so far.
  virtual std::vector<ScriptEntry> loadScriptFile(const std::wstring& path, bool convertFromLegacy, bool sectioned) = 0;
  // A new prototype of the kind under the name; the name must live until setScript.
  virtual std::shared_ptr<EffectBase> makeScriptEffect(ScriptEffectKind kind, const std::wstring& name) = 0;
  // The class of the kind, for the registry's error texts.
  virtual const std::type_info& scriptEffectType(ScriptEffectKind kind) = 0;
  // Gives a registered prototype its script and reads its header; label receives a "--label" text
  // (null: ignored), engineName is the engine the file kind asks for (null: the default).
  virtual void setScript(EffectBase& prototype, ScriptEntry entry, const std::wstring& folder, std::wstring* label,
                         const std::string* engineName) = 0;
  // A new text for a registered script effect; false when the effect is not a script effect.
  virtual bool releaseScriptText(EffectBase& prototype, ScriptEntry entry) = 0;
  // Empty folder and category 0 for an effect that is not a script-file effect.
  virtual ScriptEffectInfo scriptInfo(const EffectBase& effect) = 0;
  virtual ScriptMovementHost& movementHost() = 0;

  static void install(ScriptRegistryHost* host);
  static ScriptRegistryHost* current();
};

// Whether a file of the user's script folder may be used; the module service installs it. Without
// one, nothing is trusted. UI thread.
class TrustChecker {
 public:
  virtual ~TrustChecker() = default;
  // fileName without its folder; subFolder empty for the script folder itself; path the full path.
  virtual bool checkScriptTrust(const std::wstring& fileName, const std::wstring& subFolder,
                                const std::wstring& path) = 0;

  static void install(TrustChecker* checker);
  static TrustChecker* current();
};

}  // namespace Effect
