#include "platform/system/SystemInfo.h"

#include <sys/sysinfo.h>

#include <cerrno>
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
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t performanceFrequency() { return 1000000000; }

int installedMemoryKilobytes(uint64_t& kilobytes) {
  kilobytes = 0;
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return errno ? errno : EIO;
  kilobytes = static_cast<uint64_t>(info.totalram) * info.mem_unit / 1024;
  return 0;
}

std::string brandFromRegisters(const char (&bytes)[48]) {
  size_t n = 0;
  while (n < sizeof(bytes) && bytes[n] != '\0') ++n;
  return std::string(bytes, n);
}

namespace {

bool brandFromCpuid(std::string& brand) {
#if defined(__x86_64__) || defined(__i386__)
  if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000004u) return false;
  char bytes[48];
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
