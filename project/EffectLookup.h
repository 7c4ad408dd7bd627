#pragma once

#include <optional>
#include <string>

namespace Effect {
class EffectBase;
}

namespace Edit {

// What the project model needs of the effect registry: the effect definitions by name, each seen
// through its registered prototype (whose name, kind, media and flag describe the definition), and
// the registry's rules for default values and default outputs. The registry installs an
// implementation at start-up, before any object is made; objects keep the pointer they were made
// with.
// Threads: UI thread only (objects get their effects inside the edit scope or while a reader builds
// an object that nobody else sees yet).
class EffectLookup {
 public:
  virtual ~EffectLookup() = default;

  // The prototype of the definition registered under the name (exact, case-sensitive). An unknown
  // name throws the program's logic error "not found effect." with the place
  // "Effect::EffectService::findEffect".
  virtual const Effect::EffectBase& findEffect(const std::wstring& name) = 0;
  // A name read from a legacy object file: the registered name, else its replacement in the
  // registry's legacy-name table.
  virtual const Effect::EffectBase& findLegacyEffect(const std::wstring& name) { return findEffect(name); }
  // The default output definition of an input definition: the output the definition names itself,
  // else the one its media asks for; another media throws "invalid input effect type." (place
  // "Effect::EffectService::getOutputEffect").
  virtual const Effect::EffectBase& getOutputEffect(const Effect::EffectBase& input) = 0;
  // The input definition an output definition needs when it is put on an empty chain (what its
  // prototype's getDefaultFigure names), or null.
  virtual const Effect::EffectBase* getRequiredInput(const Effect::EffectBase& output) = 0;
  // The output effect an input definition remembers from its default-effect file, or null.
  virtual const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase& input) = 0;
  // Reads the definition's default-effect file into its prototype (and default output) once.
  virtual void loadDefaultEffectFile(const Effect::EffectBase& /*definition*/) {}
  // Gives a new instance of the definition its default values: the definition's default-effect
  // file is applied to the prototype first, then the prototype's item values are copied.
  virtual void applyDefaultValues(const Effect::EffectBase& definition, Effect::EffectBase& effect) = 0;
  // Copies every item value and item hidden flag from another instance of the same definition;
  // throws "different effect." or "different number of items." otherwise.
  virtual void copyItemData(Effect::EffectBase& target, const Effect::EffectBase& source) = 0;
  // The input definition a media object made from the file uses ("図形" for an SVG figure), or none
  // when the file is no media file (a registry without media readers knows none). Opens the file to
  // decide.
  virtual std::optional<std::wstring> getEffectNameForFile(const std::wstring& /*path*/) { return std::nullopt; }

  // The installed registry, or null before start-up installed one. null uninstalls.
  static void install(EffectLookup* lookup);
  static EffectLookup* current();
};

}  // namespace Edit
