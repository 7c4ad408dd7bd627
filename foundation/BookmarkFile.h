#pragma once

#include <string>
#include <vector>

namespace System::BookmarkFile {

// One folder bookmark of "explorer.ini".
struct Bookmark {
  std::wstring name;
  std::wstring path;  // the folder text as the view held it, path variables not expanded

  bool operator==(const Bookmark&) const = default;
};

// The sections "bookmark.0", "bookmark.1", ... up to the first one missing or lacking "name" or
// "path"; a file that cannot be read gives what was read before it failed (none when missing).
std::vector<Bookmark> read(const std::wstring& path);
// Writes the list anew; throws System::Error when the file cannot be written, which leaves the
// previous file as it was.
void write(const std::wstring& path, const std::vector<Bookmark>& bookmarks);

}  // namespace System::BookmarkFile
