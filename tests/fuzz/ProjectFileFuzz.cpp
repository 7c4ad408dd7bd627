// libFuzzer entry of the project and scene files: any bytes are read as a project file (and, as a
// second reader, as a scene file); what was read is written, read again and written again. The two
// writes must hold the same sections and values: what the writer puts down, the reader takes back
// whole. Built with KINELO_FUZZ_LEGACY the bytes are a legacy object file instead, imported into a
// new scene, which is then written as a scene file and taken through the same round trip.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EffectLookup.h"
#include "project/Project.h"
#include "project/ProjectConvert.h"
#include "project/Scene.h"
#include "tests/effect/EveryItemEffect.h"
#include "tests/fuzz/FuzzEffect.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using FuzzSupport::FuzzEffect;

class FuzzRegistry : public Edit::EffectLookup {
 public:
  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    if (name == shape.name) return shape;
    if (name == output.name) return output;
    if (name == allKinds.name) return allKinds;
    throw System::makeException("Effect::EffectService::findEffect", "not found effect.");
  }
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase&) override { return output; }
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase&) override { return nullptr; }
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase&) override { return nullptr; }
  void applyDefaultValues(const Effect::EffectBase&, Effect::EffectBase&) override {}
  void copyItemData(Effect::EffectBase& target, const Effect::EffectBase& source) override {
    target.setItemData(source);
  }

  FuzzEffect shape{L"図形", Effect::EffectKind::Input};
  FuzzEffect output{L"標準描画", Effect::EffectKind::Output};
  EffectTest::EveryItemEffect allKinds;
};

// A written file as the ini reader takes it, in an order of its own: the plug-ins' data is kept in
// hash maps, whose order two equal projects need not share, so sections and keys are sorted and the
// plug-in sections ("plugin.N", numbered in that order) are known by their content alone.
std::vector<std::string> sortedSections(const std::filesystem::path& path) {
  System::IniFile ini;
  ini.loadFile(path.wstring());
  std::vector<std::string> sections;
  for (const auto* section : ini.sections().entries()) {
    std::vector<std::string> lines;
    for (const auto* key : section->second.entries()) lines.push_back(key->first + '\0' + key->second.text);
    std::sort(lines.begin(), lines.end());
    std::string text = section->first.starts_with("plugin.") ? std::string("plugin") : section->first;
    for (const std::string& line : lines) text += '\n' + line;
    sections.push_back(std::move(text));
  }
  std::sort(sections.begin(), sections.end());
  return sections;
}

// Reads the file with read and writes what it read with write; false when the reader refused it.
template <typename Read, typename Write>
bool roundTrip(const std::filesystem::path& from, const std::filesystem::path& to, Read read, Write write) {
  try {
    read(from.wstring());
  } catch (const std::exception&) {
    return false;
  }
  write(to.wstring());
  return true;
}

void checkProject(const std::filesystem::path& input) {
  const std::filesystem::path& folder = FuzzSupport::folder();
  Edit::Project first, second;
  if (!roundTrip(
          input, folder / "once.knp2", [&](const std::wstring& p) { Edit::Project::readProjectFile(first, p); },
          [&](const std::wstring& p) { Edit::Project::writeProjectFile(first, p); })) {
    return;
  }
  // What the writer wrote, the reader must take.
  if (!roundTrip(
          folder / "once.knp2", folder / "twice.knp2",
          [&](const std::wstring& p) { Edit::Project::readProjectFile(second, p); },
          [&](const std::wstring& p) { Edit::Project::writeProjectFile(second, p); })) {
    std::abort();
  }
  if (sortedSections(folder / "once.knp2") != sortedSections(folder / "twice.knp2")) std::abort();
}

// A written scene file must read back: refused, the run fails.
void checkScene(const std::filesystem::path& input, bool written = false) {
  const std::filesystem::path& folder = FuzzSupport::folder();
  Edit::Scene first(1, 0), second(1, 0);
  if (!roundTrip(
          input, folder / "once.scene", [&](const std::wstring& p) { Edit::Project::loadSceneFile(p, first); },
          [&](const std::wstring& p) { Edit::Project::writeSceneFile(p, first); })) {
    if (written) std::abort();
    return;
  }
  if (!roundTrip(
          folder / "once.scene", folder / "twice.scene",
          [&](const std::wstring& p) { Edit::Project::loadSceneFile(p, second); },
          [&](const std::wstring& p) { Edit::Project::writeSceneFile(p, second); })) {
    std::abort();
  }
  // The file names its own path: the two differ only there.
  std::string once = FuzzSupport::readBack(folder / "once.scene");
  std::string twice = FuzzSupport::readBack(folder / "twice.scene");
  const std::string a = (folder / "once.scene").string(), b = (folder / "twice.scene").string();
  if (const size_t at = once.find(a); at != std::string::npos) once.replace(at, a.size(), b);
  if (once != twice) std::abort();
}

#ifdef KINELO_FUZZ_LEGACY
constexpr bool kLegacy = true;
#else
constexpr bool kLegacy = false;
#endif

void checkLegacy(const std::filesystem::path& input) {
  Edit::Scene imported(1, 0);
  try {
    Edit::ProjectConvert::loadSceneFromCuo(imported, input.wstring());
  } catch (const std::exception&) {
    return;
  }
  const std::filesystem::path scene = FuzzSupport::folder() / "imported.scene";
  Edit::Project::writeSceneFile(scene.wstring(), imported);
  checkScene(scene, true);
}

// The settings the import reads: the old script kinds' names and track modes.
void startSettings() {
  const std::filesystem::path data = FuzzSupport::folder() / "data";
  std::filesystem::create_directories(data);
  System::FileName::initializeVariableList(FuzzSupport::folder().wstring());
  std::ofstream(data / "style.conf") << "[Layout]\nSettingItemHeight=18\nExplorerHeaderHeight=28\nListItemHeight=24\n";
  static System::Singleton<Setting::SettingService> settings;
  settings->effectConf.loadMemory(
      "[OldScript.アニメーション効果]\n3=図形\n[OldScript.trackmode]\n1=直線移動\n2=瞬間移動\nSingleSection=2\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  static FuzzRegistry registry;
  Edit::EffectLookup::install(&registry);
  if constexpr (kLegacy) {
    System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
    startSettings();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path input = FuzzSupport::folder() / "input.knp2";
  FuzzSupport::writeInput(input, data, size);
  if constexpr (kLegacy) {
    checkLegacy(input);
  } else {
    checkProject(input);
    checkScene(input);
  }
  return 0;
}
