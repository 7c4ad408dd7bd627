#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw/FontCollection.h"
#include "platform/draw/TextFactory.h"

namespace Media {

// One registered font family: its menu definition (the user's label, order and hide flag, kept in
// the user settings section "Font." + key) and the face it stands for.
struct FontDefine {
  // The menu-definition part. The menu definitions of the effect registry bind these values to
  // the user settings (FontManager::bindMenuDefines); until then they hold their defaults.
  std::string key;     // the family name in UTF-8
  std::wstring label;  // "label"
  int32_t order = 0;   // "order"
  int32_t hide = 0;    // "hide"
  int32_t defaultOrder = 0;
  int32_t defaultHide = 0;

  std::wstring name;  // the family name, also the key of the font map
  Platform::Draw::FontRef font;

  const std::wstring& getName() const { return name; }
  std::string getSettingSection() const { return "Font." + key; }
};

// The installed font families, listed once at start-up, and the face to use for a family name with
// bold and italic applied. Part of the Direct2D service.
// Filled and read on the UI thread; getFont() is also called by render workers, which only read
// the map (it never changes after start-up).
class FontManager {
 public:
  FontManager() { fonts_.max_load_factor(1.0f); }
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // Registers every non-italic face of the factory's collection under its four-style family name
  // (the first face of a name wins). A failure inside one family skips the rest of that family
  // with a WARN line; a failure to get the collection is raised.
  void registerFont(const Platform::Draw::TextFactory& writeFactory);
  // The face for a family name: the registered one (bold adds 200 to its weight, italic asks for
  // the italic style), or for a name that is not registered the style's "DefaultFamily" face.
  struct Emphasis {
    bool bold = false;
    bool italic = false;
  };
  Platform::Draw::FontRef getFont(const std::wstring& name, Emphasis emphasis) const;

  // Every definition sorted by name (natural order) and by order value. Both sorts are unstable.
  std::vector<FontDefine*> getFontDefineList();
  std::vector<FontDefine*> getFontMenuDefineList();

  // Hands every definition to the menu-definition mechanism, which reads its user settings.
  void bindMenuDefines(const std::function<void(FontDefine&)>& bind);

  size_t size() const { return fonts_.size(); }
  const FontDefine* find(const std::wstring& name) const;

  // Names compared as the system's sort order does for users: letter case, symbols, kana type
  // and character width ignored, digit runs compared as numbers. -1, 0 or 1.
  static int compareName(const std::wstring& a, const std::wstring& b);

 private:
  std::unordered_map<std::wstring, FontDefine> fonts_{8};
  int32_t nextNumber_ = 0;
  const Platform::Draw::TextFactory* writeFactory_ = nullptr;
};

}  // namespace Media
