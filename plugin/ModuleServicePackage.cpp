/*
 * Reads package archives and the records of installed packages, and writes or deletes the files
 * they name. Opening an archive vets each entry before a file list exists; a failure is stored
 * instead of thrown and leaves the list empty, so users of a Package must look at openError() or
 * files() first. install() removes the earlier version through InstalledPackage, unpacks the
 * archive, then writes a numbered record that InstalledPackage later reads back. Both lists are
 * limited to the known package folders, and destinations are checked against the real folders
 * again before files are written or deleted.
 */
#include "plugin/ModuleServicePackage.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Zip.h"
#include "platform/system/Checksum.h"
#include "plugin/PluginHandles.h"

namespace Plugin {

namespace {

// The trailing slash is part of the test: "Plugins/a" does not match "Plugin/".
constexpr const wchar_t* kPackageFolders[] = {L"Plugin/", L"Script/",     L"Language/", L"Alias/",
                                              L"Figure/", L"Transition/", L"Preset/",   L"Default/"};

// File type bits of a Unix mode.
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kRegularFile = 0100000;
constexpr uint32_t kDirectory = 0040000;

// UTF-16 order differs from code point order: U+1F600 starts with the unit D83D and so sorts
// before U+FF21.
void sortByUtf16(std::vector<std::wstring>& files) {
  std::sort(files.begin(), files.end(),
            [](const std::wstring& a, const std::wstring& b) { return System::toUtf16(a) < System::toUtf16(b); });
}

std::vector<std::wstring> filterFiles(std::vector<std::wstring> files) {
  std::erase_if(files, [](const std::wstring& f) { return !isPackageFilePath(f); });
  sortByUtf16(files);
  return files;
}

// Why an entry may not be installed anywhere; null when it is safe.
const char* unsafeEntryReason(const System::Zip::EntryInfo& entry) {
  const std::wstring& path = entry.path;
  if (path.empty()) return "empty entry name";
  if (path.front() == L'/') return "absolute path";
  if (path.size() >= 2 && path[1] == L':') return "drive letter";
  if (std::any_of(path.begin(), path.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; })) {
    return "control character";
  }
  std::vector<std::wstring> parts = System::splitString(std::wstring_view(path), L'/');
  // The final slash leaves an empty last part, which the loop below would refuse.
  if (path.back() == L'/') parts.pop_back();  // a folder entry
  for (const std::wstring& part : parts) {
    if (part == L"..") return "parent folder part";
    if (part.empty() || part == L".") return "empty or current folder part";
  }
  // A mode of 0 gives no type to judge and passes. 0100644 masks to 0100000, a regular file;
  // 0120777 masks to 0120000, a link, which is refused because it could redirect later writes.
  const uint32_t type = entry.unixMode & kTypeMask;
  if (entry.unixMode != 0 && type != kRegularFile && type != kDirectory) {
    return type == 0120000 ? "symbolic link" : "special file";
  }
  return nullptr;
}

using System::FileName::expandedPath;

std::wstring toRecordPath(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring dataFolder() { return expandedPath(L"%AppData%"); }

}  // namespace

bool isPackageFilePath(const std::wstring& path) {
  // Refuses two dots anywhere, also inside a name such as "Plugin/a..b".
  if (path.find(L"..") != std::wstring::npos) return false;
  return std::any_of(std::begin(kPackageFolders), std::end(kPackageFolders),
                     [&](const wchar_t* folder) { return path.starts_with(folder); });
}

// Follows the links that exist on disk, which checks on the text cannot see. For
// "Plugin/sub/a.kni2" the top is the real path of data/Plugin and the parent that of
// data/Plugin/sub; the parent must begin with all parts of the top. "Plugin" may itself be a link,
// but a link at "sub" that leads elsewhere makes this throw. A path without a slash is refused
// too.
void checkPackageDestination(const std::wstring& data, const std::wstring& path, const char* place) {
  namespace fs = std::filesystem;
  const size_t slash = path.find(L'/');
  std::error_code ec;
  // weakly_canonical accepts a path whose last parts do not exist yet, as for a first install.
  const fs::path top = fs::weakly_canonical(fs::path(data) / path.substr(0, slash), ec);
  const fs::path parent = fs::weakly_canonical((fs::path(data) / path).parent_path(), ec);
  bool inside = !ec && slash != std::wstring::npos;
  if (inside) {
    const auto [topEnd, parentAt] = std::mismatch(top.begin(), top.end(), parent.begin(), parent.end());
    inside = topEnd == top.end();
  }
  if (!inside) {
    throw System::makeFormatException(place, "package file leaves its folder.", L"%ls", path.c_str());
  }
}

// ---- Package ----

ModuleService::Package::Package(const std::wstring& path) : path_(expandedPath(path)) {
  try {
    open();
  } catch (...) {
    files_.clear();
    openError_ = std::current_exception();
  }
}

ModuleService::Package::~Package() = default;

void ModuleService::Package::open() {
  constexpr const char* place = "Plugin::ModuleService::Package::Package";
  zip_ = std::make_unique<System::Zip>();
  zip_->openFile(path_);
  std::set<std::wstring> seen;
  std::vector<std::wstring> files;
  const std::wstring data = dataFolder();
  for (const System::Zip::EntryInfo& entry : zip_->getEntryList()) {
    // Entries outside the package folders are vetted as well; one bad entry refuses the whole
    // archive. A repeated name is refused because getFileHash finds its bytes by name alone.
    const char* reason = unsafeEntryReason(entry);
    if (!reason && !seen.insert(entry.path).second) reason = "duplicate entry";
    if (reason) {
      throw System::makeFormatException(place, "package archive refused.", L"%ls\n%ls : %s", path_.c_str(),
                                        entry.path.c_str(), reason);
    }
    if (entry.path.back() == L'/') continue;
    if (entry.path == L"package.txt") hasText_ = true;
    if (entry.path == L"package.ini") hasDescription_ = true;
    files.push_back(entry.path);
  }
  files = filterFiles(std::move(files));
  for (const std::wstring& file : files) checkPackageDestination(data, file, place);
  files_ = std::move(files);
}

// Read once on first use and cached. A missing or unreadable "package.ini" becomes an empty one,
// so the getters return their fallback values.
const System::IniFile& ModuleService::Package::description() const {
  if (!description_) {
    description_ = std::make_unique<System::IniFile>();
    if (hasDescription_ && zip_) {
      try {
        description_->loadMemory(zip_->getFileText(L"package.ini").c_str());
      } catch (const std::exception&) {
        description_ = std::make_unique<System::IniFile>();
      }
    }
  }
  return *description_;
}

std::wstring ModuleService::Package::getText() const {
  if (!hasText_ || !zip_) return {};
  try {
    return System::toWide(zip_->getFileText(L"package.txt"));
  } catch (const std::exception&) {
    return {};
  }
}

std::wstring ModuleService::Package::getName() const {
  const std::wstring fileName = pluginFileName(path_);
  // The fallback ends at the first dot: "Blur.kn2pkg.zip" gives "Blur".
  return description().getSection("package").findValue("name").toString(fileName.substr(0, fileName.find(L'.')));
}

std::wstring ModuleService::Package::getInformation() const {
  return description().getSection("package").findValue("information").toString(L"");
}

std::wstring ModuleService::Package::getId() const {
  std::wstring id = description().getSection("package").findValue("id").toString(
      System::FileName::getNameWithoutExtension(pluginFileName(path_)));
  // The id becomes a file name, and expandedPath treats '%' as a variable mark, so these
  // characters are replaced: "my/pack:1" turns into "my_pack_1".
  for (wchar_t& c : id) {
    if (std::wstring_view(L"\\/:*?\"'<>|%=,").find(c) != std::wstring_view::npos) c = L'_';
  }
  return id;
}

std::wstring ModuleService::Package::getRecordPath() const { return expandedPath(L"%Package%/" + getId() + L".ini"); }

// Hashes the unpacked bytes, as a scan later hashes the installed file. A read failure gives an
// empty hash.
std::string ModuleService::Package::getFileHash(const std::wstring& file) const {
  try {
    const std::string bytes = zip_->getFileText(file);
    return Platform::Checksum::sha256(bytes.data(), bytes.size());
  } catch (const std::exception&) {
    return {};
  }
}

void ModuleService::Package::install(const std::wstring& destination) const {
  constexpr const char* place = "Plugin::ModuleService::Package::install";
  if (files_.empty()) return;
  const std::wstring recordPath = getRecordPath();
  // Must precede the copy: run afterwards, it would delete new files that share a path with the
  // old version. Without an earlier record it does nothing.
  InstalledPackage(recordPath, L"").uninstall();
  // The folders may have changed since the archive was opened: check again right before writing.
  std::wstring folder = expandedPath(destination);
  while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
  for (const std::wstring& file : files_) checkPackageDestination(folder, file, place);
  zip_->copyFile(files_, folder + L"/");

  System::Log::info(place, L"create : %ls", recordPath.c_str());
  System::IniFile record;
  record.getOrAddValue("package", "name").text = System::toNarrow(getName());
  record.getOrAddValue("package", "information").text = System::toNarrow(getInformation());
  record.getOrAddValue("package", "file").text = System::toNarrow(pluginFileName(path_));
  // Keys count up from 0 without a gap, because the reader stops at the first missing number.
  // Paths are stored with '\' and turned back on reading.
  for (size_t i = 0; i < files_.size(); ++i) {
    record.getOrAddValue("files", std::to_string(i)).text = System::toNarrow(toRecordPath(files_[i]));
  }
  record.Save(recordPath);
}

// ---- InstalledPackage ----

ModuleService::InstalledPackage::InstalledPackage(const std::wstring& recordPath, const std::wstring& time)
    : time_(time), recordPath_(recordPath) {
  // These values stand when the record lacks them or cannot be read.
  const std::wstring fileName = pluginFileName(recordPath);
  name_ = fileName.substr(0, fileName.find(L'.'));
  archiveFile_ = System::FileName::getDirectoryName(recordPath) + L"/" +
                 System::FileName::getNameWithoutExtension(fileName) + L".zip";
  try {
    System::IniFile record;
    record.loadFile(recordPath);
    const System::IniFile::SectionRef package = record.getSection("package");
    name_ = package.findValue("name").toString(name_);
    archiveFile_ = package.findValue("file").toString(archiveFile_);
    information_ = package.findValue("information").toString(L"");
    const System::IniFile::SectionRef list = record.getSection("files");
    std::vector<std::wstring> files;
    for (int32_t i = 0;; ++i) {
      const System::IniFile::VALUE* value = list.keys().find(std::to_string(i));
      if (!value) break;
      std::wstring path = value->toString(L"");
      std::replace(path.begin(), path.end(), L'\\', L'/');
      files.push_back(std::move(path));
    }
    // A record is an editable file, so its paths pass the same folder filter as an archive's. This
    // needs the '/' restored above, as the folder names are spelled with it.
    files_ = filterFiles(std::move(files));
  } catch (const std::exception&) {
    files_.clear();
  }
}

void ModuleService::InstalledPackage::uninstall() const {
  constexpr const char* place = "Plugin::ModuleService::InstalledPackage::uninstall";
  if (files_.empty()) return;
  const std::wstring data = dataFolder();
  for (const std::wstring& file : files_) {
    const std::wstring path = data + L"/" + file;
    try {
      // A path that now leads out of its folder through a link is left alone; the remaining files
      // are still processed.
      checkPackageDestination(data, file, place);
    } catch (const std::exception&) {
      System::Log::warn(place, L"not removed : %ls", path.c_str());
      continue;
    }
    System::Log::info(place, L"remove : %ls", path.c_str());
    System::File::remove(path);
  }
  System::Log::info(place, L"remove : %ls", recordPath_.c_str());
  System::File::remove(recordPath_);
}

}  // namespace Plugin
