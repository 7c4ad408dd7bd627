/*
 * Turns POSIX calls on descriptors and paths into functions that return the errno value, so
 * callers need not read the global themselves; the yes-or-no queries return a bool instead. open
 * hands out a raw descriptor that the caller owns and must give back through close. Between the
 * two, the full-transfer loops hide short transfers and interrupted calls. The one piece of state
 * kept between calls is the atomic counter behind temporary names.
 */
#include "platform/system/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace Platform::FileIo {

int open(const std::string& path, OpenMode mode, int& fd) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::WriteNew: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::WriteKeep: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::ReadWriteNew: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  do {
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // Linux lets a directory be opened read-only and fails only at the first read, so it is turned
  // away here. The write modes need no such check: the kernel itself refuses them with EISDIR.
  if (mode == OpenMode::Read) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      // Keeps fd at -1 for every error return, as after a failed open.
      fd = -1;
      return EISDIR;
    }
  }
  return 0;
}

int close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// fdatasync also writes the metadata needed to read the data back, such as a new size, but may
// leave out timestamps.
int sync(int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; }

int readFull(int fd, void* buffer, size_t count, size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t r = ::read(fd, p + got, count - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // End of file is a success with got below count: a 10-byte file read with count 16 gives 10,
    // then 0, and returns 0 with got at 10.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return 0;
}

int writeFull(int fd, const void* buffer, size_t count, size_t& written) {
  written = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (written < count) {
    const ssize_t r = ::write(fd, p + written, count - written);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Stops instead of spinning when nothing is accepted. The result is then 0 with written below
    // count, so callers have to compare the two.
    if (r == 0) break;
    written += static_cast<size_t>(r);
  }
  return 0;
}

int seek(int fd, int64_t position) { return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0; }

int fileSize(int fd, uint64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  size = static_cast<uint64_t>(st.st_size);
  return 0;
}

int rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two values mean that the flag or the call is unsupported; any other, EEXIST
  // included, is the real answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails as well when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

int remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

// Walks the path one prefix at a time: "/a/b" tries "" (skipped), "/a" and "/a/b". Doubled or
// trailing slashes only test a folder that already exists by then.
int makeDirectories(const std::string& path) {
  if (path.empty()) return ENOENT;
  std::string current;
  current.reserve(path.size());
  size_t i = 0;
  while (i <= path.size()) {
    const size_t next = path.find('/', i);
    const size_t end = next == std::string::npos ? path.size() : next;
    current.assign(path, 0, end);
    if (!current.empty() && !isDirectory(current)) {
      // EEXIST is tolerated because another process may create the folder after the check above;
      // the test that follows tells such a folder from a plain file of that name.
      if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return errno;
      if (!isDirectory(current)) return ENOTDIR;
    }
    if (next == std::string::npos) break;
    i = next + 1;
  }
  return 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

int listDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  entries.clear();
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (!dir) return errno;
  const int dfd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = name;
    struct stat st;
    // Looking names up relative to the open folder avoids joining paths. Flags of 0 follow links,
    // so a link to a folder counts as a folder.
    if (::fstatat(dfd, e->d_name, &st, 0) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      entry.isFile = S_ISREG(st.st_mode);
      entry.size = static_cast<uint64_t>(st.st_size);
      entry.modifiedSeconds = st.st_mtim.tv_sec;
      entry.modifiedNanoseconds = st.st_mtim.tv_nsec;
    } else {
      // A link to nothing, or an entry removed meanwhile, is still listed, with size and times
      // left at 0.
      entry.isDirectory = e->d_type == DT_DIR;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return 0;
}

// FNM_PERIOD makes a leading dot match only a literal dot: "*" skips ".hidden", while "*.txt"
// accepts "A.TXT".
bool matchWildcard(const std::string& pattern, const std::string& name) {
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

std::string makeTemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  char suffix[64];
  // The process id separates processes and the counter separates calls: "a.zip" in process 812
  // first becomes "a.zip.tmp-812-0".
  std::snprintf(suffix, sizeof(suffix), ".tmp-%d-%u", static_cast<int>(::getpid()), counter.fetch_add(1));
  return target + suffix;
}

}  // namespace Platform::FileIo
