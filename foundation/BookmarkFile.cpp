#include "foundation/BookmarkFile.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

namespace System::BookmarkFile {

std::vector<Bookmark> read(const std::wstring& path) {
  std::vector<Bookmark> list;
  try {
    IniFile file;
    file.loadFile(path);
    for (int32_t i = 0;; ++i) {
      const std::string section = formatNarrow("%s.%d", "bookmark", i);
      if (!file.sections().find(section)) break;
      const IniFile::SectionRef ref = file.getSection(section);
      Bookmark b;
      b.name = ref.getValue("name").toString(L"");
      b.path = ref.getValue("path").toString(L"");
      list.push_back(std::move(b));
    }
  } catch (const Error&) {
    // A missing file or a broken section ends the reading; what was read stays.
  }
  return list;
}

void write(const std::wstring& path, const std::vector<Bookmark>& bookmarks) {
  IniFile file;
  for (size_t i = 0; i < bookmarks.size(); ++i) {
    const std::string section = formatNarrow("%s.%d", "bookmark", static_cast<int>(i));
    file.getOrAddSection(section);
    file.getOrAddValue(section, "name").text = toNarrow(bookmarks[i].name);
    file.getOrAddValue(section, "path").text = toNarrow(bookmarks[i].path);
  }
  // The file is replaced only once the new one is complete.
  file.Save(path);
}

}  // namespace System::BookmarkFile
