#include "effect/MenuDefineBase.h"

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

MenuDefineBase::MenuDefineBase(const char* category, const std::wstring& namePart, int32_t defaultOrder,
                               const std::wstring& defaultLabel, bool visible)
    : label(defaultLabel),
      order(defaultOrder),
      hide(visible ? 0 : 1),
      section_(makeSection(category, namePart)),
      group_(section_.c_str()),
      label_(group_, "label", &label, defaultLabel),
      order_(group_, "order", &order, defaultOrder),
      hide_(group_, "hide", &hide, visible ? 0 : 1),
      binding_(group_, *userSettings_) {}

MenuDefineBase::~MenuDefineBase() = default;

std::wstring MenuDefineBase::getDisplayName() const { return getName(); }

}  // namespace Menu
