// libFuzzer entry of the script files and their header directives: any bytes are a sectioned script
// file ("@name" lines), read as the registry reads one (legacy code page converted, byte-order mark
// dropped). Each script's header becomes the items of an effect; what the items hold is written as
// an effect section, read into a second effect of the same script and written again: the two
// writes must be equal. Items are known in the section by their labels, so a header that gives two
// items one label cannot come back whole; such scripts are read but not compared.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "foundation/File.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

// A file of many scripts costs no more than its first few.
constexpr size_t kScriptsPerInput = 8;

std::shared_ptr<Effect::ScriptFilter> makeScript(const Effect::ScriptEntry& entry, const std::wstring& name) {
  auto effect = std::make_shared<Effect::ScriptFilter>(name.c_str());
  effect->createResource();
  Effect::ScriptFileParser::setScript(*effect, entry, L"/scripts", nullptr, nullptr);
  return effect;
}

bool keysOnce(const std::string& section) {
  std::set<std::string> keys;
  size_t start = 0;
  while (start < section.size()) {
    size_t end = section.find('\n', start);
    if (end == std::string::npos) end = section.size();
    const std::string line = section.substr(start, end - start);
    if (!keys.insert(line.substr(0, line.find('='))).second) return false;
    start = end + 1;
  }
  return true;
}

std::string section(const Effect::EffectBase& effect) {
  System::File file;
  file.openMemory();
  effect.writeEffectSection(file);
  return file.takeMemory();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  // The program always lists its built-in figures; a figure item without a default shows the second.
  static Effect::EffectItemSelect::SharedList figures;
  figures.add(0, L"背景");
  figures.add(1, L"円");
  figures.add(2, L"四角形");
  figures.add(3, L"三角形");
  Effect::EffectItemFigureSelect::installFigureNames(&figures);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static System::Singleton<Plugin::ScriptService> scripts;
  const std::filesystem::path input = FuzzSupport::folder() / "input.anm2";
  FuzzSupport::writeInput(input, data, size);
  const std::vector<Effect::ScriptEntry> entries =
      Effect::ScriptFileParser::loadScriptFile(input.wstring(), true, true);
  for (size_t i = 0; i < entries.size() && i < kScriptsPerInput; ++i) {
    // The effect keeps a pointer to its name.
    const std::wstring name = entries[i].name;
    const std::shared_ptr<Effect::ScriptFilter> first = makeScript(entries[i], name);
    const std::string written = section(*first);
    if (!keysOnce(written)) continue;
    System::IniFile ini;
    ini.loadMemory(("[Effect.0]\r\n" + written).c_str());
    const std::shared_ptr<Effect::ScriptFilter> second = makeScript(entries[i], name);
    second->loadIniSectionParameter(ini.getSection("Effect.0"));
    if (section(*second) != written) std::abort();
  }
  return 0;
}
