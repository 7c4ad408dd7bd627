#pragma once

#include <cstdint>
#include <string>

// Facts about the machine: a monotonic high-resolution counter, the installed memory and the
// processor's name.
namespace Platform::SystemInfo {

// Ticks of a monotonic clock that never jumps; performanceFrequency() ticks make one second.
int64_t performanceCounter();
int64_t performanceFrequency();

// The machine's memory in kilobytes. Returns 0 on success or the errno of the failed query.
[[nodiscard]] int installedMemoryKilobytes(uint64_t& kilobytes);

// The kilobytes of a "Key:   N kB" line of a /proc file (VmRSS of /proc/self/status, MemAvailable
// of /proc/meminfo). Returns 0 on success or the errno of the failed read (ENOENT: no such line).
[[nodiscard]] int procKilobytes(const char* path, const char* key, uint64_t& kilobytes);
// The program's resident memory and the memory still available to programs, in bytes.
[[nodiscard]] int residentMemoryBytes(uint64_t& bytes);
[[nodiscard]] int availableMemoryBytes(uint64_t& bytes);

// The processor's brand string: the 48 bytes of the extended identification leaves, cut at the
// first NUL; where the processor has none, the "model name" line of /proc/cpuinfo. Empty when
// neither is available.
std::string processorBrand();

// The 48-byte brand string form: the bytes up to the first NUL, never more than 48.
std::string brandFromRegisters(const char (&bytes)[48]);

}  // namespace Platform::SystemInfo
