/*
 * Reads clock, memory and processor facts from system calls, /proc and the cpuid instruction. The
 * two byte-valued memory queries share one parser for "key: number" lines and scale its result.
 * The processor name comes from cpuid where the extended leaves exist, and otherwise from text in
 * /proc.
 */
#include "platform/system/SystemInfo.h"

#include <sys/sysinfo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Platform::SystemInfo {

int64_t performanceCounter() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Ticks are nanoseconds: 2 s and 5 ns make 2000000005.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t performanceFrequency() { return 1000000000; }

int installedMemoryKilobytes(uint64_t& kilobytes) {
  kilobytes = 0;
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return errno ? errno : EIO;
  // totalram counts units of mem_unit bytes; widening it first keeps the product from overflowing
  // where long has 32 bits.
  kilobytes = static_cast<uint64_t>(info.totalram) * info.mem_unit / 1024;
  return 0;
}

int procKilobytes(const char* path, const char* key, uint64_t& kilobytes) {
  kilobytes = 0;
  std::FILE* file = std::fopen(path, "re");
  if (!file) return errno ? errno : EIO;
  const size_t keyLength = std::strlen(key);
  char line[256];
  int result = ENOENT;
  while (std::fgets(line, sizeof line, file)) {
    // The colon test rejects longer names that merely begin with the key. Indexing there is in
    // range, since equal prefixes mean the line has at least that many characters.
    if (std::strncmp(line, key, keyLength) != 0 || line[keyLength] != ':') continue;
    unsigned long long value = 0;
    // The scan skips the padding and stops before the unit, so "VmRSS:   2048 kB" yields 2048.
    if (std::sscanf(line + keyLength + 1, "%llu", &value) == 1) {
      kilobytes = value;
      result = 0;
    } else {
      result = EINVAL;
    }
    break;
  }
  std::fclose(file);
  return result;
}

int residentMemoryBytes(uint64_t& bytes) {
  const int result = procKilobytes("/proc/self/status", "VmRSS", bytes);
  // The parser sets its output to 0 before anything can fail, so scaling after a failure still
  // leaves 0.
  bytes *= 1024;
  return result;
}

int availableMemoryBytes(uint64_t& bytes) {
  const int result = procKilobytes("/proc/meminfo", "MemAvailable", bytes);
  bytes *= 1024;
  return result;
}

std::string brandFromRegisters(const char (&bytes)[48]) {
  size_t n = 0;
  while (n < sizeof(bytes) && bytes[n] != '\0') ++n;
  // A name that fills all 48 bytes has no NUL, hence the explicit length.
  return std::string(bytes, n);
}

namespace {

bool brandFromCpuid(std::string& brand) {
#if defined(__x86_64__) || defined(__i386__)
  // GCC declares the result unsigned, clang int.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000004u) return false;
  char bytes[48];
  // Each leaf returns 16 characters in four registers, in the order eax, ebx, ecx, edx; leaf 1
  // fills bytes 16 to 31.
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned regs[4] = {};
    __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(bytes + leaf * 16, regs, 16);
  }
  brand = brandFromRegisters(bytes);
  return true;
#else
  (void)brand;
  return false;
#endif
}

std::string brandFromCpuinfo() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    // The first match is enough, as the file repeats the line for each logical processor.
    return line.substr(start);
  }
  return {};
}

}  // namespace

std::string processorBrand() {
  std::string brand;
  if (brandFromCpuid(brand)) return brand;
  return brandFromCpuinfo();
}

}  // namespace Platform::SystemInfo
