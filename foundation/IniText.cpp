/*
 * Turns keys and values into text that fits one ini line and back, and builds whole lines from
 * them. Both encode functions test whether the text can stay plain and otherwise use the same
 * escaping loop, which decode reverses. Section names are checked and refused instead.
 */
#include "foundation/IniText.h"

#include "foundation/Exception.h"

namespace System::IniText {

namespace {

constexpr std::string_view kPrefix = "%enc:";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool breaksLine(char c) { return c == '\r' || c == '\n' || c == '\0'; }

std::string encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(kPrefix);
  out.reserve(kPrefix.size() + text.size() + 8);
  for (const char c : text) {
    // '%' is escaped too, or a literal "%41" in the text would decode to "A". The key "a=b"
    // becomes "%enc:a%3Db".
    if (breaksLine(c) || c == '%' || c == '=') {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

std::string encodeValue(std::string_view text) {
  // Left plain, a text beginning with the prefix would be altered by decode, so "%enc:" becomes
  // "%enc:%25enc:".
  bool safe = !text.starts_with(kPrefix);
  for (size_t i = 0; safe && i < text.size(); ++i) safe = !breaksLine(text[i]);
  return safe ? std::string(text) : encoded(text);
}

std::string encodeKey(std::string_view text) {
  bool safe = !text.starts_with(kPrefix) && !text.starts_with(';') && !text.starts_with('[');
  for (size_t i = 0; safe && i < text.size(); ++i) safe = !breaksLine(text[i]) && text[i] != '=';
  return safe ? std::string(text) : encoded(text);
}

bool isEncoded(std::string_view text) { return text.starts_with(kPrefix); }

std::string decode(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::string(text);
  text.remove_prefix(kPrefix.size());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text and be hex; otherwise only the '%' is copied, so "%4"
    // and "%zz" come out unchanged.
    const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // Not written by the encoder: kept as it stands.
      out += text[i];
    }
  }
  return out;
}

bool isSectionName(std::string_view name) {
  // The explicit length keeps the NUL in the search set; the bare literal would end before it.
  return name.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

void appendLine(std::string& out, std::string_view key, std::string_view value) {
  out += encodeKey(key);
  out += '=';
  out += encodeValue(value);
  out += "\r\n";
}

void appendSection(std::string& out, std::string_view name) {
  // Checked before anything is appended, so a throw leaves out unchanged.
  if (!isSectionName(name)) {
    throw makeException("System::IniText::appendSection", "section name holds a line break");
  }
  out += '[';
  out += name;
  out += "]\r\n";
}

}  // namespace System::IniText
