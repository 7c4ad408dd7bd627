// libFuzzer entry of the files the edit service reads for the user; KINELO_FUZZ_FILE names them.
// Any bytes are taken through the program's own commands over the real effect registry:
//   alias   read as an object alias and as an effect alias, placed by the alias command into an
//           empty scene and saved by the alias commands; that save is placed into an empty scene
//           and saved again: the two saves must be byte-equal.
//   preset  applied as a preset to an object's input and to a filter of its chain, each then saved
//           as a preset; that save is applied to a fresh object and saved again: byte-equal.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectPresetManager.h"
#include "effect/EffectService.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Singleton.h"
#include "project/CommandHooks.h"
#include "project/EditCommandAlias.h"
#include "project/EditService.h"
#include "project/EffectServiceLookup.h"
#include "project/ModelEffectEditHost.h"
#include "project/Object.h"
#include "project/ObjectEffectChain.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/effect/EveryItemEffect.h"
#include "tests/fuzz/FuzzEffect.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

#define KINELO_FUZZ_IS(name) (std::string_view(KINELO_FUZZ_FILE) == #name)

namespace Command = Edit::EditCommand;

using FuzzSupport::FuzzEffect;

// The no-op dialogs of the presets: the target only applies and saves through the manager.
class NoPresetUi : public Effect::EffectPresetUi {
 public:
  Choice showPresetMenu(const Effect::EffectPresetMenu&) override { return {}; }
  bool showPresetDialog(const std::wstring&, std::wstring&, std::wstring&, int32_t&, Effect::EffectPresetTargetList&,
                        const std::vector<std::wstring>&) override {
    return false;
  }
};

// The services as the program wires them: the registry with the fuzz effects, the model's lookup
// over it, the undo and edit services and the model as the framework's edit host.
struct Services {
  Services() {
    effects->registerEffect([] { return std::make_shared<FuzzEffect>(L"図形", Effect::EffectKind::Input); },
                            typeid(FuzzEffect));
    effects->registerEffect([] { return std::make_shared<FuzzEffect>(L"標準描画", Effect::EffectKind::Output); },
                            typeid(FuzzEffect));
    effects->registerEffect([] { return std::make_shared<EffectTest::EveryItemEffect>(); },
                            typeid(EffectTest::EveryItemEffect));
    Edit::EffectLookup::install(&lookup);
    Edit::CommandHooks::instance().aliasDialog = [this](const std::wstring&, std::wstring& name, std::wstring& label) {
      name = aliasName;
      label = L"fuzz";
      return true;
    };
  }

  Effect::BuiltinEffectTable table;
  System::Singleton<Effect::EffectService> effects{table};
  Edit::EffectServiceLookup lookup{*effects};
  System::Singleton<Undo::UndoService> undo;
  System::Singleton<Edit::EditService> edit;
  Edit::ModelEffectEditHost host;
  NoPresetUi presetUi;
  Effect::EffectPresetManager presets{*effects, presetUi};
  std::wstring aliasName;
};

Services& services() {
  static Services s;
  return s;
}

std::filesystem::path aliasPath(const std::string& name) {
  std::wstring folder = L"%Alias%";
  System::FileName::expandVariable(folder);
  return std::filesystem::path(folder) / name;
}

// An empty scene to place into.
Edit::Scene& emptyScene() {
  Edit::EditService& edit = *services().edit;
  edit.closeProject();
  return *edit.currentScene;
}

std::vector<std::shared_ptr<Edit::Object>> objectsOf(const Edit::Scene& scene) {
  std::vector<std::shared_ptr<Edit::Object>> objects;
  for (const auto& layer : scene.layers) {
    for (const std::shared_ptr<Edit::Object>& object : layer->objects) objects.push_back(object);
  }
  return objects;
}

// Saves what the scene holds as the alias under the name, through the alias commands: its objects
// as an object alias, or the first effect of its first object as an effect alias. False when the
// scene holds nothing to save.
bool saveAlias(Edit::Scene& scene, const std::filesystem::path& path, bool effectAlias) {
  const std::vector<std::shared_ptr<Edit::Object>> objects = objectsOf(scene);
  if (objects.empty() || objects.front()->effects.empty()) return false;
  std::filesystem::remove(path);
  services().aliasName = path.stem().wstring();
  if (effectAlias) {
    Command::saveEffectAlias(*objects.front()->effects.front());
  } else {
    scene.selection.clear();
    for (const std::shared_ptr<Edit::Object>& object : objects) scene.selection.add(scene, object);
    Command::saveObjectAliasOfSelection();
  }
  // What the command was given, it must have written.
  if (!std::filesystem::exists(path)) std::abort();
  return true;
}

// The alias placed into an empty scene at layer 0, frame 0, and what that placed saved under to.
bool placeAndSave(const std::filesystem::path& alias, const std::filesystem::path& to, bool effectAlias) {
  Edit::Scene& scene = emptyScene();
  Command::loadObjectAlias(alias.wstring(), 0, 0);
  return saveAlias(scene, to, effectAlias);
}

// What the alias commands wrote, they must place again as it was and save the same.
void checkSavedAgain(const std::filesystem::path& once, bool effectAlias) {
  const std::filesystem::path twice = aliasPath("twice" + once.extension().string());
  if (!placeAndSave(once, twice, effectAlias)) std::abort();
  if (FuzzSupport::readBack(once) != FuzzSupport::readBack(twice)) std::abort();
}

// A fresh object of the input, its output and a filter with every item kind in an empty scene.
std::shared_ptr<Edit::Object> makeObject() {
  Edit::Scene& scene = emptyScene();
  Edit::UpdateSection scope = services().edit->beginEdit();
  scope.relayout = true;
  std::shared_ptr<Edit::Object> object = scene.createObject(L"図形", 0, 0, 99);
  object->replaceEffect(EffectTest::EveryItemEffect().name, nullptr);
  return object;
}

void checkAlias(const std::filesystem::path& input) {
  for (const bool effectAlias : {false, true}) {
    const std::string extension = effectAlias ? ".effect" : ".object";
    const std::filesystem::path read = aliasPath("input" + extension);
    const std::filesystem::path once = aliasPath("once" + extension);
    std::filesystem::copy_file(input, read, std::filesystem::copy_options::overwrite_existing);
    if (placeAndSave(read, once, effectAlias)) checkSavedAgain(once, effectAlias);
  }
  // The effect alias applied to an object after its filter, as a drop on the object does.
  const std::shared_ptr<Edit::Object> object = makeObject();
  Command::loadEffectAlias(object, aliasPath("input.effect").wstring(), nullptr, false);
  const std::filesystem::path applied = aliasPath("applied.object");
  if (!saveAlias(*services().edit->currentScene, applied, false)) std::abort();
  checkSavedAgain(applied, false);
}

// Whether the preset file is for the effect and every effect after it.
bool targetsAll(const std::filesystem::path& preset) {
  try {
    System::IniFile ini;
    ini.loadFile(preset.wstring());
    return ini.getSection("Preset").findValue("target").text == "all";
  } catch (const std::exception&) {
    return false;
  }
}

// A fresh object with a second filter; the preset applied to its effect at the position, and that
// effect saved as a preset.
void applyAndSave(const std::filesystem::path& preset, size_t position, const std::filesystem::path& to) {
  Services& s = services();
  const std::shared_ptr<Edit::Object> object = makeObject();
  {
    Edit::UpdateSection scope = s.edit->beginEdit();
    object->replaceEffect(EffectTest::EveryItemEffect().name, nullptr);
  }
  const bool all = targetsAll(preset);
  auto chain = std::make_shared<Edit::ObjectEffectChain>(object);
  s.presets.loadMultiEffectPresetFile(preset.wstring(), *chain, *object->effects.at(position));
  if (position >= object->effects.size()) std::abort();
  const Effect::EffectPresetTargetList targets =
      Effect::EffectPresetTargetList::build(*s.effects, object->effects, position);
  s.presets.saveEffectPresetFile(to.wstring(), *chain, *object->effects[position], all, targets);
}

void checkPreset(const std::filesystem::path& input) {
  const std::filesystem::path once = FuzzSupport::folder() / "once.preset";
  const std::filesystem::path twice = FuzzSupport::folder() / "twice.preset";
  // The input with its output, and the first filter.
  for (const size_t position : {size_t{0}, size_t{2}}) {
    applyAndSave(input, position, once);
    applyAndSave(once, position, twice);
    if (FuzzSupport::readBack(once) != FuzzSupport::readBack(twice)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  System::FileName::initializeVariableList(FuzzSupport::folder().wstring());
  std::filesystem::create_directories(aliasPath(""));
  // Nobody answers a box: questions are cancelled, and the readers' notices would only slow the runs.
  Dialog::setUnattended(true);
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  services();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path input = FuzzSupport::folder() / "input";
  FuzzSupport::writeInput(input, data, size);
  if constexpr (KINELO_FUZZ_IS(alias)) checkAlias(input);
  if constexpr (KINELO_FUZZ_IS(preset)) checkPreset(input);
  return 0;
}
