/*
 * Ties a menu entry's label, order and hide values to one section of the user settings, named from
 * its category and name.
 */
#include "effect/MenuDefineBase.h"

#include <utility>

#include "foundation/Text.h"

namespace Menu {

namespace {

std::string makeSection(const char* category, const std::wstring& namePart) {
  std::string section = category;
  section += '.';
  section += System::toNarrow(namePart);
  return section;
}

}  // namespace

// Members are built in the order of their declaration: group_ takes its name from section_,
// because the parameter has already been moved from, and binding_ comes last since it covers the
// three values registered in group_.
MenuDefineSettings::MenuDefineSettings(std::string section, std::wstring* label, int32_t* order, int32_t* hide,
                                       const std::wstring& defaultLabel, int32_t defaultOrder, int32_t defaultHide)
    : section_(std::move(section)),
      group_(section_.c_str()),
      label_(group_, "label", label, defaultLabel),
      order_(group_, "order", order, defaultOrder),
      hide_(group_, "hide", hide, defaultHide),
      binding_(group_, *userSettings_) {}

// settings_ is declared after the three variables it points to, so it is destroyed first and they
// still exist for the write-back.
MenuDefineBase::MenuDefineBase(const char* category, const std::wstring& namePart, int32_t defaultOrder,
                               const std::wstring& defaultLabel, bool visible)
    : label(defaultLabel),
      order(defaultOrder),
      hide(visible ? 0 : 1),
      settings_(makeSection(category, namePart), &label, &order, &hide, defaultLabel, defaultOrder, visible ? 0 : 1) {}

MenuDefineBase::~MenuDefineBase() = default;

std::wstring MenuDefineBase::getDisplayName() const { return getName(); }

}  // namespace Menu
