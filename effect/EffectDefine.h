#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "effect/EffectMenuDefine.h"
#include "foundation/Config.h"

namespace Effect {

class EffectBase;
class EffectService;

// The registry entry of one effect kind: its prototype instance (which carries the class's default
// values and, once the default-effect file "%Default%/<name>.effect" has been applied, the user's),
// the user's "PresetExclude" choice and the menu settings. Lives as long as the registry.
// UI thread only, except that the prototype is read by filters on the render workers.
class EffectDefine : public EffectMenuDefine {
 public:
  EffectDefine(EffectService& service, std::shared_ptr<EffectBase> prototype, int32_t index);
  ~EffectDefine() override;

  const std::wstring& getName() const override { return name_; }
  std::wstring getDisplayName() const override;
  EffectKind getKind() const override;
  EffectMedia getMedia() const override;
  EffectMenuClass getFlag() const override;
  bool isFilterObject() const override;
  bool isFilterObjectDefine() const override { return filterObjectDefine; }
  void createObject(int32_t layer, int32_t frame, bool asFilterObject) const override;
  void applyToObject(EffectChain& object, const EffectBase* reference, int32_t placement) const override;
  // The instance's name is the prototype's own name string.
  bool isDefineOf(const EffectBase& effect) const override;

  // A fresh instance with the class's default values that shares the prototype's resources.
  std::shared_ptr<EffectBase> createEffect() const;
  const std::shared_ptr<EffectBase>& prototype() const { return prototype_; }

  std::wstring getDefaultEffectPath() const;
  // Applies the default-effect file to the prototype (and, for an input effect, reads the output
  // effect it names) once per save. A file that cannot be used throws and applies nothing; the
  // same error is thrown again on every call until the file changes, and then it is read again.
  void loadDefaultEffectFile();
  // Writes the default-effect file of an effect of this definition (and of its output effect for
  // an input effect). An effect of another definition is ignored.
  void saveDefaultEffectFile(const EffectBase& effect, const EffectBase* output = nullptr);
  // Deletes the default-effect file: the prototype takes the class's built-in values again and the
  // default output is forgotten. Instances made before keep their values.
  void deleteDefaultEffectFile();
  // The output effect that a new object with this input effect gets.
  const EffectDefine& getOutputEffect();

  std::wstring presetExclude;  // item labels joined by "|"
  std::shared_ptr<EffectBase> defaultOutput;
  const EffectDefine* defaultOutputDefine = nullptr;
  bool defaultLoaded = false;
  bool filterObjectDefine = false;  // set by the effect's registration hook

 private:
  struct FileStamp {
    uint64_t size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct LoadFailure {
    std::optional<FileStamp> stamp;
    std::exception_ptr error;
  };
  static std::optional<FileStamp> stampOf(const std::wstring& path);
  void applyDefaultEffectFile(const std::wstring& path);

  EffectService& service_;
  std::shared_ptr<EffectBase> prototype_;
  std::wstring name_;
  System::Config presetGroup_;
  System::Config::String presetExclude_;
  System::Config::Binding presetBinding_;
  std::optional<LoadFailure> loadFailure_;
};

}  // namespace Effect
