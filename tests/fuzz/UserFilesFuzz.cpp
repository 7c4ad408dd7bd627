// libFuzzer entry of the small files the user keeps or drops in: KINELO_FUZZ_FILE names the reader.
// Any bytes are read as that file; where the program writes the file too, what was read is written,
// read again and written again, and the second reading must give what the first gave.
//   palette   a colour palette ("index=rrggbb|name")
//   movement  a movement-parameter preset file ("key=v,v,...")
//   history   the recent-project list (history.ini)
//   language  a language file (every table entry translates to its value)
//   keyboard  the user's key bindings (keyboard.ini)
//   bookmark  the explorer's folder bookmarks (explorer.ini)
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "effect/MovementParamsManager.h"
#include "effect/PaletteDefine.h"
#include "foundation/BookmarkFile.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/ShortcutFile.h"
#include "foundation/Singleton.h"
#include "foundation/TranslateService.h"
#include "project/FileHistory.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

#define KINELO_FUZZ_IS(name) (std::string_view(KINELO_FUZZ_FILE) == #name)

void checkPalette(const std::filesystem::path& input) {
  const std::filesystem::path once = FuzzSupport::folder() / "once.palette";
  const std::filesystem::path twice = FuzzSupport::folder() / "twice.palette";
  const std::vector<Effect::PaletteEntry> read = Effect::PaletteDefine::loadPaletteFile(input.wstring());
  if (read.size() != Effect::PaletteDefine::kEntryCount) std::abort();
  Effect::PaletteDefine::savePaletteFile(once.wstring(), read);
  const std::vector<Effect::PaletteEntry> reread = Effect::PaletteDefine::loadPaletteFile(once.wstring());
  if (reread.size() != read.size()) std::abort();
  for (size_t i = 0; i < read.size(); ++i) {
    // A colour is kept in bytes: what was read from bytes comes back exactly.
    if (reread[i].color != read[i].color || reread[i].name != read[i].name) std::abort();
  }
  Effect::PaletteDefine::savePaletteFile(twice.wstring(), reread);
  if (FuzzSupport::readBack(once) != FuzzSupport::readBack(twice)) std::abort();
}

// The values of the file's presets after one write and read: written numbers are trimmed, so the
// first write may round; from then on the values stay as they are.
std::vector<double> writtenAndRead(const std::vector<double>& values, const std::filesystem::path& path) {
  Effect::MovementParamsDefine::saveMovementParamsFile(path.wstring(), values);
  Effect::MovementParamsManager manager;
  manager.registerMovementParams(path.wstring(), false);
  const Effect::MovementParamsDefine* preset = manager.findMovementParams(path.stem().wstring());
  // What the writer wrote, the reader must take.
  if (!preset) std::abort();
  return preset->values;
}

void checkMovement(const std::filesystem::path& input) {
  for (const bool shipped : {true, false}) {
    Effect::MovementParamsManager manager;
    manager.registerMovementParams(input.wstring(), shipped);
    for (const Effect::MovementParamsDefine* preset : manager.getMovementParamsList()) {
      const std::vector<double> once = writtenAndRead(preset->values, FuzzSupport::folder() / "once.params");
      if (once.size() != preset->values.size()) std::abort();
      const std::vector<double> twice = writtenAndRead(once, FuzzSupport::folder() / "twice.params");
      if (twice != once) std::abort();
      if (FuzzSupport::readBack(FuzzSupport::folder() / "once.params") !=
          FuzzSupport::readBack(FuzzSupport::folder() / "twice.params")) {
        std::abort();
      }
    }
  }
}

void checkHistory(const std::filesystem::path& input) {
  const std::filesystem::path path = Edit::ProjectHistory::filePath();
  std::filesystem::copy_file(input, path, std::filesystem::copy_options::overwrite_existing);
  // Read and left unchanged: the file is not written.
  {
    Edit::ProjectHistory history;
    history.load();
    history.save();
    if (FuzzSupport::readBack(path) != FuzzSupport::readBack(input)) std::abort();
  }
  Edit::ProjectHistory history;
  history.load();
  history.addPath(L"/fuzz/added.knp2");
  const std::vector<std::wstring> expected = history.getPathList();
  history.save();
  Edit::ProjectHistory reread;
  reread.load();
  if (reread.getPathList() != expected) std::abort();
}

// The lookups take and give texts up to their first NUL, as every text the program shows: a key
// holding one is never asked for, a translation holding one shows up to it.
bool holdsNul(const std::wstring& text) { return text.find(L'\0') != std::wstring::npos; }
std::wstring_view asShown(const std::wstring& text) { return text.c_str(); }

void checkLanguage(const std::filesystem::path& input) {
  std::wstring folder = L"%Language%";
  System::FileName::expandVariable(folder);
  std::filesystem::copy_file(input, std::filesystem::path(folder) / "fuzz.knl2",
                             std::filesystem::copy_options::overwrite_existing);
  // A service of its own each time: the tables it replaces live as long as it does.
  System::Singleton<Translate::TranslateService> service;
  service->Language = L"fuzz";
  service->loadLanguageFile();
  if (!Translate::TranslateService::isActive()) return;
  using Table = Translate::TranslateService::Table;
  const Translate::TranslateService::Tables& tables = service->tables();
  for (const Table table : {Table::Effect, Table::Message, Table::Menu, Table::Dialog, Table::Name}) {
    for (const auto& [text, translated] : tables[table]) {
      if (holdsNul(text)) continue;
      if (service->translateText(table, text.c_str()) != asShown(translated)) std::abort();
    }
  }
  for (const auto& [section, table] : tables.sections) {
    if (holdsNul(section)) continue;
    for (const auto& [text, translated] : table) {
      if (holdsNul(text)) continue;
      if (service->translate(text.c_str(), section.c_str()) != asShown(translated)) std::abort();
    }
  }
}

// Read, written, read and written again: the second reading gives what the first gave, and the two
// writes are byte-equal.
template <typename Read, typename Write>
void checkListFile(const std::filesystem::path& input, Read read, Write write) {
  const std::filesystem::path once = FuzzSupport::folder() / "once.ini";
  const std::filesystem::path twice = FuzzSupport::folder() / "twice.ini";
  const auto list = read(input.wstring());
  write(once.wstring(), list);
  const auto reread = read(once.wstring());
  if (reread != list) std::abort();
  write(twice.wstring(), reread);
  if (FuzzSupport::readBack(once) != FuzzSupport::readBack(twice)) std::abort();
}

// Every key code with Ctrl, Shift and Alt, as the shortcut manager reads them.
constexpr int32_t kLargestKeyCode = 0x7FFF;

void checkKeyboard(const std::filesystem::path& input) {
  checkListFile(
      input, [](const std::wstring& path) { return System::ShortcutFile::read(path, kLargestKeyCode); },
      System::ShortcutFile::write);
}

void checkBookmark(const std::filesystem::path& input) {
  checkListFile(input, System::BookmarkFile::read, System::BookmarkFile::write);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  System::FileName::initializeVariableList(FuzzSupport::folder().wstring());
  // The readers' notices would only slow the runs down.
  System::Log::setSink([](const System::Log::Type&, const char*, const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path input = FuzzSupport::folder() / "input";
  FuzzSupport::writeInput(input, data, size);
  if constexpr (KINELO_FUZZ_IS(palette)) checkPalette(input);
  if constexpr (KINELO_FUZZ_IS(movement)) checkMovement(input);
  if constexpr (KINELO_FUZZ_IS(history)) checkHistory(input);
  if constexpr (KINELO_FUZZ_IS(language)) checkLanguage(input);
  if constexpr (KINELO_FUZZ_IS(keyboard)) checkKeyboard(input);
  if constexpr (KINELO_FUZZ_IS(bookmark)) checkBookmark(input);
  return 0;
}
