#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Thin POSIX file access. Every function returns 0 on success or the errno value of the failed call.
namespace Platform::FileIo {

enum class OpenMode {
  Read,          // existing file, read only
  WriteNew,      // created or truncated, write only
  WriteKeep,     // created when missing, not truncated, write only
  ReadWriteNew,  // created or truncated, read and write
};

[[nodiscard]] int open(const std::string& path, OpenMode mode, int& fd);
int close(int fd);
// Flushes the file's data to the disk.
[[nodiscard]] int sync(int fd);
// Reads up to count bytes; got receives how many arrived (0 at the end of the file).
[[nodiscard]] int readFull(int fd, void* buffer, size_t count, size_t& got);
[[nodiscard]] int writeFull(int fd, const void* buffer, size_t count, size_t& written);
[[nodiscard]] int seek(int fd, int64_t position);
[[nodiscard]] int fileSize(int fd, uint64_t& size);

[[nodiscard]] int rename(const std::string& from, const std::string& to);
// Renames only when nothing exists under the new name (EEXIST otherwise), atomically.
[[nodiscard]] int renameNoReplace(const std::string& from, const std::string& to);
int remove(const std::string& path);
// Creates the folder and its missing parents; an existing folder is no error.
[[nodiscard]] int makeDirectories(const std::string& path);
bool isDirectory(const std::string& path);
bool exists(const std::string& path);

struct DirEntry {
  std::string name;
  bool isDirectory = false;
  bool isFile = false;  // a regular file, through links: false for a link to nothing
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;  // seconds since 1970-01-01 UTC
  int64_t modifiedNanoseconds = 0;
};
// The entries of a folder, "." and ".." excluded, sorted by name (byte order).
[[nodiscard]] int listDirectory(const std::string& path, std::vector<DirEntry>& entries);

// Wildcard match of a file name ('*' and '?'), ignoring the case of ASCII letters.
bool matchWildcard(const std::string& pattern, const std::string& name);

// A name for a temporary file in the same folder as target, unique within the process.
std::string makeTemporaryName(const std::string& target);

}  // namespace Platform::FileIo
