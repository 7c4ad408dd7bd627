// libFuzzer entry of the zip packages: any bytes are opened as an archive, every file it lists is
// read and copied into an empty folder. Nothing may land outside that folder, and nothing that is
// copied may be a link.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Zip.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::makeFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path input = FuzzSupport::folder() / "input.zip";
  // The target sits two levels down, so that an entry that climbs out lands in a folder checked here.
  const fs::path outer = FuzzSupport::folder() / "outer";
  const fs::path target = outer / "inner" / "target";
  std::error_code ec;
  fs::remove_all(outer, ec);
  fs::create_directories(target);
  FuzzSupport::writeInput(input, data, size);
  try {
    System::Zip zip;
    zip.openFile(input.wstring());
    std::vector<std::wstring> list;
    zip.getFileList(zip.rootFolder(), L"", list);
    for (const std::wstring& entry : list) zip.getFileText(entry);
    zip.copyFile(list, target.wstring() + L"/");
  } catch (const std::exception&) {
    // A damaged or refused archive is an answer too.
  }
  for (auto it = fs::recursive_directory_iterator(outer, fs::directory_options::none, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    // Outside when the way from the target starts by going up; a name that merely begins with two
    // dots ("..x") is a file inside.
    const fs::path relative = path.lexically_relative(target);
    const bool above = path == outer / "inner" || path == target;
    if (!above && (relative.empty() || *relative.begin() == "..")) std::abort();
    if (fs::is_symlink(it->symlink_status())) std::abort();
  }
  return 0;
}
