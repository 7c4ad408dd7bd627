#include "platform/system/DynamicLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/system/FileIo.h"

namespace Platform::DynamicLibrary {

namespace {

constexpr char kFdFolder[] = "/proc/self/fd/";

std::string lastError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

// The paths of the files libraries were loaded from, by descriptor. The fault guard reads them in
// its signal handler, so they live in a fixed table read without a lock: a writer (under
// g_loadsMutex) makes the slot's sequence odd while it changes the slot, and a reader keeps what it
// copied only when the sequence was even and the same before and after.
struct NameSlot {
  std::atomic<unsigned> sequence{0};
  std::atomic<int> fd{-1};
  char path[1024];
};
constexpr size_t kNameSlots = 256;
NameSlot g_names[kNameSlots];

// What each handle was loaded through; a library loaded twice from files of the same bytes on
// disk is one handle with two descriptors.
std::mutex g_loadsMutex;
std::unordered_multimap<void*, int> g_loads;

void writeSlot(NameSlot& slot, int fd, const char* path) {
  slot.sequence.fetch_add(1, std::memory_order_acq_rel);
  std::atomic_thread_fence(std::memory_order_release);
  slot.fd.store(fd, std::memory_order_relaxed);
  std::strncpy(slot.path, path, sizeof(slot.path) - 1);
  slot.path[sizeof(slot.path) - 1] = '\0';
  slot.sequence.fetch_add(1, std::memory_order_release);
}

void publishName(int fd, const std::string& path) {
  for (NameSlot& slot : g_names) {
    if (slot.fd.load(std::memory_order_relaxed) != -1) continue;
    writeSlot(slot, fd, path.c_str());
    return;
  }
  // A full table: faults in that library name its descriptor, nothing worse.
}

void withdrawName(int fd) {
  for (NameSlot& slot : g_names) {
    if (slot.fd.load(std::memory_order_relaxed) == fd) writeSlot(slot, -1, "");
  }
}

bool findName(int fd, char* out, size_t size) {
  for (NameSlot& slot : g_names) {
    const unsigned before = slot.sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0 || slot.fd.load(std::memory_order_relaxed) != fd) continue;
    std::strncpy(out, slot.path, size - 1);
    out[size - 1] = '\0';
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) == before) return true;
  }
  return false;
}

// The descriptor of a name "/proc/self/fd/<n>", or -1.
int descriptorOf(const char* loaderName) {
  if (std::strncmp(loaderName, kFdFolder, sizeof(kFdFolder) - 1) != 0) return -1;
  const char* digits = loaderName + sizeof(kFdFolder) - 1;
  if (*digits == '\0') return -1;
  int fd = 0;
  for (const char* c = digits; *c; ++c) {
    if (*c < '0' || *c > '9' || fd > 100000000) return -1;
    fd = fd * 10 + (*c - '0');
  }
  return fd;
}

std::string loaderNameOf(int fd) { return kFdFolder + std::to_string(fd); }

}  // namespace

LibraryFile::~LibraryFile() {
  if (fd_ >= 0) FileIo::close(fd_);
}

LibraryFile::LibraryFile(LibraryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

LibraryFile& LibraryFile::operator=(LibraryFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) FileIo::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

int LibraryFile::open(const std::string& path) {
  if (fd_ >= 0) FileIo::close(std::exchange(fd_, -1));
  path_ = path;
  return FileIo::open(path, FileIo::OpenMode::Read, fd_);
}

void* open(const std::string& path, std::string& errorText, bool resident) {
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (resident ? RTLD_NODELETE : 0));
  if (!library) errorText = lastError();
  return library;
}

void* open(LibraryFile file, std::string& errorText, bool resident) {
  if (!file.isOpen()) {
    errorText = file.path() + ": not open";
    return nullptr;
  }
  std::lock_guard lock(g_loadsMutex);
  // Published first: the library's constructors run inside dlopen and may fault.
  publishName(file.fd(), file.path());
  void* library = open(loaderNameOf(file.fd()), errorText, resident);
  if (!library) {
    withdrawName(file.fd());
    return nullptr;
  }
  g_loads.emplace(library, std::exchange(file.fd_, -1));
  return library;
}

void* symbol(void* library, const char* name, std::string& errorText) {
  dlerror();
  void* address = dlsym(library, name);
  if (!address) errorText = lastError();
  return address;
}

void fileNameOf(const char* loaderName, char* out, size_t size) {
  if (size == 0) return;
  const int fd = descriptorOf(loaderName);
  if (fd >= 0 && findName(fd, out, size)) return;
  std::strncpy(out, loaderName, size - 1);
  out[size - 1] = '\0';
}

std::string moduleFileName(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
  char path[1024];
  fileNameOf(info.dli_fname, path, sizeof(path));
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool close(void* library, std::string& errorText) {
  std::lock_guard lock(g_loadsMutex);
  dlerror();
  if (dlclose(library) != 0) {
    errorText = lastError();
    return false;
  }
  const auto load = g_loads.find(library);
  if (load == g_loads.end()) return true;
  const int fd = load->second;
  g_loads.erase(load);
  // While any holder keeps the library loaded, the loader matches later loads by the name
  // "/proc/self/fd/<n>": the descriptor stays open, so that no other file comes to have that name.
  if (void* still = dlopen(loaderNameOf(fd).c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(still);
    return true;
  }
  withdrawName(fd);
  FileIo::close(fd);
  return true;
}

}  // namespace Platform::DynamicLibrary
