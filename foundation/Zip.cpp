/*
 * Opens a zip archive, arranges its entries as a tree of folders, and reads or extracts files from
 * it by path. openFile must succeed first: it fills the tree, the path index and the archive
 * handle together, and both the tree and the index hold entry numbers of that one archive. Listing
 * walks the tree, while getFileText and copyFile turn a path into an entry number through
 * findEntry. Failures are thrown as exceptions that carry an HRESULT or a formatted message.
 */
#include "foundation/Zip.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/Encoding.h"
#include "platform/system/ZipArchive.h"

namespace System {

namespace {

// A failure of the archive itself (no zip, damaged, encrypted) carries the generic failure code.
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);
// Thrown by findEntry for a path that is not in the index, and also when no archive is open.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002u);

// Files the program keeps for itself at the top of the data folder: settings, trust list, keys,
// history, and the user's copies of the read-only settings.
constexpr const wchar_t* kProtectedNames[] = {L"kinelo2.ini",  L"module.ini", L"keyboard.ini", L"history.ini",
                                              L"explorer.ini", L"style.conf", L"effect.conf",  L"system.conf"};

// Positive codes are system errors and keep their meaning in the HRESULT; other nonzero codes
// stand for trouble with the archive's content and share the generic one.
HRESULT resultCode(int error) { return error > 0 ? hresultFromWin32(error) : kFailure; }

// The bytes are decoded before the separators are replaced: in some legacy code pages the second
// byte of a character has the value of a backslash, and a replacement on the raw bytes would break
// such characters.
std::wstring entryName(const std::string& raw) {
  std::wstring name = Platform::Encoding::isValidUtf8(raw) ? toWide(raw) : fromLegacyCodePage(raw);
  std::replace(name.begin(), name.end(), L'\\', L'/');
  return name;
}

// Finds or adds the child, comparing names exactly, case included. Folders are held by pointer, so
// a reference returned here stays valid when the parent's vector grows.
Zip::Folder& childFolder(Zip::Folder& parent, const std::wstring& name) {
  for (auto& [n, folder] : parent.folders) {
    if (n == name) return *folder;
  }
  parent.folders.emplace_back(name, std::make_unique<Zip::Folder>());
  return *parent.folders.back().second;
}

// The names in kProtectedNames are compared with the result of this, so a name added there must be
// in lower case or it would never match.
std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// An entry path that stays inside any destination: relative, no ".." part, no drive letter.
bool isContainedPath(const std::wstring& path) {
  if (path.empty() || path.front() == L'/') return false;
  const std::vector<std::wstring> parts = splitString(std::wstring_view(path), L'/');
  if (parts.front().size() == 2 && parts.front()[1] == L':') return false;
  // Only a whole part counts: "a/../b" is refused, "a..b" passes. The path must already use '/',
  // since "a\..\b" would be a single part here; copyFile replaces the backslashes first.
  return std::none_of(parts.begin(), parts.end(), [](const std::wstring& p) { return p == L".."; });
}

// Works on the text alone, without looking at the disk: "/data/x/.." becomes "/data/" and then
// "/data". With the trailing '/' gone, two spellings of one folder compare equal; a lone "/" is
// kept.
std::wstring normalFolder(const std::wstring& path) {
  std::wstring s = std::filesystem::path(path).lexically_normal().wstring();
  while (s.size() > 1 && s.back() == L'/') s.pop_back();
  return s;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares Archive, and
// unique_ptr needs the complete type to delete it.
Zip::Zip() = default;
Zip::~Zip() = default;

void Zip::openFile(const std::wstring& archivePath) {
  constexpr const char* place = "System::Zip::openFile";
  std::wstring path = archivePath;
  FileName::expandVariable(path);
  std::replace(path.begin(), path.end(), L'\\', L'/');
  auto archive = std::make_unique<Platform::ZipArchive::Archive>();
  std::string reason;
  if (const int error = archive->open(toNarrow(path), reason); error != 0) {
    if (error > 0) throw makeFailedCallException("SHCreateItemFromParsingName", place, hresultFromWin32(error));
    // The exception below carries just the generic code, so the reason text is kept in the log.
    Log::warn(place, "%s : %s", toNarrow(path).c_str(), reason.c_str());
    throw makeFailedCallException("zipFile->BindToHandler", place, kFailure);
  }
  // Reached only after the new archive has opened: a failed open leaves the earlier archive, tree
  // and index in use.
  root_ = Folder();
  entryByPath_.clear();
  const auto& entries = archive->entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::wstring name = entryName(entries[i].name);
    if (name.empty()) continue;
    const bool isFolder = name.back() == L'/';
    std::vector<std::wstring> parts = splitString(std::wstring_view(name), L'/');
    // "Plugin/" splits into "Plugin" and an empty last part, which is dropped here, leaving one
    // folder part. "Plugin/sample.knf2" also has one folder part, its last part being the file
    // name.
    if (isFolder) parts.pop_back();
    Folder* folder = &root_;
    const size_t folderParts = isFolder ? parts.size() : parts.size() - 1;
    for (size_t p = 0; p < folderParts; ++p) folder = &childFolder(*folder, parts[p]);
    if (isFolder) continue;
    folder->files.emplace_back(parts.back(), i);
    // Folders are not indexed, so findEntry does not find them. A repeated path is still added to
    // the folder's files above, but a lookup by path gives the first entry.
    entryByPath_.emplace(name, i);
  }
  archive_ = std::move(archive);
}

// Reads the archive itself, not the tree, so folder entries (ending in '/') and repeated paths are
// included. The list is empty when no archive is open.
std::vector<Zip::EntryInfo> Zip::getEntryList() const {
  std::vector<EntryInfo> list;
  if (!archive_) return list;
  list.reserve(archive_->entries().size());
  for (const auto& entry : archive_->entries()) list.push_back({entryName(entry.name), entry.unixMode});
  return list;
}

// The prefix is joined as it stands, so it must end in '/' unless it is empty. With a file "a" and
// a folder "P" holding "b", an empty prefix gives "P/b", then "a". Skipping "." or ".." leaves out
// all that lies below it.
void Zip::getFileList(const Folder& folder, const std::wstring& prefix, std::vector<std::wstring>& list) const {
  enumFileList(folder, Folders, [&](const Item& item, const std::wstring& name) {
    if (name != L"." && name != L"..") getFileList(*item.folder, prefix + name + L"/", list);
  });
  enumFileList(folder, NonFolders, [&](const Item&, const std::wstring& name) { list.push_back(prefix + name); });
}

void Zip::enumFileList(const Folder& folder, uint32_t flags,
                       const std::function<void(const Item& item, const std::wstring& name)>& callback) const {
  if (flags & Folders) {
    // The 0 is only a filler and also a valid entry number: a callback tells folders from files by
    // whether item.folder is null.
    for (const auto& [name, child] : folder.folders) callback(Item{child.get(), 0}, name);
  }
  if (flags & NonFolders) {
    for (const auto& [name, entry] : folder.files) callback(Item{nullptr, entry}, name);
  }
}

// The match is exact, case included. place is the calling method's name, so the exception points
// to that method. Callers use archive_ without a test of their own because this throws when it is
// null.
size_t Zip::findEntry(const std::wstring& entryPath, const char* place) const {
  std::wstring path = entryPath;
  std::replace(path.begin(), path.end(), L'\\', L'/');
  const auto it = entryByPath_.find(path);
  if (!archive_ || it == entryByPath_.end())
    throw makeFailedCallException("rootFolder->ParseDisplayName", place, kNotFound);
  return it->second;
}

std::string Zip::getFileText(const std::wstring& entryPath) const {
  constexpr const char* place = "System::Zip::getFileText";
  const size_t entry = findEntry(entryPath, place);
  std::string bytes;
  // As much as the low 32 bits of the size say.
  if (const int error = archive_->read(entry, 0xFFFFFFFFu, bytes); error != 0) {
    throw makeFailedCallException("stream->Read", place, resultCode(error));
  }
  return bytes;
}

void Zip::copyFile(const std::vector<std::wstring>& list, const std::wstring& destination) const {
  constexpr const char* place = "System::Zip::copyFile";
  std::wstring dataFolder = L"%AppData%";
  FileName::expandVariable(dataFolder);
  dataFolder = normalFolder(dataFolder);

  struct Copy {
    size_t entry;
    std::wstring target;
  };
  std::vector<Copy> copies;
  copies.reserve(list.size());
  for (const std::wstring& listed : list) {
    Log::info(place, L"copy : %ls -> %ls", listed.c_str(), destination.c_str());
    std::wstring entryPath = listed;
    std::replace(entryPath.begin(), entryPath.end(), L'\\', L'/');
    const size_t entry = findEntry(entryPath, place);
    if (!isContainedPath(entryPath)) {
      throw makeFormatException(place, "zip entry path leaves the destination folder.", L"%ls", listed.c_str());
    }
    std::wstring target = destination;
    // An empty destination gets no '/', which would turn the relative entry path into an absolute
    // one.
    if (!target.empty() && target.back() != L'/' && target.back() != L'\\') target += L'/';
    target += entryPath;
    FileName::expandVariable(target);
    std::replace(target.begin(), target.end(), L'\\', L'/');
    // Without any '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole target is
    // taken as the name.
    const std::wstring name = lower(target.substr(target.find_last_of(L'/') + 1));
    const bool isProgramFile = std::any_of(std::begin(kProtectedNames), std::end(kProtectedNames),
                                           [&](const wchar_t* n) { return name == n; });
    // Both name and folder must match: with the data folder as destination, "Style.conf" is
    // refused, while "Plugin/style.conf" passes because its folder differs.
    if (isProgramFile && normalFolder(FileName::getDirectoryName(target)) == dataFolder) {
      throw makeFormatException(place, "zip entry would replace a file of the program.", L"%ls", listed.c_str());
    }
    copies.push_back({entry, std::move(target)});
  }
  // Every entry is known to be safe: only now is anything created.
  for (const Copy& copy : copies) File::createDirectory(FileName::getDirectoryName(copy.target) + L"/");
  // A failure here ends the copy at that entry; files extracted before it stay in place.
  for (const Copy& copy : copies) {
    if (const int error = archive_->extract(copy.entry, toNarrow(copy.target)); error != 0) {
      throw makeFailedCallException("fileOperation->PerformOperations", place, resultCode(error));
    }
  }
}

}  // namespace System
