/*
 * Maps variables such as %Log% to folders and expands them at the front of paths, beside helpers
 * that cut paths apart, list folders, stamp file names and read file-dialog filters. getVariable
 * defines the variables itself when the table is empty, so expansion needs no earlier call. The
 * filter functions share one walk over the label and pattern pairs and differ in the visitor they
 * pass, whose true result ends the walk.
 */
#include "foundation/FileName.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <mutex>
#include <regex>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/FileIo.h"
#include "platform/system/Process.h"

namespace System::FileName {

namespace {

// Built once by the first expansion (before any other thread starts), only read afterwards.
std::mutex g_mutex;
// Names are stored with both percent signs. An empty table means not defined yet, which
// resetVariableList relies on.
std::vector<std::pair<std::wstring, std::wstring>> g_variables;

size_t lastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

std::wstring lastPart(const std::wstring& path) {
  const size_t sep = lastSeparator(path);
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

std::wstring asciiLower(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return s;
}

// Walks the patterns of a filter string: visit(pairIndex, pattern) for each pattern of each pair.
template <typename Visit>
void forEachPattern(const wchar_t* filter, Visit&& visit) {
  if (!filter) return;
  const wchar_t* p = filter;
  int pair = 0;
  // In "Image\0*.png;*.jpg\0\0" the label is skipped with its NUL, the two patterns are visited as
  // pair 0, and the empty label after them ends the walk.
  while (*p) {
    const wchar_t* label = p;
    p += std::wcslen(label) + 1;
    const std::wstring patterns = p;
    p += patterns.size() + 1;
    for (const std::wstring& pattern : splitString(std::wstring_view(patterns), L';')) {
      if (visit(pair, pattern)) return;
    }
    ++pair;
  }
}

// The extension a pattern contributes: what follows "*.", lower-cased; empty when it contributes none.
bool patternExtension(const std::wstring& pattern, std::wstring& extension) {
  // "*.PNG" gives "png" and "*.*" gives "*", while "*." succeeds with an empty extension. On false
  // the output is left untouched.
  if (pattern.size() < 2 || pattern[0] != L'*' || pattern[1] != L'.') return false;
  extension = asciiLower(pattern.substr(2));
  return true;
}

}  // namespace

void initializeVariableList() {
  int error = 0;
  const std::string exe = Platform::Process::executablePath(error);
  if (exe.empty()) {
    errno = error;
    throw makeLastErrorException("GetModuleFileNameW", "System::FileName::initializeVariableList");
  }
  const size_t slash = exe.find_last_of('/');
  if (slash == std::string::npos) {
    throw makeFailedCallException("PathCchRemoveFileSpec", "System::FileName::initializeVariableList",
                                  hresultFromWin32(EINVAL));
  }
  // The root keeps its slash: "/app" gives "/", where "/opt/app" gives "/opt".
  initializeVariableList(toWide(exe.substr(0, slash == 0 ? 1 : slash)));
}

void initializeVariableList(const std::wstring& install) {
  std::vector<std::pair<std::wstring, std::wstring>> table;
  table.emplace_back(L"%AppInstall%", install);

  std::wstring data = install + L"/data";
  if (!Platform::FileIo::isDirectory(toNarrow(data))) data = File::getSystemDirectory() + L"/kinelo2";
  File::createDirectory(data);
  table.emplace_back(L"%AppData%", data);

  static const std::pair<const wchar_t*, const wchar_t*> kFolders[] = {
      {L"%Plugin%", L"Plugin"},         {L"%Script%", L"Script"},
      {L"%Default%", L"Default"},       {L"%Alias%", L"Alias"},
      {L"%Preset%", L"Preset"},         {L"%Figure%", L"Figure"},
      {L"%Transition%", L"Transition"}, {L"%Language%", L"Language"},
      {L"%Backup%", L"Backup"},         {L"%Log%", L"Log"},
      {L"%Package%", L"Package"}};
  for (const auto& [name, folder] : kFolders) {
    const std::wstring path = data + L"/" + folder;
    File::createDirectory(path);
    table.emplace_back(name, path);
  }
  // The folders are made before the lock is taken, so lookups wait only for the move and see the
  // old table or the whole new one.
  std::lock_guard lock(g_mutex);
  g_variables = std::move(table);
}

void resetVariableList() {
  std::lock_guard lock(g_mutex);
  g_variables.clear();
}

std::wstring getVariable(const std::wstring& name) {
  bool empty;
  {
    std::lock_guard lock(g_mutex);
    empty = g_variables.empty();
  }
  // The lock was given up above because initializeVariableList locks the same mutex, which is not
  // recursive; holding it here would deadlock.
  if (empty) initializeVariableList();
  std::lock_guard lock(g_mutex);
  for (const auto& [n, folder] : g_variables) {
    if (n == name) return folder;
  }
  return {};
}

void expandVariable(std::wstring& path) {
  if (path.size() < 3 || path[0] != L'%') return;
  const size_t close = path.find(L'%', 1);
  // "%%/a" has close at 1 and no name between the signs, so it stays as it is. For "%Log%/a.txt"
  // close is 4 and name becomes "%Log%".
  if (close == std::wstring::npos || close == 1) return;
  const std::wstring name = path.substr(0, close + 1);
  const std::wstring folder = getVariable(name);
  if (folder.empty()) return;
  replaceAll(path, name, folder);
}

std::wstring expandedPath(std::wstring path) {
  expandVariable(path);
  return path;
}

std::wstring getDirectoryName(const std::wstring& path) {
  const size_t sep = lastSeparator(path);
  // The separator itself is dropped, so "/a.txt" gives an empty string, as does a bare name.
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

std::wstring getNameWithoutExtension(const std::wstring& path) {
  const std::wstring name = lastPart(path);
  const size_t dot = name.find_last_of(L'.');
  // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".conf" gives an empty name.
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring getExtension(const std::wstring& path) {
  // The dot is searched in the last part alone, so "v1.2/readme" has no extension.
  const std::wstring name = lastPart(path);
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : asciiLower(name.substr(dot + 1));
}

std::vector<std::wstring> listMatchingFiles(const std::wstring& folder, const std::string& pattern) {
  std::wstring expanded = folder;
  expandVariable(expanded);
  std::vector<Platform::FileIo::DirEntry> files;
  std::vector<std::wstring> paths;
  if (Platform::FileIo::listDirectory(toNarrow(expanded), files) != 0) return paths;
  for (const auto& f : files) {
    if (f.isDirectory || !Platform::FileIo::matchWildcard(pattern, f.name)) continue;
    // The name keeps its own bytes, those that are not UTF-8 too: the listed path opens the file
    // it was listed for, and two names that differ only there stay two. A link to nothing opens
    // nothing.
    const std::wstring name = toWideKeepingBytes(f.name);
    if (!f.isFile) {
      Log::warn("System::FileName::listMatchingFiles", L"not a readable file, not listed : %ls/%ls", expanded.c_str(),
                name.c_str());
    } else {
      paths.push_back(expanded + L"/" + name);
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::wstring makeTimeStampFileName(const std::wstring& folder, const std::wstring& base,
                                   const std::wstring& extension) {
  const auto t = Platform::Process::localTime();
  wchar_t part[260];
  const int n = std::swprintf(part, 260, L"%ls_%02d-%02d-%02d_%02d-%02d-%02d-%03d", base.c_str(), t.year, t.month,
                              t.day, t.hour, t.minute, t.second, t.millisecond);
  // swprintf returns a negative number when the text does not fit the 260 characters with its
  // terminator; the base then stands without a time stamp.
  const std::wstring stamped = n < 0 ? base : std::wstring(part);
  std::wstring path = folder + stamped + L"." + extension;
  expandVariable(path);
  // Two names asked for within one millisecond would name one file, the second overwriting the
  // first: a name already taken gets "_2", "_3", ..., which sort after it.
  for (int k = 2; File::exists(path) && k < 1000; ++k) {
    // Each try starts again from the unexpanded parts, so the suffix is replaced and does not
    // grow: "_2", then "_3", with 999 as the last.
    path = folder + stamped + L"_" + std::to_wstring(k) + L"." + extension;
    expandVariable(path);
  }
  return path;
}

std::vector<std::wstring> getFilterExtensions(const wchar_t* filter) {
  std::vector<std::wstring> list;
  forEachPattern(filter, [&](int, const std::wstring& pattern) {
    std::wstring ext;
    if (patternExtension(pattern, ext) && !ext.empty() && ext[0] != L'*') list.push_back(ext);
    return false;
  });
  return list;
}

// The result counts from 1, with 0 for no match, unlike the index getFilterExtension takes, which
// counts from 0. If pair 1 holds "*.txt", "A.TXT" gives 2. A pattern such as "*.tar.gz" matches no
// name, since getExtension returns only what follows the last dot.
int findFilterIndex(const wchar_t* filter, const std::wstring& fileName) {
  const std::wstring ext = getExtension(fileName);
  int found = 0;
  forEachPattern(filter, [&](int pair, const std::wstring& pattern) {
    std::wstring patternExt;
    if (patternExtension(pattern, patternExt) && patternExt != L"*" && patternExt == ext) {
      found = pair + 1;
      return true;
    }
    return false;
  });
  return found;
}

std::wstring getFilterExtension(const wchar_t* filter, int index) {
  std::wstring result;
  forEachPattern(filter, [&](int pair, const std::wstring& pattern) {
    // Earlier pairs are passed over by returning false; reaching a later one means the wanted pair
    // had no usable pattern, so the walk ends with an empty result.
    if (pair != index) return pair > index;
    std::wstring ext;
    if (patternExtension(pattern, ext)) {
      result = ext;
      return true;
    }
    return false;
  });
  return result;
}

}  // namespace System::FileName
