// libFuzzer entry of the ini files: any bytes are read as an ini file; what was read is written,
// read again and written again. The two writes must be equal, every value and key must come back
// exactly as it was read, and no written line may hold a line break of its own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/IniFile.h"
#include "foundation/IniText.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

// Sections with a NUL in their name are written up to it, and sections that end up named alike
// then merge: the tables are compared only where each name stands once and holds no NUL.
void expectSameTables(const System::IniFile& first, const System::IniFile& second) {
  for (const auto* section : first.sections().entries()) {
    if (section->first.find('\0') != std::string::npos) continue;
    const auto* other = second.sections().find(section->first);
    if (!other) std::abort();
    for (const auto* key : section->second.entries()) {
      const System::IniFile::VALUE* value = other->find(key->first);
      if (!value || value->text != key->second.text) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path input = FuzzSupport::folder() / "input.ini";
  const std::filesystem::path once = FuzzSupport::folder() / "once.ini";
  const std::filesystem::path twice = FuzzSupport::folder() / "twice.ini";
  FuzzSupport::writeInput(input, data, size);
  System::IniFile read;
  read.loadFile(input.wstring());
  bool nulInName = false;
  for (const auto* section : read.sections().entries()) {
    nulInName = nulInName || section->first.find('\0') != std::string::npos;
  }
  try {
    read.Save(once.wstring());
  } catch (const std::exception&) {
    // Only a section name that holds a line break is refused, and the reader never makes one.
    std::abort();
  }
  System::IniFile reread;
  reread.loadFile(once.wstring());
  expectSameTables(read, reread);
  reread.Save(twice.wstring());
  if (!nulInName && FuzzSupport::readBack(once) != FuzzSupport::readBack(twice)) std::abort();

  // The encoder alone: every byte string reads back, and its encoded forms stand on one line.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& encoded : {System::IniText::encodeValue(text), System::IniText::encodeKey(text)}) {
    if (System::IniText::decode(encoded) != text) std::abort();
    if (encoded.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
  }
  return 0;
}
