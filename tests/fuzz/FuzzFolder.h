#pragma once

// The scratch folder of one fuzzing process: settings and the files under test live there, and it
// is removed at exit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace FuzzSupport {

inline std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}

inline void makeFolder() {
  folder() = std::filesystem::temp_directory_path() / ("kinelo2-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder());
  setenv("XDG_DATA_HOME", folder().c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
  });
}

inline void writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string readBack(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace FuzzSupport
