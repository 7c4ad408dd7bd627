#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Read access to zip archives (libzip). Results: 0 on success, a positive errno for a failed
// system call, or kZipFailure when the archive itself is unusable (not a zip, damaged, encrypted).
// One Archive is used by one thread at a time.
namespace Platform::ZipArchive {

constexpr int kZipFailure = -1;

struct Entry {
  std::string name;  // the stored name bytes, unconverted (UTF-8 or a legacy code page)
  uint64_t size = 0;
  // The Unix file mode (type and permission bits) of the external attributes when the archive was
  // made on a Unix system, else 0.
  uint32_t unixMode = 0;
};

class Archive {
 public:
  Archive();
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Opens the archive read-only and reads its directory. errorText receives libzip's reason when
  // the result is kZipFailure.
  [[nodiscard]] int open(const std::string& path, std::string& errorText);
  const std::vector<Entry>& entries() const { return entries_; }

  // Up to limit bytes of the entry's data.
  [[nodiscard]] int read(size_t index, uint64_t limit, std::string& bytes) const;
  // Writes the entry's data to target through a temporary file beside it that replaces the target
  // only once complete; on failure nothing is left behind.
  [[nodiscard]] int extract(size_t index, const std::string& target) const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::vector<Entry> entries_;
};

}  // namespace Platform::ZipArchive
