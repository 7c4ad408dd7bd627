#include "plugin/PluginGuard.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "platform/system/FaultGuard.h"

namespace Plugin {

namespace {

// The code the desktop system gives a C++ exception raised as a structured exception.
constexpr uint32_t kSoftwareExceptionCode = 0xE06D7363u;

struct DeferredSlot {
  int depth = 0;  // guarded calls of this thread in progress
  std::exception_ptr error;
};
thread_local DeferredSlot t_slot;
std::atomic<uint64_t> g_pluginErrors{0};

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void trampoline(void* context) {
  auto* frame = static_cast<GuardDetail::Frame*>(context);
  frame->invoke(*frame);
}

}  // namespace

uint64_t pluginErrorCount() { return g_pluginErrors.load(std::memory_order_acquire); }

void countPluginError() { g_pluginErrors.fetch_add(1, std::memory_order_acq_rel); }

void deferHostError(std::exception_ptr error) {
  DeferredSlot& slot = t_slot;
  if (slot.depth == 0) {
    System::Log::error("Plugin::deferHostError", "host error outside a plugin call: %s", describe(error).c_str());
    return;
  }
  if (!slot.error) slot.error = std::move(error);
}

namespace GuardDetail {

void run(Frame& frame, const char* callText, const char* place, const std::wstring* pluginText) {
  DeferredSlot& slot = t_slot;
  // A nested guard (a host function calling plug-in code again) keeps the outer call's error apart.
  std::exception_ptr outer = std::exchange(slot.error, nullptr);
  ++slot.depth;
  System::StructuredExceptionInfo info;
  const bool returned = Platform::FaultGuard::run(trampoline, &frame, info);
  --slot.depth;
  std::exception_ptr deferred = std::exchange(slot.error, std::move(outer));

  if (returned && !frame.escaped && !deferred) return;
  countPluginError();
  if (returned) {
    // An exception thrown in plug-in code or by a host function it called: no faulting address.
    info.address = nullptr;
    info.code = kSoftwareExceptionCode;
    std::snprintf(info.module, sizeof(info.module), "%s", "unknown");
  }
  if (pluginText) throw System::makePluginStructuredException(callText, place, info, *pluginText);
  throw System::makeStructuredException(callText, place, info);
}

}  // namespace GuardDetail

}  // namespace Plugin
