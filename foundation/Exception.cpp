/*
 * Turns a failure into a ready error object and, on the way, a line in the error log. The builders
 * format two texts, a compact one for the log and one in paragraphs for what(), and pass both to
 * build, which logs the first and wraps the second. System codes go through hresultFromWin32 and
 * getSystemErrorText to find a readable sentence. The only shared state is a per-thread filter
 * pointer, which ErrorLineScope swaps and logError consults. makeRepeatedException goes around the
 * log.
 */
#include "foundation/Exception.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Text.h"

namespace System {

namespace {

constexpr size_t kTextLimit = 1024;

// Vulkan results arrive as negative codes; name the ones the program can meet.
const char* vulkanText(HRESULT hr) {
  // These small negative values cannot collide with converted system codes, which begin at
  // 0x80070000.
  switch (hr) {
    case -1: return "A host memory allocation has failed.";
    case -2: return "A device memory allocation has failed.";
    case -3: return "Initialization of an object could not be completed.";
    case -4: return "The logical or physical device has been lost.";
    case -5: return "Mapping of a memory object has failed.";
    case -6: return "A requested layer is not present or could not be loaded.";
    case -7: return "A requested extension is not supported.";
    case -8: return "A requested feature is not supported.";
    case -9: return "The requested version of Vulkan is not supported by the driver.";
    case -10: return "Too many objects of the type have already been created.";
    case -11: return "A requested format is not supported on this device.";
    // Null tells getSystemErrorText to go on to its next way of reading the code.
    default: return nullptr;
  }
}

// The formatted text up to kTextLimit - 1 bytes, cut before a character it would break; the buffer
// holds one byte more than is kept.
std::string cut(const char* buffer, int n) {
  // n is what vsnprintf returned: negative on a formatting failure, otherwise the full length the
  // text would have had. A text of 2000 bytes gives n = 2000 although only 1024 were stored, hence
  // the min below.
  if (n < 0) return {};
  const std::string_view written(buffer, std::min<size_t>(static_cast<size_t>(n), kTextLimit));
  return std::string(buffer, utf8PrefixLength(written, kTextLimit - 1));
}

// Declared separately to carry the attribute, which lets the compiler check the arguments of each
// call against its format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buffer[kTextLimit + 1];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
  va_end(args);
  return cut(buffer, n);
}

// Not owned; null means that every line is written. Being thread-local, a filter on one thread
// leaves the log lines of the others alone.
thread_local ErrorLineFilter* lineFilter = nullptr;

void logError(const std::string& text) {
  if (lineFilter && !lineFilter->admit(text)) return;
  // The text goes in as an argument, not as the format, because messages and paths may contain
  // percent signs.
  Log::error("Exception", "%s", text.c_str());
}

Error build(const std::string& logText, const std::string& errorText) {
  logError(logText);
  return Error(errorText);
}

// A null detail drops the whole [Note] paragraph; an empty one keeps it.
std::string messageText(const char* place, const char* message, const char* detail) {
  if (detail) return format("%s\n\n[Note]\n%s\n\n[Place]\n%s()", message, detail, place);
  return format("%s\n\n[Place]\n%s()", message, place);
}

Error buildMessage(const char* place, const char* message, const char* detail) {
  if (detail) return build(format("%s in %s() [%s]", message, place, detail), messageText(place, message, detail));
  return build(format("%s in %s()", message, place), messageText(place, message, detail));
}

}  // namespace

// saved_ is initialized before the body replaces the pointer, so scopes nest. They must end in
// reverse order on the thread that opened them, and the filter must outlive its scope.
ErrorLineScope::ErrorLineScope(ErrorLineFilter& filter) : saved_(lineFilter) { lineFilter = &filter; }

ErrorLineScope::~ErrorLineScope() { lineFilter = saved_; }

HRESULT hresultFromWin32(int32_t code) {
  if (code <= 0) return code;
  // Code 2 becomes 0x80070002. Only the low 16 bits survive, so 65538 gives the same value.
  return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(code) & 0xFFFFu));
}

std::string getSystemErrorText(HRESULT hr) {
  std::string text;
  if (hr == 0) {
    text = "The operation completed successfully.";
  } else if (const char* vk = vulkanText(hr)) {
    // Vulkan codes are tried first; -4, for example, is 0xFFFFFFFC and would not match the 0x8007
    // prefix tested next.
    text = vk;
  } else if ((static_cast<uint32_t>(hr) & 0xFFFF0000u) == 0x80070000u) {
    const int err = static_cast<int>(static_cast<uint32_t>(hr) & 0xFFFFu);
    // These codes have fixed sentences and never reach strerror_r. File raises 29 and 30 for short
    // writes and reads, AlignedBuffer 14 for a failed allocation.
    switch (err) {
      case 14: text = "Not enough memory resources are available to complete this operation."; break;
      case 29: text = "The system cannot write to the specified device."; break;
      case 30: text = "The system cannot read from the specified device."; break;
      case 1814: text = "The specified resource name cannot be found in the image file."; break;
      default: {
        char buffer[256];
        // This is the GNU form, which returns the text and may leave buffer unused, so only s is
        // read. Its "Unknown error" answers are dropped so that the common fallback applies.
        const char* s = strerror_r(err, buffer, sizeof(buffer));
        if (s && std::strncmp(s, "Unknown error", 13) != 0) text = s;
      }
    }
  }
  while (!text.empty() && (text.back() == '\0' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? std::string("unknown error") : text;
}

Error makeFailedCallException(const char* call, const char* place, HRESULT hr) {
  return makeFailedCallException(call, place, hr, getSystemErrorText(hr));
}

Error makeFailedCallException(const char* call, const char* place, HRESULT hr, const std::string& sys) {
  // Unsigned so that %08X prints the bit pattern: errno 2 shows as 0x80070002.
  const auto code = static_cast<uint32_t>(hr);
  return build(format("%s() failed in %s() [%s] (HRESULT: 0x%08X)", call, place, sys.c_str(), code),
               format("%s() failed.\n\n[Note]\nHRESULT: 0x%08X\n%s\n\n[Place]\n%s()", call, code, sys.c_str(), place));
}

Error makeLastErrorException(const char* call, const char* place) {
  // errno must still be that of the failed call. Callers holding an error code, as in File, assign
  // it to errno directly before this.
  return makeFailedCallException(call, place, hresultFromWin32(errno));
}

Error makeWin32ErrorException(const char* place, int32_t code) {
  const std::string sys = getSystemErrorText(hresultFromWin32(code));
  return build(format("%s in %s()", sys.c_str(), place), format("%s\n\n[Place]\n%s()", sys.c_str(), place));
}

Error makeException(const char* place, const char* message, const char* detail) {
  return buildMessage(place, message, detail);
}

RepeatedError makeRepeatedException(const char* place, const char* message) {
  // Skips build, and with it logError, so that the thread's filter is not asked either.
  return RepeatedError(messageText(place, message, nullptr));
}

Error makeFormatException(const char* place, const char* message, const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::wstring detail = formatStringV(fmt, args);
  va_end(args);
  // Kept in a named variable because buildMessage receives only a pointer into it.
  const std::string narrow = toNarrow(detail);
  return buildMessage(place, message, narrow.c_str());
}

Error makeStructuredException(const char* call, const char* place, const StructuredExceptionInfo& info) {
  const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.address));
  return build(format("%s() structured exception in %s() [Code: 0x%08X Address: 0x%016llX Module: %s]", call, place,
                      info.code, address, info.module),
               format("%s() structured exception\n\n[Note]\nCode: 0x%08X\nAddress 0x%016llX\nModule: "
                      "%s\n\n[Place]\n%s()",
                      call, info.code, address, info.module, place));
}

Error makePluginStructuredException(const char* call, const char* place, const StructuredExceptionInfo& info,
                                    const std::wstring& pluginPath) {
  const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.address));
  const std::string plugin = toNarrow(pluginPath);
  // The plug-in path closes both texts, so an overlong report loses the end of that path before
  // anything else.
  return build(
      format("%s() structured exception in %s() [Code: 0x%08X Address: 0x%016llX Module: %s Plugin: %s]", call, place,
             info.code, address, info.module, plugin.c_str()),
      format("%s() structured exception\n\n[Note]\nCode: 0x%08X\nAddress 0x%016llX\nModule: %s\n\n[Place]\n%s()"
             "\n\n[Plugin]\n%s",
             call, info.code, address, info.module, place, plugin.c_str()));
}

}  // namespace System
