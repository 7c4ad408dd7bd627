#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/ColorText.h"

namespace System {

class File;

// A hash table that also remembers insertion order. Element references stay valid until the
// element is erased or the table cleared.
template <typename V>
class OrderedTable {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

 public:
  using Entry = typename Map::value_type;

  V* find(std::string_view key) {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  const V* find(std::string_view key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  const Entry* findEntry(std::string_view key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &*it;
  }
  // The element for key, inserted default-constructed when absent; second is true when inserted.
  std::pair<Entry*, bool> insert(std::string_view key) {
    auto [it, inserted] = map_.try_emplace(std::string(key));
    if (inserted) order_.push_back(&*it);
    return {&*it, inserted};
  }
  bool erase(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    std::erase(order_, &*it);
    map_.erase(it);
    return true;
  }
  void clear() {
    order_.clear();
    map_.clear();
  }
  void reserve(size_t n) {
    map_.reserve(n);
    order_.reserve(n);
  }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  // Entries in insertion order.
  const std::vector<Entry*>& entries() const { return order_; }

 private:
  Map map_;
  std::vector<Entry*> order_;
};

// Ini-style text files: "[section]" lines and "key=value" lines, UTF-8, read into tables of sections
// and keys with typed access and error texts that name file, line, section and key.
// No locking of its own: the owner decides which thread uses it.
class IniFile {
 public:
  struct VALUE {
    std::string text;
    const IniFile* file = nullptr;
    const VALUE* origin = nullptr;
    int32_t line = 0;

    int32_t toInt() const;
    int32_t toInt(int32_t defaultValue) const;
    float toFloat() const;
    float toFloat(float defaultValue) const;
    double toDouble() const;
    std::wstring toString() const;
    std::wstring toString(const std::wstring& defaultValue) const;
    ColorRGBA toRGBA() const;
    ColorRGBA toRGBA(const ColorRGBA& defaultValue) const;

    std::vector<VALUE> split(const char* separators) const;
    std::wstring getContextText(int32_t line) const;
  };

  using KeyTable = OrderedTable<VALUE>;

  class SectionRef {
   public:
    SectionRef(const std::string& name, const KeyTable& keys) : name_(&name), keys_(&keys) {}
    const std::string& name() const { return *name_; }
    const KeyTable& keys() const { return *keys_; }
    // Throws "ini file parameter undefined." when the key is missing.
    const VALUE& getValue(const char* key) const;
    // The shared undefined value (empty text) when the key is missing.
    const VALUE& findValue(const char* key) const;
    std::wstring getContextText(const char* key) const;

   private:
    const std::string* name_;
    const KeyTable* keys_;
  };

  using SectionTable = OrderedTable<KeyTable>;

  IniFile() = default;
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  struct LoadOptions {
    bool merge = false;        // add to the sections there are instead of replacing them
    bool convertAnsi = false;  // the file is in the legacy code page
  };
  void loadFile(const std::wstring& path);
  void loadFile(const std::wstring& path, LoadOptions options);
  void loadMemory(const char* text);
  // Writes every section to the file: into a temporary file beside it that replaces the target
  // only once complete, so a failed save leaves the previous file as it was.
  void Save(const std::wstring& path) const;

  SectionRef getSection(std::string_view name) const;
  SectionRef getIndexedSection(std::string_view name, int32_t index) const;
  KeyTable& getOrAddSection(std::string_view name);
  VALUE& getOrAddValue(std::string_view section, std::string_view key);
  bool removeSection(std::string_view name) { return sections_.erase(name); }

  const SectionTable& sections() const { return sections_; }
  const std::wstring& path() const { return path_; }
  void setPath(const std::wstring& path) { path_ = path; }

  bool saveOnDestroy = false;

  // Writes "key=value\r\n" with the value in UTF-8.
  static void writeValue(File& file, std::string_view key, std::wstring_view value);

 private:
  struct ParseOptions {
    bool merge = false;        // add to the sections there are instead of replacing them
    bool convertAnsi = false;  // the text is in the legacy code page
    bool fromMemory = false;   // the text is built in, not read from shownPath
  };
  void parse(std::string_view text, ParseOptions options, const std::wstring& shownPath);
  bool findKeyOf(const VALUE* value, const std::string*& section, const std::string*& key) const;

  SectionTable sections_;
  std::wstring path_;
};

}  // namespace System
