#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "plugin/ModuleService.h"

namespace Plugin {

// One package archive ("*kn2pkg.zip"): the files it installs into the data folder, its description
// ("package.ini") and its text ("package.txt").
//
// Files are relative paths with '/' between folders, kept only below "Plugin/", "Script/",
// "Language/", "Alias/", "Figure/", "Transition/", "Preset/" or "Default/" (exact case) and sorted by
// their UTF-16 units. The whole archive is refused - no files, refusal() set - when any entry is
// unsafe: an absolute path, a drive letter, an empty, "." or ".." part, a control character, a
// symbolic link or special file, or a second entry of the same path.
// One thread at a time.
class ModuleService::Package {
 public:
  // Opens the archive; an error leaves it with no files and openError() set.
  explicit Package(const std::wstring& path);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::vector<std::wstring>& files() const { return files_; }
  // Why the archive cannot be opened or is not offered; null when it opened.
  const std::exception_ptr& openError() const { return openError_; }

  std::wstring getText() const;
  std::wstring getName() const;
  std::wstring getInformation() const;
  std::wstring getId() const;
  // "%Package%/" + id + ".ini", expanded.
  std::wstring getRecordPath() const;
  // The SHA-256 of one of its files' bytes; empty when it cannot be read.
  std::string getFileHash(const std::wstring& file) const;
  // Removes the previous version, copies every file below destination and writes the record.
  // Throws on the first failure.
  void install(const std::wstring& destination) const;

 private:
  void open();
  const System::IniFile& description() const;

  std::wstring path_;  // expanded
  std::unique_ptr<System::Zip> zip_;
  std::vector<std::wstring> files_;
  bool hasText_ = false;
  bool hasDescription_ = false;
  std::exception_ptr openError_;
  mutable std::unique_ptr<System::IniFile> description_;
};

// An installed package, read from its record "%Package%/<id>.ini" (whose files list paths with '\').
class ModuleService::InstalledPackage {
 public:
  // A record that cannot be read gives a package without files.
  InstalledPackage(const std::wstring& recordPath, const std::wstring& time);

  const std::wstring& name() const { return name_; }
  const std::wstring& archiveFile() const { return archiveFile_; }
  const std::wstring& information() const { return information_; }
  const std::wstring& time() const { return time_; }
  const std::wstring& recordPath() const { return recordPath_; }
  // Filtered and sorted as an archive's, '/' between folders.
  const std::vector<std::wstring>& files() const { return files_; }

  // Deletes its files and its record; files already gone are no error. A path that would lead out
  // of its top folder through a link is left alone with a WARN line.
  void uninstall() const;

 private:
  std::wstring name_;
  std::wstring archiveFile_;
  std::wstring information_;
  std::wstring time_;
  std::wstring recordPath_;
  std::vector<std::wstring> files_;
};

// True when a relative path (with '/') belongs to one of the eight package folders and holds no "..".
bool isPackageFilePath(const std::wstring& path);
// Throws unless the folder that path (relative to dataFolder) is written in resolves, links
// followed, to a place inside its top folder (dataFolder + the path's first part, resolved too).
void checkPackageDestination(const std::wstring& dataFolder, const std::wstring& path, const char* place);

}  // namespace Plugin
