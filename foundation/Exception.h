#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/system/FaultGuard.h"

// The program's error builders. Every failure is a std::runtime_error whose what() is a finished,
// user-readable report of at most 1023 characters; each builder also writes one ERROR log line with
// the place "Exception" (unless the thread's ErrorLineFilter refuses it). Builders return the error;
// the caller throws it.
namespace System {

using Error = std::runtime_error;
using HRESULT = int32_t;

// What the fault guard records of a processor fault.
using StructuredExceptionInfo = Platform::FaultGuard::FaultInfo;

// A positive system error code v becomes 0x80070000 | (v & 0xFFFF); 0 and below stay.
HRESULT hresultFromWin32(int32_t code);
// The system's text for a code, trailing blanks and line breaks removed; "unknown error" if none.
std::string getSystemErrorText(HRESULT hr);

Error makeFailedCallException(const char* call, const char* place, HRESULT hr);
// The same with the failed call's own reason in place of the system's text for the code (the
// dynamic loader's messages).
Error makeFailedCallException(const char* call, const char* place, HRESULT hr, const std::string& reason);
// Uses the calling thread's errno as the last error.
Error makeLastErrorException(const char* call, const char* place);
Error makeWin32ErrorException(const char* place, int32_t code);
Error makeException(const char* place, const char* message, const char* detail = nullptr);

// Decides whether the builders write their line, on the thread whose ErrorLineScope holds it: a
// script run keeps an error that its code raises on every frame to one line a minute. The error is
// built and returned either way.
class ErrorLineFilter {
 public:
  virtual bool admit(const std::string& line) = 0;

 protected:
  ~ErrorLineFilter() = default;
};

// The builders on this thread ask filter while the scope lives; the filter before it (none: every
// line is written) comes back when it ends.
class ErrorLineScope {
 public:
  explicit ErrorLineScope(ErrorLineFilter& filter);
  ~ErrorLineScope();
  ErrorLineScope(const ErrorLineScope&) = delete;
  ErrorLineScope& operator=(const ErrorLineScope&) = delete;

 private:
  ErrorLineFilter* saved_;
};

// A failure whose report the log already holds from an earlier time it happened: the builder
// writes no line, and a caller that logs what it catches leaves it out.
class RepeatedError : public Error {
 public:
  using Error::Error;
};
// The error makeException would give, without its log line.
RepeatedError makeRepeatedException(const char* place, const char* message);
Error makeFormatException(const char* place, const char* message, const wchar_t* format, ...);
Error makeStructuredException(const char* call, const char* place, const StructuredExceptionInfo& info);
Error makePluginStructuredException(const char* call, const char* place, const StructuredExceptionInfo& info,
                                    const std::wstring& pluginPath);

// Runs call() inside the fault guard. A processor fault inside it becomes the structured-exception
// error with the call text and place (and the plug-in path when one is given), thrown here.
template <typename Call>
void guardStructured(const char* callText, const char* place, Call&& call, const std::wstring* pluginPath = nullptr) {
  StructuredExceptionInfo info;
  auto trampoline = [](void* context) { (*static_cast<Call*>(context))(); };
  if (!Platform::FaultGuard::run(trampoline, &call, info)) {
    if (pluginPath) throw makePluginStructuredException(callText, place, info, *pluginPath);
    throw makeStructuredException(callText, place, info);
  }
}

}  // namespace System
