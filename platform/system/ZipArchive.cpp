/*
 * Lists and unpacks zip entries through libzip. A successful open must come first: it fills the
 * entry list, whose positions are the indexes that the reading methods take. Those methods open
 * the entry afresh on each call, so no read position carries over. Library errors are folded into
 * one result code, with an errno kept where the system caused the failure.
 */
#include "platform/system/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/FileIo.h"

namespace Platform::ZipArchive {

namespace {

constexpr size_t kChunk = 64 * 1024;

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using OpenEntry = std::unique_ptr<zip_file_t, FileCloser>;

int errorOf(zip_error_t* error) {
  const int system = zip_error_code_system(error);
  return zip_error_system_type(error) == ZIP_ET_SYS && system > 0 ? system : kZipFailure;
}

}  // namespace

// Keeps libzip's types out of the header. Discarding closes the archive without writing anything
// back.
struct Archive::Handle {
  struct Closer {
    void operator()(zip_t* archive) const { zip_discard(archive); }
  };
  std::unique_ptr<zip_t, Closer> archive;
};

Archive::Archive() : handle_(std::make_unique<Handle>()) {}
// Defined here because destroying the unique_ptr needs the complete Handle type.
Archive::~Archive() = default;

int Archive::open(const std::string& path, std::string& errorText) {
  // The old archive goes first, so after a failed open the list is empty and both reading methods
  // answer ENOENT.
  handle_->archive.reset();
  entries_.clear();
  // The file itself first, so that a missing or unreadable file reports the system's reason.
  int fd = -1;
  if (const int error = FileIo::open(path, FileIo::OpenMode::Read, fd); error != 0) return error;
  FileIo::close(fd);

  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini frees it.
    errorText = zip_error_strerror(&error);
    const int result = errorOf(&error);
    zip_error_fini(&error);
    return result;
  }
  handle_->archive.reset(archive);

  const zip_int64_t count = zip_get_num_entries(archive, 0);
  entries_.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  // An entry is added even when its name or size cannot be had; skipping one would shift the later
  // positions away from libzip's indexes.
  for (zip_int64_t i = 0; i < count; ++i) {
    Entry entry;
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) entry.name = name;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
      entry.size = stat.size;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
      // Unix systems keep the mode in the upper 16 bits: 0x81A40000 gives 0x81A4, a regular file
      // with permissions 0644.
      entry.unixMode = attributes >> 16;
    }
    entries_.push_back(std::move(entry));
  }
  return 0;
}

int Archive::read(size_t index, uint64_t limit, std::string& bytes) const {
  bytes.clear();
  if (!handle_->archive || index >= entries_.size()) return ENOENT;
  OpenEntry file(zip_fopen_index(handle_->archive.get(), index, 0));
  if (!file) return errorOf(zip_get_error(handle_->archive.get()));
  // With a limit of 4096 and a listed size of 100, only 100 bytes are allocated and asked for.
  const uint64_t wanted = std::min(limit, entries_[index].size);
  bytes.resize(static_cast<size_t>(wanted));
  uint64_t done = 0;
  while (done < wanted) {
    const zip_int64_t n = zip_fread(file.get(), bytes.data() + done, wanted - done);
    if (n < 0) return errorOf(zip_file_get_error(file.get()));
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  // Drops the unfilled tail when the data ended before the listed size.
  bytes.resize(static_cast<size_t>(done));
  return 0;
}

int Archive::extract(size_t index, const std::string& target) const {
  if (!handle_->archive || index >= entries_.size()) return ENOENT;
  OpenEntry file(zip_fopen_index(handle_->archive.get(), index, 0));
  if (!file) return errorOf(zip_get_error(handle_->archive.get()));

  const std::string temporary = FileIo::makeTemporaryName(target);
  int out = -1;
  if (const int error = FileIo::open(temporary, FileIo::OpenMode::WriteNew, out); error != 0) return error;
  const auto buffer = std::make_unique<char[]>(kChunk);
  int error = 0;
  while (error == 0) {
    const zip_int64_t n = zip_fread(file.get(), buffer.get(), kChunk);
    if (n < 0) {
      error = errorOf(zip_file_get_error(file.get()));
      break;
    }
    if (n == 0) break;
    size_t written = 0;
    error = FileIo::writeFull(out, buffer.get(), static_cast<size_t>(n), written);
    // writeFull can report success after a short write, which would otherwise pass for a complete
    // file.
    if (error == 0 && written != static_cast<size_t>(n)) error = ENOSPC;
  }
  // The data reaches the disk before the rename, so a crash should not leave the target name on
  // unwritten contents.
  if (error == 0) error = FileIo::sync(out);
  // The descriptor is closed on every path from here, but a close error counts only when nothing
  // failed earlier.
  if (const int closed = FileIo::close(out); error == 0) error = closed;
  if (error == 0) error = FileIo::rename(temporary, target);
  // A failed rename leaves the temporary file in place too, so this covers every failure after its
  // creation.
  if (error != 0) FileIo::remove(temporary);
  return error;
}

}  // namespace Platform::ZipArchive
