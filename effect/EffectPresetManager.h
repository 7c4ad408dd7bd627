#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectPresetTargetList.h"
#include "foundation/IniFile.h"

namespace Effect {

class EffectBase;
class EffectChain;
class EffectService;

// A preset as the popup menu lists it.
struct EffectPresetEntry {
  std::wstring path;
  std::wstring name;
  std::wstring group;  // a sub-menu; empty: the popup itself
};

// The popup menu of an effect's preset button: the presets in their groups, then the item that
// creates a preset from the current settings.
struct EffectPresetMenu {
  std::vector<std::wstring> groups;  // the sub-menus in the order of first use
  std::vector<EffectPresetEntry> entries;
  std::wstring createLabel;
};

// What the settings panel shows for the presets: the popup menu and the creation dialog.
class EffectPresetUi {
 public:
  struct Choice {
    enum class Kind { none, preset, create } kind = Kind::none;
    size_t entry = 0;  // with preset: the index into the menu's entries
  };

  virtual ~EffectPresetUi() = default;
  // Shows the popup at the mouse position and returns what the user chose.
  virtual Choice showPresetMenu(const EffectPresetMenu& menu) = 0;
  // The creation dialog: preset name, group, target choice (0 the effect alone, 1 with the
  // filters after it) and one check per target item; true for OK.
  virtual bool showPresetDialog(const std::wstring& title, std::wstring& name, std::wstring& group,
                                int32_t& targetChoice, EffectPresetTargetList& targets,
                                const std::vector<std::wstring>& groups) = 0;
};

// The presets of "%Preset%": "<effect>[.<group>].<name>.preset" files holding the values of chosen
// items of one effect, or of one effect and the effects after it in the chain. UI thread only;
// applying runs inside one edit update scope of the installed edit host.
class EffectPresetManager {
 public:
  EffectPresetManager(EffectService& service, EffectPresetUi& ui) : service_(service), ui_(ui) {}

  void showPresetMenu(EffectChain& object, const EffectBase& effect, int32_t targetChoice);
  void createPreset(EffectChain& object, const EffectBase& effect, int32_t targetChoice);
  // Applies a preset to the object and to the other selected objects that carry an effect of the
  // same name at the same place; an error is shown ("プリセットの読み込みに失敗しました").
  void loadMultiEffectPresetFile(const std::wstring& path, EffectChain& object, const EffectBase& effect);
  // Applies the "Effect.n" sections to one object from the first position. Every section's effect
  // name is checked before the chain is changed.
  void loadEffectPresetFile(const System::IniFile& ini, EffectChain& object, size_t first, size_t end, bool all);
  // Writes a preset; a failure leaves any previous file as it was.
  void saveEffectPresetFile(const std::wstring& path, EffectChain& object, const EffectBase& effect, bool all,
                            const EffectPresetTargetList& targets);

  // The presets of an effect sorted by path, and the groups in use.
  static std::vector<EffectPresetEntry> listPresets(const std::wstring& effectName);
  static std::vector<std::wstring> listPresetGroups(const std::wstring& effectName);
  // "%Preset%/<effect>[.<group>].<name>.preset", expanded.
  static std::wstring getPresetPath(const std::wstring& effectName, const std::wstring& group,
                                    const std::wstring& name);

 private:
  EffectService& service_;
  EffectPresetUi& ui_;
};

}  // namespace Effect
