/*
 * Formats log lines and routes them through one process-wide sink, which drops everything at
 * first, leads to a Logger while one exists, and afterwards passes only errors to standard error.
 * The front ends build the narrow text before calling the sink, so level checks come after
 * formatting. Logger::write stamps the line once and offers it to the debug output, the view lines
 * and the log file in that order, opening, closing and pruning files on the way.
 */
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/ColorText.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "platform/system/Process.h"

namespace System::Log {

// INFO, PLUGIN and SCRIPT share level 2, so a threshold lets through all three or none. These
// colours hold until a Logger is constructed, which overwrites them.
Type VERBOSE{"VERBOSE", 1, 0xCCCCCC};
Type INFO{"INFO", 2, 0xFFFFFF};
Type PLUGIN{"PLUGIN", 2, 0x7FFF7F};
Type SCRIPT{"SCRIPT", 2, 0x7FFF7F};
Type WARN{"WARN", 3, 0xFFFF7F};
Type ERROR{"ERROR", 4, 0xFF7F7F};

namespace {

// Replaced only at start-up and shutdown, when no other thread logs.
Sink& sink() {
  // Built on first use, so a line logged during static initialisation already finds a sink.
  static Sink s = defaultSink;
  return s;
}

void emit(const Type& type, const char* place, const char* format, va_list args) {
  const std::string text = formatNarrowV(format, args);
  sink()(type, place, text.c_str());
}

void emitWide(const Type& type, const char* place, const wchar_t* format, va_list args) {
  const std::string text = toNarrow(formatStringV(format, args));
  sink()(type, place, text.c_str());
}

}  // namespace

// An empty function becomes defaultSink, because the front ends call the sink without testing it
// and an empty std::function would throw.
void setSink(Sink s) { sink() = s ? std::move(s) : Sink(defaultSink); }

void defaultSink(const Type&, const char*, const char*) {}

void lateSink(const Type& type, const char* place, const char* text) {
  if (type.level < ERROR.level) return;
  char line[1024];
  formatLine(line, type.name, place, text);
  std::fputs(line, stderr);
}

#define KINELO_LOG_FRONT_END(NAME, TYPE)                     \
  void NAME(const char* place, const char* format, ...) {    \
    va_list args;                                            \
    va_start(args, format);                                  \
    emit(TYPE, place, format, args);                         \
    va_end(args);                                            \
  }                                                          \
  void NAME(const char* place, const wchar_t* format, ...) { \
    va_list args;                                            \
    va_start(args, format);                                  \
    emitWide(TYPE, place, format, args);                     \
    va_end(args);                                            \
  }

KINELO_LOG_FRONT_END(verbose, VERBOSE)
KINELO_LOG_FRONT_END(info, INFO)
KINELO_LOG_FRONT_END(warn, WARN)
KINELO_LOG_FRONT_END(error, ERROR)
#undef KINELO_LOG_FRONT_END

void script(const std::wstring& place, const char* format, ...) {
  const std::string p = toNarrow(place);
  va_list args;
  va_start(args, format);
  emit(SCRIPT, p.c_str(), format, args);
  va_end(args);
}

void script(const std::wstring& place, const wchar_t* format, ...) {
  const std::string p = toNarrow(place);
  va_list args;
  va_start(args, format);
  emitWide(SCRIPT, p.c_str(), format, args);
  va_end(args);
}

void write(const Type& type, const std::wstring& place, const std::wstring& text) {
  const std::string p = toNarrow(place);
  const std::string t = toNarrow(text);
  sink()(type, p.c_str(), t.c_str());
}

void formatLine(char (&buffer)[1024], const char* typeName, const char* place, const char* text) {
  const auto t = Platform::Process::localTime();
  // One byte more than is kept: a line cut short must not end in a broken character.
  char whole[sizeof(buffer) + 1];
  const int n = std::snprintf(whole, sizeof(whole), "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n", t.month, t.day, t.hour,
                              t.minute, t.second, typeName, place, text);
  if (n < 0) {
    buffer[0] = '\0';
    return;
  }
  // snprintf returns the length the full line would have had, so n can exceed what whole holds.
  // For n = 3000, written covers the 1024 bytes stored and at most 1023 are kept, without the
  // closing newline.
  const std::string_view written(whole, std::min<size_t>(static_cast<size_t>(n), sizeof(buffer)));
  const size_t kept = utf8PrefixLength(written, sizeof(buffer) - 1);
  std::memcpy(buffer, whole, kept);
  buffer[kept] = '\0';
}

Logger::Logger(IniFile& userSettings, const IniFile& styleSettings) : binding_(config_, userSettings) {
  const IniFile::SectionRef colors = styleSettings.getSection("Color");
  const ColorRGBA white{1.0f, 1.0f, 1.0f, 1.0f};
  const std::pair<Type*, const char*> keys[] = {{&VERBOSE, "LogVerbose"}, {&INFO, "LogInfo"}, {&PLUGIN, "LogPlugin"},
                                                {&SCRIPT, "LogScript"},   {&WARN, "LogWarn"}, {&ERROR, "LogError"}};
  for (const auto& [type, key] : keys) {
    ColorRGBA c = white;
    try {
      c = colors.findValue(key).toRGBA(white);
    } catch (const std::exception&) {
      // An unreadable colour leaves the line white.
    }
    type->color = packColorRGB(c);
  }
  // Installed last, once the members and colours are ready to receive lines. The lambda holds a
  // bare this, so the sink must be replaced before the object goes.
  setSink([this](const Type& type, const char* place, const char* text) { this->write(type, place, text); });
}

Logger::~Logger() {
  // Comes first, so an error logged while the file is being closed goes to lateSink and not back
  // into this object.
  setSink(lateSink);
  std::lock_guard lock(mutex_);
  viewLines_.clear();
  if (file_) file_->close();
  file_.reset();
}

std::wstring Logger::logFilePath() const { return file_ ? filePath_ : std::wstring(); }

void Logger::write(const Type& type, const char* place, const char* text) {
  const uint64_t self = Platform::Process::currentThreadId();
  // A line logged from inside the sink body (an error built while the file is written) is dropped,
  // so the sink never waits on the mutex it already holds.
  if (writerThread_.load(std::memory_order_relaxed) == self) return;
  std::lock_guard lock(mutex_);
  writerThread_.store(self, std::memory_order_relaxed);
  char line[1024];
  formatLine(line, type.name, place, text);
  // A threshold of 0 or below turns its target off. With the defaults (debug output 0, view 2,
  // file 4), a WARN line at level 3 reaches the view lines only.
  if (DebuggerLogLevel > 0 && type.level >= DebuggerLogLevel) Platform::Process::writeDebugOutput(line);
  try {
    if (ViewLogLevel > 0 && type.level >= ViewLogLevel) addViewLines(type, line);
    if (FileLogLevel > 0 && type.level >= FileLogLevel) {
      if (!file_) openLogFile();
      if (file_) {
        const size_t length = std::strlen(line);
        file_->write(line, static_cast<int32_t>(length));
        fileBytes_ += length;
        // Tested after the write, so a file can pass the limit by less than one line. The count
        // restarts when openLogFile runs for the next line that qualifies.
        if (fileBytes_ >= kMaxFileBytes) {
          file_->close();
          file_.reset();
        }
      }
    }
  } catch (const std::exception&) {
    // The line is lost for the targets still ahead; logging never fails its caller.
  }
  writerThread_.store(0, std::memory_order_relaxed);
}

// Splits at line breaks and skips blank pieces. The newest piece goes in front, so for "a", a
// break and "b", b ends up before a, and trimming drops the oldest from the back. The counter
// rises per piece, which shows a change even when the deque stays at its limit.
void Logger::addViewLines(const Type& type, const char* line) {
  const char* p = line;
  while (*p) {
    const char* start = p;
    while (*p && *p != '\n' && *p != '\r') ++p;
    if (p > start) {
      viewLines_.push_front(ViewLine{&type, std::string(start, p)});
      viewCounter_.fetch_add(1);
    }
    while (*p == '\n' || *p == '\r') ++p;
  }
  const size_t limit = MaxViewLine > 0 ? static_cast<size_t>(MaxViewLine) : 0;
  while (viewLines_.size() > limit) viewLines_.pop_back();
}

void Logger::openLogFile() {
  std::wstring path = FileName::makeTimeStampFileName(L"%Log%/", L"kinelo2", L"log");
  auto file = std::make_unique<File>();
  // Opened through a local pointer: if this throws, file_ stays null and the next line that
  // qualifies tries again.
  file->open(path, 2);
  file_ = std::move(file);
  filePath_ = path;
  fileBytes_ = 0;
  deleteOldLogFiles();
}

void Logger::deleteOldLogFiles() {
  // A negative number means no limit.
  if (MaxFileNum < 0) return;
  std::wstring folder = L"%Log%";
  FileName::expandVariable(folder);
  // Only this program's own time-stamped logs are candidates, never the one that is open.
  auto files = File::findFiles(folder + L"/kinelo2_*.log", folder.c_str());
  std::sort(files.begin(), files.end(),
            [](const File::FileInfo& a, const File::FileInfo& b) { return a.path > b.path; });
  // The first MaxFileNum paths in descending order stay: with 5 and eight files found, indexes 5
  // to 7 are removed, except the open log.
  for (size_t i = static_cast<size_t>(MaxFileNum); i < files.size(); ++i) {
    if (files[i].path == filePath_) continue;
    File::remove(files[i].path);
  }
}

}  // namespace System::Log

namespace System {

// Rounding comes before clamping: 0.5 gives 127.5 and then 128, while 1.2 gives 306 and is held at
// 255. The colour (1, 0.5, 0) packs to 0xFF8000.
uint32_t packColorRGB(const ColorRGBA& color) {
  auto channel = [](float v) {
    const long r = std::lround(static_cast<double>(v) * 255.0);
    return static_cast<uint32_t>(std::clamp<long>(r, 0, 255));
  };
  return (channel(color.r) << 16) | (channel(color.g) << 8) | channel(color.b);
}

}  // namespace System
