/*
 * Wraps a file descriptor for exact reads and buffered writes, with static helpers that copy,
 * rename and list files. The mode given to open decides where the bytes go and what close or
 * discard does with the file. Writes in modes 1 and 3 collect in a buffer that must be flushed
 * before the position or size is used. A mode 1 file reaches its target only through a successful
 * close; discard is the way out for everything unfinished. The instance methods report failures by
 * throwing, while most helpers return a code, false or an empty list.
 */
#include "foundation/File.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "platform/system/Encoding.h"
#include "platform/system/FileIo.h"
#include "platform/system/Process.h"

namespace System {

namespace {

using Platform::FileIo::OpenMode;

// Serves both as the capacity of a File's write buffer and as the block size of copy.
constexpr size_t kWriteBuffer = 64 * 1024;

uint64_t toFileTime(int64_t seconds, int64_t nanoseconds) {
  // Seconds between 1601-01-01 and 1970-01-01.
  constexpr int64_t kEpochDelta = 11644473600LL;
  // The result counts 100-ns steps: 1970-01-01 itself gives 116444736000000000, and 250 ns add 2.
  return static_cast<uint64_t>((seconds + kEpochDelta) * 10000000LL + nanoseconds / 100);
}

std::string folderOf(const std::string& pattern) {
  const size_t slash = pattern.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : pattern.substr(0, slash == 0 ? 1 : slash);
}

std::string namePatternOf(const std::string& pattern) {
  const size_t slash = pattern.find_last_of('/');
  return slash == std::string::npos ? pattern : pattern.substr(slash + 1);
}

std::string extensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  // The part after the last dot, without the dot: "a.tar.gz" gives "gz". Both "name" and "name."
  // give an empty string.
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Paths read from files of the desktop program of old may use '\' as the separator.
std::string toNative(const std::wstring& path) {
  std::string s = toNarrow(path);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

}  // namespace

File::~File() {
  if (fd_ >= 0) discard();
}

// Abandons the file: buffered bytes are dropped and results of the calls are ignored, because this
// also runs in the destructor and while close is already passing on an error. Removing the
// temporary of mode 1 leaves the target as it was.
void File::discard() {
  Platform::FileIo::close(fd_);
  fd_ = -1;
  if (mode_ == 1 && !temporary_.empty()) Platform::FileIo::remove(temporary_);
  if (mode_ == 4 && !target_.empty()) Platform::FileIo::remove(target_);
  temporary_.clear();
  target_.clear();
  buffered_ = 0;
}

void File::open(const std::wstring& path, int mode) {
  // Reopening without close drops the unfinished file, including all data of a mode 1 write. This
  // happens even if the new open then fails.
  if (fd_ >= 0) discard();
  const std::string native = toNative(path);
  OpenMode openMode = OpenMode::Read;
  std::string openPath = native;
  switch (mode) {
    case 0: openMode = OpenMode::Read; break;
    case 1:
      openMode = OpenMode::WriteNew;
      // The temporary is named after the target so that close can rename it into place.
      openPath = Platform::FileIo::makeTemporaryName(native);
      break;
    case 2: openMode = OpenMode::WriteNew; break;
    case 3: openMode = OpenMode::WriteKeep; break;
    case 4: openMode = OpenMode::ReadWriteNew; break;
    default: throw makeException("System::File::open", "invalid file open mode.");
  }
  int fd = -1;
  const int error = Platform::FileIo::open(openPath, openMode, fd);
  if (error != 0) {
    // FileIo returns its error instead of leaving it in errno, where the builder looks. The first
    // error is built just for its log line with the system's reason; the one thrown names the
    // path.
    errno = error;
    (void)makeLastErrorException("CreateFileW", "System::File::open");
    throw makeFormatException("System::File::open", "failed to open file.", L"%ls", path.c_str());
  }
  fd_ = fd;
  // The members are set only now that the open has succeeded, so a failed open leaves the object
  // closed with no file to remove.
  mode_ = mode;
  buffered_ = 0;
  if (mode == 1) {
    target_ = native;
    temporary_ = openPath;
  } else if (mode == 4) {
    target_ = native;
  }
  // The buffer is kept for later opens, so a non-null buffer_ does not prove that the current mode
  // is buffered.
  if ((mode == 1 || mode == 3) && !buffer_) buffer_ = std::make_unique<char[]>(kWriteBuffer);
}

void File::flushBuffer() {
  if (buffered_ == 0) return;
  size_t written = 0;
  const int error = Platform::FileIo::writeFull(fd_, buffer_.get(), buffered_, written);
  const size_t wanted = buffered_;
  // Emptied before the result is checked: after a failure, part of the block may already be in the
  // file, and a later flush must not write it again.
  buffered_ = 0;
  if (error != 0) {
    errno = error;
    throw makeLastErrorException("WriteFile", "System::File::write");
  }
  // A short write without an error code is reported as code 29, the fixed text for a device that
  // cannot be written.
  if (written != wanted) throw makeWin32ErrorException("System::File::write", 29);
}

void File::close() {
  // Does nothing for a closed file or for memory mode, which has no descriptor.
  if (fd_ < 0) return;
  try {
    flushBuffer();
    if (mode_ == 1) {
      // The data must be on disk before the rename, or a crash could leave the target's name on
      // incomplete contents.
      if (const int error = Platform::FileIo::sync(fd_); error != 0) {
        errno = error;
        throw makeLastErrorException("FlushFileBuffers", "System::File::close");
      }
    }
  } catch (...) {
    discard();
    throw;
  }
  const int closeError = Platform::FileIo::close(fd_);
  // Cleared before anything below can throw, so that the destructor does not close the same
  // descriptor number again.
  fd_ = -1;
  buffered_ = 0;
  if (mode_ == 1) {
    const std::string temporary = std::move(temporary_);
    const std::string target = std::move(target_);
    // A moved-from string has no guaranteed value, so both are cleared explicitly.
    temporary_.clear();
    target_.clear();
    if (closeError != 0) {
      Platform::FileIo::remove(temporary);
      // Set after the removal, which could itself change errno.
      errno = closeError;
      throw makeLastErrorException("CloseHandle", "System::File::close");
    }
    if (const int error = Platform::FileIo::rename(temporary, target); error != 0) {
      Platform::FileIo::remove(temporary);
      errno = error;
      throw makeLastErrorException("MoveFileExW", "System::File::close");
    }
  } else if (mode_ == 4) {
    // Mode 4 files are scratch space, so closing one also deletes it.
    Platform::FileIo::remove(target_);
    target_.clear();
  }
}

void File::readBlock(void* buffer, int32_t count) {
  if (count <= 0) return;
  size_t got = 0;
  const int error = Platform::FileIo::readFull(fd_, buffer, static_cast<size_t>(count), got);
  if (error != 0) {
    errno = error;
    throw makeLastErrorException("ReadFile", "System::File::readBlock");
  }
  // Reaching the end of the file early is an error here: asking for 100 bytes with 60 left throws
  // code 30.
  if (got != static_cast<size_t>(count)) throw makeWin32ErrorException("System::File::readBlock", 30);
}

void File::write(const void* data, int32_t count) {
  if (count <= 0) return;
  const auto n = static_cast<size_t>(count);
  if (mode_ == 5) {
    memory_.append(static_cast<const char*>(data), n);
    return;
  }
  // The mode is tested too because buffer_ may remain from an earlier open; modes 2 and 4 go
  // straight to the file.
  if (buffer_ && (mode_ == 1 || mode_ == 3)) {
    if (buffered_ + n <= kWriteBuffer) {
      std::memcpy(buffer_.get() + buffered_, data, n);
      buffered_ += n;
      return;
    }
    // With 65000 bytes waiting, 1000 more exceed 65536: the 65000 are written first, then the 1000
    // start a new buffer. A block of 65536 bytes or more bypasses the buffer, and flushing first
    // keeps the order.
    flushBuffer();
    if (n < kWriteBuffer) {
      std::memcpy(buffer_.get(), data, n);
      buffered_ = n;
      return;
    }
  }
  size_t written = 0;
  const int error = Platform::FileIo::writeFull(fd_, data, n, written);
  if (error != 0) {
    errno = error;
    throw makeLastErrorException("WriteFile", "System::File::write");
  }
  if (written != n) throw makeWin32ErrorException("System::File::write", 29);
}

void File::seek(int64_t position) {
  // Waiting bytes belong at the old position and must be written before it moves.
  if (buffer_ && buffered_) flushBuffer();
  if (const int error = Platform::FileIo::seek(fd_, position); error != 0) {
    errno = error;
    throw makeLastErrorException("SetFilePointerEx", "System::File::seek");
  }
}

uint64_t File::size() {
  // Without the flush, the size would leave out the bytes still waiting in the buffer.
  if (buffer_ && buffered_) flushBuffer();
  uint64_t s = 0;
  if (const int error = Platform::FileIo::fileSize(fd_, s); error != 0) {
    errno = error;
    throw makeLastErrorException("GetFileSizeEx", "System::File::size");
  }
  return s;
}

bool File::readBytes(const std::wstring& path, std::string& bytes) {
  try {
    File file;
    file.open(path, 0);
    const uint64_t size = file.size();
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    if (size > 0) {
      const int error = Platform::FileIo::readFull(file.fd_, bytes.data(), bytes.size(), got);
      if (error != 0) {
        errno = error;
        throw makeLastErrorException("ReadFile", "System::File::readBlock");
      }
    }
    // The file may have shrunk since its size was taken, so only the bytes really read are kept.
    bytes.resize(got);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool File::read(const std::wstring& path, std::wstring& text) {
  std::string bytes;
  if (!readBytes(path, bytes)) return false;
  const size_t nul = bytes.find('\0');
  // Cut before the encoding test, so bytes after the first NUL have no say in the choice between
  // UTF-8 and the legacy code page.
  if (nul != std::string::npos) bytes.resize(nul);
  text = Platform::Encoding::isValidUtf8(bytes) ? toWide(bytes) : fromLegacyCodePage(bytes);
  return true;
}

void File::writeAtomically(const std::wstring& path, const std::string& bytes) {
  File file;
  file.open(path, 1);
  file.write(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.close();
}

int File::move(const std::wstring& from, const std::wstring& to) {
  return Platform::FileIo::renameNoReplace(toNative(from), toNative(to));
}

int File::moveReplacing(const std::wstring& from, const std::wstring& to) {
  return Platform::FileIo::rename(toNative(from), toNative(to));
}

int File::copy(const std::wstring& from, const std::wstring& to) {
  namespace Io = Platform::FileIo;
  const std::string target = toNative(to);
  int in = -1;
  if (const int error = Io::open(toNative(from), OpenMode::Read, in); error != 0) return error;
  const std::string temporary = Io::makeTemporaryName(target);
  int out = -1;
  if (const int error = Io::open(temporary, OpenMode::WriteNew, out); error != 0) {
    Io::close(in);
    return error;
  }
  const auto buffer = std::make_unique<char[]>(kWriteBuffer);
  int error = 0;
  while (error == 0) {
    size_t got = 0;
    error = Io::readFull(in, buffer.get(), kWriteBuffer, got);
    // A read of 0 bytes marks the end of the source; an empty file leaves the loop here at once
    // and still gives an empty copy.
    if (error != 0 || got == 0) break;
    size_t written = 0;
    error = Io::writeFull(out, buffer.get(), got, written);
    // A short write without an error needs a code of its own, or the truncated copy would be
    // renamed into place.
    if (error == 0 && written != got) error = ENOSPC;
  }
  if (error == 0) error = Io::sync(out);
  // The close always runs, but its result counts only if no earlier step failed, so the first
  // error is the one returned.
  if (const int closed = Io::close(out); error == 0) error = closed;
  Io::close(in);
  if (error == 0) error = Io::rename(temporary, target);
  if (error != 0) Io::remove(temporary);
  return error;
}

void File::createDirectory(const std::wstring& path) {
  const int error = Platform::FileIo::makeDirectories(toNative(path));
  if (error != 0) {
    throw makeFailedCallException("SHCreateDirectory", "System::File::createDirectory", hresultFromWin32(error));
  }
}

std::wstring File::getSystemDirectory() {
  std::string base = Platform::Process::environment("XDG_DATA_HOME");
  // An unset or relative value falls back to the folder under the home directory.
  if (base.empty() || base[0] != '/') base = Platform::Process::homeDirectory() + "/.local/share";
  return toWide(base);
}

std::vector<File::FileInfo> File::findFiles(const std::wstring& pattern, const wchar_t* folder) {
  std::vector<FileInfo> result;
  const std::string native = toNative(pattern);
  const std::string namePattern = namePatternOf(native);
  const std::string patternExtension = extensionOf(namePattern);
  std::vector<Platform::FileIo::DirEntry> entries;
  // A folder that cannot be listed gives the same empty result as one without matches.
  if (Platform::FileIo::listDirectory(folderOf(native), entries) != 0) return result;
  std::wstring prefix;
  if (folder) {
    prefix = folder;
    FileName::expandVariable(prefix);
    for (wchar_t& c : prefix) {
      if (c == L'\\') c = L'/';
    }
    if (!prefix.empty() && prefix.back() != L'/') prefix.push_back(L'/');
  }
  for (const auto& e : entries) {
    if (e.isDirectory) continue;
    if (!Platform::FileIo::matchWildcard(namePattern, e.name)) continue;
    // Compares only the lengths in bytes, after the name has matched: the pattern "*" has an empty
    // extension, so "notes" can stay but "notes.txt" is left out.
    if (extensionOf(e.name).size() != patternExtension.size()) continue;
    FileInfo info;
    info.path = prefix + toWide(e.name);
    info.size = static_cast<uint32_t>(e.size);
    info.lastWriteTime = toFileTime(e.modifiedSeconds, e.modifiedNanoseconds);
    result.push_back(std::move(info));
  }
  return result;
}

std::vector<File::FileInfo> File::enumFiles(const std::wstring& pattern) {
  std::wstring expanded = pattern;
  FileName::expandVariable(expanded);
  // The folder is taken from the expanded pattern, so the returned paths contain no variables.
  const std::wstring folder = FileName::getDirectoryName(expanded);
  return findFiles(expanded, folder.c_str());
}

std::vector<File::FileInfo> File::findFolders(const std::wstring& pattern) {
  std::vector<FileInfo> result;
  const std::string native = toNative(pattern);
  const std::string namePattern = namePatternOf(native);
  std::vector<Platform::FileIo::DirEntry> entries;
  if (Platform::FileIo::listDirectory(folderOf(native), entries) != 0) return result;
  for (const auto& e : entries) {
    if (!e.isDirectory || e.name.empty() || e.name[0] == '.') continue;
    if (!Platform::FileIo::matchWildcard(namePattern, e.name)) continue;
    FileInfo info;
    info.path = toWide(e.name);
    info.size = static_cast<uint32_t>(e.size);
    info.lastWriteTime = toFileTime(e.modifiedSeconds, e.modifiedNanoseconds);
    result.push_back(std::move(info));
  }
  return result;
}

// The pointers refer into list, which must outlive the result and not be changed meanwhile. Paths
// compare by character value, so "B" comes before "a".
std::vector<const File::FileInfo*> File::getSortedFileList(const std::vector<FileInfo>& list) {
  std::vector<const FileInfo*> sorted;
  sorted.reserve(list.size());
  for (const auto& info : list) sorted.push_back(&info);
  std::sort(sorted.begin(), sorted.end(), [](const FileInfo* a, const FileInfo* b) { return a->path < b->path; });
  return sorted;
}

bool File::remove(const std::wstring& path) { return Platform::FileIo::remove(toNative(path)) == 0; }

bool File::exists(const std::wstring& path) { return Platform::FileIo::exists(toNative(path)); }

AlignedBuffer::~AlignedBuffer() { std::free(data_); }

void AlignedBuffer::freeMemory() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
}

void AlignedBuffer::allocMemory(uint32_t count) {
  // A count of 0 always ends here, without allocating.
  if (count <= capacity_) {
    size_ = count;
    return;
  }
  std::free(data_);
  // The members are reset before the allocation, so that if it fails and throws, the destructor
  // does not free the old block twice.
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  // aligned_alloc wants a size that is a multiple of the alignment: 100 becomes 128. capacity_
  // still records 100, so a later request for 110 replaces the block.
  const size_t rounded = (static_cast<size_t>(count) + 31) & ~static_cast<size_t>(31);
  void* block = std::aligned_alloc(32, rounded);
  if (!block) throw makeWin32ErrorException("System::AlignedBuffer::allocMemory", 14);
  data_ = block;
  capacity_ = count;
  size_ = count;
}

TemporaryFile::~TemporaryFile() {
  // An empty path means release was called or no path was set. A failed removal is ignored.
  if (!path_.empty()) File::remove(path_);
}

}  // namespace System
