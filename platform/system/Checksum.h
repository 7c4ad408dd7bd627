#pragma once

#include <cstddef>
#include <string>

// SHA-256 digests as 64 lower-case hexadecimal digits.
namespace Platform::Checksum {

std::string sha256(const void* data, size_t size);
// The digest of a file's bytes, read in blocks. Returns 0 or the errno of the failed step.
[[nodiscard]] int sha256File(const std::string& path, std::string& digest);
// The same of an open file, read from its start whatever its offset.
[[nodiscard]] int sha256OpenFile(int fd, std::string& digest);

}  // namespace Platform::Checksum
