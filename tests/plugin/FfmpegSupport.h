#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace PluginTest {

// ffmpeg and ffprobe make and check the fixtures of the reader tests; without them those tests skip.
inline bool haveFfmpeg() {
  static const bool found =
      std::system("ffmpeg -version >/dev/null 2>&1") == 0 && std::system("ffprobe -version >/dev/null 2>&1") == 0;
  return found;
}

inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The duration ffprobe gives a stream ("v:0", "a:0"), none when it gives none.
inline std::optional<double> probeDuration(const std::filesystem::path& file, const char* stream) {
  const std::string text = output("ffprobe -v error -select_streams " + std::string(stream) +
                                  " -show_entries stream=duration -of csv=p=0 '" + file.string() + "'");
  try {
    return std::stod(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ffmpeg's decode of frame n as raw pixels of pixelFormat.
inline std::string ffmpegFrame(const std::filesystem::path& file, int32_t n, const char* pixelFormat) {
  const std::filesystem::path raw = file.string() + ".frame";
  run("ffmpeg -v error -y -i '" + file.string() + "' -vf 'select=eq(n\\," + std::to_string(n) +
      ")' -vsync 0 -frames:v 1 -f rawvideo -pix_fmt " + pixelFormat + " '" + raw.string() + "'");
  std::string bytes = readAll(raw);
  std::filesystem::remove(raw);
  return bytes;
}

// ffmpeg's decode of the first audio stream as raw samples of sampleFormat (s16le, s24le, f32le).
inline std::string ffmpegSound(const std::filesystem::path& file, const char* sampleFormat) {
  const std::filesystem::path raw = file.string() + ".sound";
  run("ffmpeg -v error -y -i '" + file.string() + "' -map 0:a:0 -f " + sampleFormat + " '" + raw.string() + "'");
  std::string bytes = readAll(raw);
  std::filesystem::remove(raw);
  return bytes;
}

}  // namespace PluginTest
