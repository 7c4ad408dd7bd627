#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace System {

// One open file with exact block reads and writes.
//
// Open modes:
//   0  read; the file must exist
//   1  write, always created anew. The data goes to a temporary file beside the target, and close()
//      puts it in place (flushed to disk, then renamed over the target). A File destroyed without
//      close() - an error on the way - leaves the previous file untouched and removes the temporary.
//   2  write, created anew, each write reaches the file at once (the log file)
//   3  write into the file without truncating it (created when missing)
//   4  read and write, created anew; the file is deleted when it is closed (scratch files)
//   5  (openMemory) no file: writes collect in memory, for text a caller wants as a string
// Not thread-safe.
class File {
 public:
  struct FileInfo {
    std::wstring path;
    uint32_t size = 0;           // low 32 bits of the size
    uint64_t lastWriteTime = 0;  // 100-ns intervals since 1601-01-01 UTC
  };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  void open(const std::wstring& path, int mode);
  void openMemory() {
    mode_ = 5;
    memory_.clear();
  }
  // What was written since openMemory.
  std::string takeMemory() { return std::move(memory_); }
  // Finishes the file (mode 1: puts it in place) and releases it; throws when that fails.
  void close();
  bool isOpen() const { return fd_ >= 0; }

  void readBlock(void* buffer, int32_t count);
  void write(const void* buffer, int32_t count);
  void write(const std::string& bytes) { write(bytes.data(), static_cast<int32_t>(bytes.size())); }
  void seek(int64_t position);
  uint64_t size();

  // The whole file as text: UTF-8 when the bytes are valid UTF-8, else the legacy code page.
  // Stops at the first NUL. False when the file cannot be read.
  static bool read(const std::wstring& path, std::wstring& text);
  // The whole file's bytes; false when it cannot be read.
  static bool readBytes(const std::wstring& path, std::string& bytes);
  // Writes bytes to path through a temporary file that replaces it once complete.
  static void writeAtomically(const std::wstring& path, const std::string& bytes);
  // Copies a file over another (replacing it only once the copy is complete). Returns 0 or the
  // errno of the step that failed.
  static int copy(const std::wstring& from, const std::wstring& to);
  // Gives a file a new name in the same file system; an existing file under the new name is never
  // replaced (EEXIST). Returns 0 or the errno of the failed step.
  static int move(const std::wstring& from, const std::wstring& to);
  // The same, replacing a file under the new name in one step.
  static int moveReplacing(const std::wstring& from, const std::wstring& to);
  static void createDirectory(const std::wstring& path);
  static std::wstring getSystemDirectory();
  // Files matching the wildcard pattern (folder part plus a name pattern), sorted by name. With a
  // folder, each path is that folder (expanded), '/', and the name; without, the bare name.
  static std::vector<FileInfo> findFiles(const std::wstring& pattern, const wchar_t* folder = nullptr);
  // findFiles with the pattern's own folder as the prefix of every path.
  static std::vector<FileInfo> enumFiles(const std::wstring& pattern);
  // Folders matching the pattern whose name does not begin with '.'; bare names.
  static std::vector<FileInfo> findFolders(const std::wstring& pattern);
  static std::vector<const FileInfo*> getSortedFileList(const std::vector<FileInfo>& list);
  static bool remove(const std::wstring& path);
  static bool exists(const std::wstring& path);

 private:
  void flushBuffer();
  void discard();

  int fd_ = -1;
  int mode_ = 0;
  std::string target_;     // mode 1: the file that close() replaces; mode 4: the file to delete
  std::string temporary_;  // mode 1: where the data is written until close()
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
  std::string memory_;  // mode 5
};

// A 32-byte-aligned growable block for audio and media data.
class AlignedBuffer {
 public:
  AlignedBuffer() = default;
  ~AlignedBuffer();
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;

  // Room for count bytes; keeps the block (and its content) when it is large enough, otherwise
  // replaces it without carrying the content over.
  void allocMemory(uint32_t count);
  // Sets the used size within the capacity (a larger count is cut to the capacity).
  void setSize(uint32_t count) { size_ = count < capacity_ ? count : capacity_; }
  // Frees the block; pointer, capacity and size become 0.
  void freeMemory();
  void* data() const { return data_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t size_ = 0;
};

// Deletes the named file on destruction unless the writer cleared the path once the file was complete.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::wstring path = {}) : path_(std::move(path)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  void setPath(std::wstring path) { path_ = std::move(path); }
  const std::wstring& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::wstring path_;
};

}  // namespace System
