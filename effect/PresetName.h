#pragma once

#include <string_view>

namespace Effect {

// Whether a name the user entered can stand as one part of a preset or palette file name: not
// empty, and without ".", "/" or "\" (which would change the file's group or leave its folder).
bool isValidPresetName(std::wstring_view name);

// The message shown when such a name is refused.
inline constexpr const wchar_t* kInvalidNameMessage = L"名前に使用できない文字が含まれています";

}  // namespace Effect
