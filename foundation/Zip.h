#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::ZipArchive {
class Archive;
}

namespace System {

// A zip archive read as a tree of folders: the package installer lists its files, reads single
// files out of it and copies files into the data folder.
//
// Entry paths are relative to the archive's root with '/' between folder names and no leading '/'
// ("Plugin/sample.knf2"); '\' in stored names counts as a separator too. Names stored without the
// UTF-8 flag that are not valid UTF-8 are read in the legacy code page.
// One Zip is used by one thread at a time.
class Zip {
 public:
  // One level of the archive: its folders and files in the order the archive first names them.
  struct Folder {
    std::vector<std::pair<std::wstring, std::unique_ptr<Folder>>> folders;
    std::vector<std::pair<std::wstring, size_t>> files;  // name, entry index
  };
  // What enumFileList hands out: a folder of the level, or a file's entry index.
  struct Item {
    const Folder* folder = nullptr;
    size_t entry = 0;
  };
  // Selects the items of one level.
  enum EnumFlags : uint32_t { Folders = 0x20, NonFolders = 0x40 };

  Zip();
  ~Zip();
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  // One entry as the archive stores it, a backslash read as '/'.
  struct EntryInfo {
    std::wstring path;
    uint32_t unixMode = 0;  // type and permission bits when the archive was made on Unix, else 0
  };

  void openFile(const std::wstring& archivePath);
  // Every entry in the archive's order, unchecked (for callers that vet names and types first).
  std::vector<EntryInfo> getEntryList() const;
  const Folder& rootFolder() const { return root_; }

  // Appends prefix + the entry path of every file below folder: depth first, the files of each
  // sub-folder before those of the folder itself. Folders named "." or ".." are left out.
  void getFileList(const Folder& folder, const std::wstring& prefix, std::vector<std::wstring>& list) const;
  void enumFileList(const Folder& folder, uint32_t flags,
                    const std::function<void(const Item& item, const std::wstring& name)>& callback) const;
  // The file's bytes, unconverted.
  std::string getFileText(const std::wstring& entryPath) const;
  // Copies each listed file to destination + its entry path, creating folders as needed and
  // replacing files that exist. Every entry is checked first: a path that is absolute, holds a ".."
  // part or would replace one of the program's own files at the top of the data folder fails the
  // whole call before anything is written.
  void copyFile(const std::vector<std::wstring>& list, const std::wstring& destination) const;

 private:
  size_t findEntry(const std::wstring& entryPath, const char* place) const;

  std::unique_ptr<Platform::ZipArchive::Archive> archive_;
  Folder root_;
  std::unordered_map<std::wstring, size_t> entryByPath_;  // the first entry of a path wins
};

}  // namespace System
