#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

// Every call into plug-in or script-module code goes through callPluginGuarded. Whatever leaves the
// call - a processor fault, a C++ exception thrown by a plug-in written in C++, or an error of the
// program stored by a host function the plug-in was calling - becomes the program's
// structured-exception error, naming the call, the calling method and the plug-in, thrown once the
// plug-in's frames are gone.
//
// Host functions handed to plug-ins never throw into plug-in code: they catch at their own boundary,
// store the error with deferHostError and return null, 0 or false; the guard raises it when the
// plug-in returns. Between the guard and the plug-in's frame no lock or other object with a
// destructor lives, since a fault leaves those frames without unwinding them.
// The deferred error is per thread; guards nest.
namespace Plugin {

// Call text and place of one call site, for the single-purpose guards of table exports.
struct GuardedCallSite {
  const char* callText;
  const char* place;
};

// Keeps the first error a host function raised during the current guarded call of this thread.
// Outside a guarded call the error is dropped with an ERROR line.
void deferHostError(std::exception_ptr error);

// How many plug-in calls have failed in this process: guarded calls that faulted or threw, and
// answers the program could not use (countPluginError). What rendered while the count moved lacks
// what a plug-in was to draw; an output compares it around each frame's render.
uint64_t pluginErrorCount();
void countPluginError();

// Runs a host function body for plug-in code: returns its result, or fallback after storing its
// error with deferHostError.
template <typename R, typename Body>
R hostCall(R fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    deferHostError(std::current_exception());
    return fallback;
  }
}
template <typename Body>
void hostCall(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    deferHostError(std::current_exception());
  }
}

namespace GuardDetail {
struct Frame {
  void (*invoke)(Frame&);  // runs the call, storing its result
  bool escaped = false;    // a C++ exception left the call
};
// Runs frame.invoke inside the fault guard and throws the structured-exception error for whatever
// left it. pluginText may be null (the error then has no plug-in part).
void run(Frame& frame, const char* callText, const char* place, const std::wstring* pluginText);

template <typename Call, typename R>
struct CallFrame : Frame {
  Call* call;
  R result{};
  static void runCall(Frame& base) {
    auto& self = static_cast<CallFrame&>(base);
    try {
      self.result = (*self.call)();
    } catch (...) {
      self.escaped = true;
    }
  }
};
template <typename Call>
struct CallFrame<Call, void> : Frame {
  Call* call;
  static void runCall(Frame& base) {
    auto& self = static_cast<CallFrame&>(base);
    try {
      (*self.call)();
    } catch (...) {
      self.escaped = true;
    }
  }
};

template <typename Call>
auto guarded(Call& call, const char* callText, const char* place, const std::wstring* pluginText) {
  using R = std::invoke_result_t<Call&>;
  CallFrame<Call, R> frame;
  frame.invoke = &CallFrame<Call, R>::runCall;
  frame.call = &call;
  run(frame, callText, place, pluginText);
  if constexpr (!std::is_void_v<R>) return frame.result;
}
}  // namespace GuardDetail

// call() holds the plug-in function pointer with its bound arguments and returns its result.
template <typename Call>
auto callPluginGuarded(Call&& call, const char* callText, const char* place, const std::wstring& pluginText) {
  return GuardDetail::guarded(call, callText, place, &pluginText);
}
// Without a plug-in text (calls made on behalf of no particular plug-in, such as unloading).
template <typename Call>
auto callPluginGuarded(Call&& call, const char* callText, const char* place) {
  return GuardDetail::guarded(call, callText, place, nullptr);
}
// The single-purpose form: the call text and place are fixed for the call site.
template <typename Call>
auto callPluginGuarded(const GuardedCallSite& site, Call&& call, const std::wstring& pluginText) {
  return GuardDetail::guarded(call, site.callText, site.place, &pluginText);
}

}  // namespace Plugin
