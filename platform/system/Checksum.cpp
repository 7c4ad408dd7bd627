/*
 * Computes SHA-256 digests with GLib's GChecksum; sha256File opens the path and leaves the hashing
 * to sha256OpenFile, then closes the descriptor whether or not that succeeded.
 */
#include "platform/system/Checksum.h"

#include <glib.h>

#include <memory>

#include "platform/system/FileIo.h"

namespace Platform::Checksum {

namespace {
struct ChecksumFree {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
using Owned = std::unique_ptr<GChecksum, ChecksumFree>;
}  // namespace

std::string sha256(const void* data, size_t size) {
  Owned checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), static_cast<const guchar*>(data), static_cast<gssize>(size));
  // The returned text belongs to the checksum, so it is copied into the std::string before Owned
  // frees it.
  return g_checksum_get_string(checksum.get());
}

int sha256File(const std::string& path, std::string& digest) {
  int fd = -1;
  if (const int error = FileIo::open(path, FileIo::OpenMode::Read, fd); error != 0) return error;
  const int error = sha256OpenFile(fd, digest);
  FileIo::close(fd);
  return error;
}

int sha256OpenFile(int fd, std::string& digest) {
  if (const int error = FileIo::seek(fd, 0); error != 0) return error;
  Owned checksum(g_checksum_new(G_CHECKSUM_SHA256));
  constexpr size_t kBlock = 64 * 1024;
  const auto buffer = std::make_unique<unsigned char[]>(kBlock);
  int error = 0;
  for (;;) {
    size_t got = 0;
    error = FileIo::readFull(fd, buffer.get(), kBlock, got);
    // Zero bytes without an error marks the end; an empty file thus gets the digest of no data.
    if (error != 0 || got == 0) break;
    g_checksum_update(checksum.get(), buffer.get(), static_cast<gssize>(got));
  }
  // On a read error digest keeps its earlier value.
  if (error == 0) digest = g_checksum_get_string(checksum.get());
  return error;
}

}  // namespace Platform::Checksum
