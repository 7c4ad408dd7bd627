#pragma once

#include <cstdint>

// Catches processor faults (bad memory access, illegal instruction, arithmetic fault) raised inside a
// guarded call on the calling thread, so that faults in outside code (plug-ins, script modules, codecs)
// become ordinary errors. The handlers run on an alternate signal stack of the faulting thread.
namespace Platform::FaultGuard {

struct FaultInfo {
  void* address = nullptr;  // the faulting instruction
  uint32_t code = 0;      // 0xC0000005 access violation, 0xC0000006 in-page error, 0xC000001D illegal instruction, ...
  char module[256] = {};  // base file name of the module holding the address, or "unknown"
};

// Runs call(context). Returns true when it returned normally, false when it faulted; info then
// describes the fault. Guards nest.
[[nodiscard]] bool run(void (*call)(void*), void* context, FaultInfo& info);

// Fills info from a code address the way the fault handler does (module lookup included).
void describeAddress(void* address, uint32_t code, FaultInfo& info);

}  // namespace Platform::FaultGuard
