#pragma once

#include <cstddef>
#include <string>

// Shared objects opened at run time: plug-ins and script modules. Each failure hands back the
// loader's own reason (dlerror's text).
namespace Platform::DynamicLibrary {

// A library file held open from the moment its bytes are checked until it is loaded from that very
// open file, so that what gets loaded is what was checked, whatever its path names by then.
class LibraryFile {
 public:
  LibraryFile() = default;
  ~LibraryFile();
  LibraryFile(LibraryFile&& other) noexcept;
  LibraryFile& operator=(LibraryFile&& other) noexcept;
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

  // Opens the file for reading; 0 or the errno of the failure.
  [[nodiscard]] int open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  friend void* open(LibraryFile file, std::string& errorText, bool resident);
  int fd_ = -1;
  std::string path_;
};

// Opens the library with every symbol bound at once and kept local to it; null on failure. A
// resident library stays mapped after its last close (code it handed to other libraries, such as
// toolkit callbacks, stays callable), though its finalisers have run.
void* open(const std::string& path, std::string& errorText, bool resident = false);
// The same from an open file. The loader knows the library as "/proc/self/fd/<n>" (the file stays
// open while it is loaded); moduleFileName and the fault guard name it by its path all the same.
void* open(LibraryFile file, std::string& errorText, bool resident = false);
// The address of an exported symbol; null when the library does not export it.
void* symbol(void* library, const char* name, std::string& errorText);
// The file name (without folders) of the loaded library or executable that holds the address;
// empty when none does.
std::string moduleFileName(const void* address);
// The path of the file a name the loader reports stands for: a library loaded from an open file
// gives the path it was opened by, any other name is copied as it is. Cut to size - 1 characters.
// Takes no lock and allocates nothing (the fault guard's signal handler calls it).
void fileNameOf(const char* loaderName, char* out, size_t size);
// False when the loader refused to close the library.
bool close(void* library, std::string& errorText);

}  // namespace Platform::DynamicLibrary
