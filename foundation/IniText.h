#pragma once

#include <string>
#include <string_view>

// Keys and values of ini-style files (settings, history and list files, project and scene files) in
// a form that cannot break the "key=value" line structure. A text that is safe as it stands is
// written unchanged; any other is written as "%enc:" followed by its bytes with '%', '=', CR, LF and
// NUL as %XX (a text that itself begins with "%enc:" is encoded too), so every byte string reads back
// exactly. The ini reader decodes both forms as it reads a line.
namespace System::IniText {

// For the value part of a line: encoded when it holds CR, LF or NUL.
std::string encodeValue(std::string_view text);
// For the key part: also when it holds "=" or begins with ";" or "[" (a comment or a section line).
std::string encodeKey(std::string_view text);
// Whether the text carries the encoded form's prefix.
bool isEncoded(std::string_view text);
// The original bytes of either form; a text without the prefix is returned as it is.
std::string decode(std::string_view text);

// Whether the text can stand between "[" and "]" on a section line: no LF, which ends the line, and
// no NUL. Section names are never encoded (the readers take the line as it stands); a CR inside the
// brackets reads back as it is.
bool isSectionName(std::string_view name);

// The one way every writer of a line-based file puts down its lines, ending each in CR LF.
// "key=value" with key and value encoded as needed.
void appendLine(std::string& out, std::string_view key, std::string_view value);
// "[name]"; throws when the name is not a section name, so that no name can open lines of its own.
void appendSection(std::string& out, std::string_view name);

}  // namespace System::IniText
