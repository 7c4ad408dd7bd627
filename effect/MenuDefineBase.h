#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"

namespace Menu {

// The user's label, order and hide settings of one menu entry, kept in variables of its owner and
// bound to the section of the user settings file: read when this is built, written back (keys
// added when missing) when it is destroyed. UI thread only; the variables must outlive it.
class MenuDefineSettings {
 public:
  MenuDefineSettings(std::string section, std::wstring* label, int32_t* order, int32_t* hide,
                     const std::wstring& defaultLabel, int32_t defaultOrder, int32_t defaultHide);
  MenuDefineSettings(const MenuDefineSettings&) = delete;
  MenuDefineSettings& operator=(const MenuDefineSettings&) = delete;

  const std::string& section() const { return section_; }

 private:
  std::string section_;
  System::Singleton<Setting::UserSettingFile> userSettings_;  // kept until the values are written back
  System::Config group_;
  System::Config::String label_;
  System::Config::Int order_;
  System::Config::Int hide_;
  System::Config::Binding binding_;
};

// An entry that a menu offers from a registry (an effect, an alias, a movement, a movement preset,
// a preset colour). The user's label, order and hide settings live in the section
// "<category>.<name>" of the user settings file: read when the definition is built, written back
// (keys added when missing) when it is destroyed.
// Built, read, changed and destroyed on the UI thread only. Not copyable or movable: the settings
// group points into the definition.
class MenuDefineBase {
 public:
  MenuDefineBase(const char* category, const std::wstring& namePart, int32_t defaultOrder,
                 const std::wstring& defaultLabel, bool visible);
  virtual ~MenuDefineBase();
  MenuDefineBase(const MenuDefineBase&) = delete;
  MenuDefineBase& operator=(const MenuDefineBase&) = delete;

  virtual const std::wstring& getName() const = 0;
  // The text a menu shows; the name unless a definition translates it.
  virtual std::wstring getDisplayName() const;

  const std::string& section() const { return settings_.section(); }

  // Read and changed in place by the menus and the menu-settings dialogs.
  std::wstring label;
  int32_t order = 0;
  int32_t hide = 0;  // nonzero: menus leave the definition out (the registry's lists still hold it)

 private:
  MenuDefineSettings settings_;
};

// The one comparison every definition list is sorted with: ascending order, no second key (equal
// orders come out in no defined order).
inline bool lessOrder(const MenuDefineBase* a, const MenuDefineBase* b) { return a->order < b->order; }

template <typename Define>
void sortDefines(std::vector<Define*>& list) {
  std::sort(list.begin(), list.end(), [](const Define* a, const Define* b) { return lessOrder(a, b); });
}

// Every definition of a registry map (name -> definition), sorted.
template <typename Map>
std::vector<typename Map::mapped_type*> sortedDefines(Map& map) {
  std::vector<typename Map::mapped_type*> list;
  list.reserve(map.size());
  for (auto& entry : map) list.push_back(&entry.second);
  sortDefines(list);
  return list;
}

// The distinct non-empty labels of a sorted list, each at its first occurrence.
template <typename Define>
std::vector<std::wstring> collectLabels(const std::vector<Define*>& sorted) {
  std::vector<std::wstring> labels;
  for (const Define* d : sorted) {
    if (!d->label.empty() && std::find(labels.begin(), labels.end(), d->label) == labels.end()) {
      labels.push_back(d->label);
    }
  }
  return labels;
}

}  // namespace Menu
