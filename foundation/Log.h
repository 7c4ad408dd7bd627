#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Config.h"

namespace System {
class IniFile;
struct ColorRGBA;
class File;
}  // namespace System

// Logging: front ends format a line and hand (type, place, text) to one process-wide sink.
// Until the log service exists the sink drops every line.
namespace System::Log {

struct Type {
  const char* name;
  int32_t level;
  uint32_t color;  // 0xRRGGBB, the colour the log window draws the line in
};

extern Type VERBOSE;
extern Type INFO;
extern Type PLUGIN;
extern Type SCRIPT;
extern Type WARN;
extern Type ERROR;

using Sink = std::function<void(const Type& type, const char* place, const char* text)>;

void setSink(Sink sink);
void defaultSink(const Type& type, const char* place, const char* text);
// The sink once the log service has gone: the last steps of shutdown (writing the user settings)
// can still fail, so ERROR lines go to standard error in the log's line form; others are dropped.
void lateSink(const Type& type, const char* place, const char* text);

void verbose(const char* place, const char* format, ...) __attribute__((format(printf, 2, 3)));
void verbose(const char* place, const wchar_t* format, ...);
void info(const char* place, const char* format, ...) __attribute__((format(printf, 2, 3)));
void info(const char* place, const wchar_t* format, ...);
void warn(const char* place, const char* format, ...) __attribute__((format(printf, 2, 3)));
void warn(const char* place, const wchar_t* format, ...);
void error(const char* place, const char* format, ...) __attribute__((format(printf, 2, 3)));
void error(const char* place, const wchar_t* format, ...);
void script(const std::wstring& place, const char* format, ...) __attribute__((format(printf, 2, 3)));
void script(const std::wstring& place, const wchar_t* format, ...);
void write(const Type& type, const std::wstring& place, const std::wstring& text);

// "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n" with the local time, cut at 1023 characters.
void formatLine(char (&buffer)[1024], const char* typeName, const char* place, const char* text);

// The log service: sends each line to the view lines, the log file in "%Log%" and the debug output,
// each from its own lowest level.
// Threads: write() may be called from any thread; it serialises under mutex(). The log window takes
// mutex() to read or clear the view lines and reads viewCounter() on its timer.
class Logger {
 public:
  struct ViewLine {
    const Type* type;
    std::string text;
  };

  // Binds the "Logger" group to the user settings file and takes the type colours from the
  // "Color" section of the style settings (white where a key is missing).
  Logger(IniFile& userSettings, const IniFile& styleSettings);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void write(const Type& type, const char* place, const char* text);

  std::mutex& mutex() { return mutex_; }
  const std::deque<ViewLine>& viewLines() const { return viewLines_; }
  void clearViewLines() { viewLines_.clear(); }
  int32_t viewCounter() const { return viewCounter_.load(); }
  // The path of the open log file, empty when none is open.
  std::wstring logFilePath() const;

  // A log file that reaches this size is closed and the next line opens a new one; "MaxFileNum"
  // bounds how many are kept.
  static constexpr size_t kMaxFileBytes = size_t{8} << 20;

  int32_t MaxViewLine = 200;
  int32_t MaxFileNum = 5;
  int32_t ViewLogLevel = 2;
  int32_t FileLogLevel = 4;
  int32_t DebuggerLogLevel = 0;

 private:
  void addViewLines(const Type& type, const char* line);
  void openLogFile();
  void deleteOldLogFiles();

  Config config_{"Logger"};
  Config::Int maxViewLine_{config_, "MaxViewLine", &MaxViewLine, 200};
  Config::Int maxFileNum_{config_, "MaxFileNum", &MaxFileNum, 5};
  Config::Int viewLogLevel_{config_, "ViewLogLevel", &ViewLogLevel, 2};
  Config::Int fileLogLevel_{config_, "FileLogLevel", &FileLogLevel, 4};
  Config::Int debuggerLogLevel_{config_, "DebuggerLogLevel", &DebuggerLogLevel, 0};
  Config::Binding binding_;

  std::mutex mutex_;
  std::unique_ptr<File> file_;
  std::wstring filePath_;
  size_t fileBytes_ = 0;
  std::deque<ViewLine> viewLines_;
  std::atomic<int32_t> viewCounter_{1};
  std::atomic<uint64_t> writerThread_{0};
};

}  // namespace System::Log

namespace System {
// 0xRRGGBB from a colour of floats in 0..1 (rounded, halves away from zero, clamped; alpha ignored).
uint32_t packColorRGB(const ColorRGBA& color);
}  // namespace System
