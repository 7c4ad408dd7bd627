// libFuzzer entry of one built-in reader: the input becomes a file, which the reader opens and
// reads through (FuzzSupport::readThrough). KINELO_FUZZ_READER names the reader class and
// KINELO_FUZZ_EXTENSION the file's extension.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/AviFileReader.h"
#include "plugin/ImageFileReader.h"
#include "plugin/WaveFileReader.h"
#include "tests/fuzz/ReaderExercise.h"

namespace {

std::filesystem::path g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Settings and the file under test go to a folder of this process, removed at exit.
  g_folder = std::filesystem::temp_directory_path() / ("kinelo2-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_folder);
  setenv("XDG_DATA_HOME", g_folder.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Plugin::KINELO_FUZZ_READER reader;
  static const std::filesystem::path path = g_folder / ("input." KINELO_FUZZ_EXTENSION);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    FuzzSupport::readThrough(reader, path.wstring());
  } catch (const std::exception&) {
    // A read error of a damaged file is an answer too; crashes and sanitizer reports are not.
  }
  return 0;
}
