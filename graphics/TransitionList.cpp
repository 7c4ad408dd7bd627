/*
 * Builds one ordered table of wipes, fixed shapes first and image files after them, plus a list of
 * names numbered by table position, so a chosen number leads straight back to its entry.
 */
#include "graphics/TransitionList.h"

#include <numbers>

#include "foundation/FileName.h"

namespace Resource {

TransitionList::TransitionList() { entries_.reserve(6); }

void TransitionList::load(const BuiltinShapes& shapes) {
  // In a unit square a centred circle needs a diameter of sqrt(2), about 1.41, to reach the
  // corners.
  entries_.push_back(
      {L"ワイプ(円)", &shapes[BuiltinShapes::Circle], std::numbers::sqrt2_v<float>, L"", TransitionEntry::Shape});
  entries_.push_back({L"ワイプ(四角)", &shapes[BuiltinShapes::Diamond], 2.0f, L"", TransitionEntry::Shape});
  entries_.push_back({L"ワイプ(時計)", &shapes[BuiltinShapes::Square], 1.0f, L"", TransitionEntry::Clock});
  entries_.push_back({L"ワイプ(横)", &shapes[BuiltinShapes::Square], 1.0f, L"", TransitionEntry::Horizontal});
  entries_.push_back({L"ワイプ(縦)", &shapes[BuiltinShapes::Square], 1.0f, L"", TransitionEntry::Vertical});
  entries_.push_back({L"ワイプ(星型)", &shapes[BuiltinShapes::Star], 3.0f, L"", TransitionEntry::Shape});
  entries_.push_back({L"ワイプ(ハート)", &shapes[BuiltinShapes::Heart], 2.2f, L"", TransitionEntry::Shape});

  for (std::wstring& path : System::FileName::listMatchingFiles(L"%Transition%", "*.png")) {
    // Braced initialisers run left to right, so the name is read before path is moved from.
    entries_.push_back(
        {System::FileName::getNameWithoutExtension(path), nullptr, 1.0f, std::move(path), TransitionEntry::Shape});
  }
  for (size_t i = 0; i < entries_.size(); ++i) names_.add(static_cast<int32_t>(i), entries_[i].name);
}

// Null for an index out of range; the pointer holds only until entries_ grows.
const TransitionEntry* TransitionList::getTransition(int32_t index) const {
  if (index < 0 || index >= getCount()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

}  // namespace Resource
