/*
 * Converts between UTF-8, wide text and iconv code pages, substituting what does not convert
 * instead of failing. The UTF-8 readers share decoded and the writers share appendEncoded; their
 * keepBytes flag chooses whether undecodable bytes survive as U+DC80..U+DCFF or end as U+FFFD.
 * isValidUtf8 runs the same decodeOne, so validation and decoding agree on what is bad. Code page
 * text passes through iconv one buffer at a time, and falls back to the UTF-8 path when iconv
 * cannot open the page. Each conversion opens its own iconv descriptor, so calls share no state.
 */
#include "platform/system/Encoding.h"

#include <glib.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace Platform::Encoding {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i. Returns kReplacement for a bad sequence.
char32_t decodeOne(std::string_view text, size_t& i, bool& valid) {
  // text[i] must exist. valid is only ever cleared here, so the caller sets it to true beforehand.
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  // The smallest code point that needs this length; a lower result is an overlong form, as C0 80
  // is for 0.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte or F8..FF: step over one byte, so that the caller's loop moves on.
    ++i;
    valid = false;
    return kReplacement;
  }
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence without consuming it: E2 82 41 gives one U+FFFD,
      // and 41 is then read as "A".
      i = j;
      valid = false;
      return kReplacement;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
  }
  i = j;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    valid = false;
    return kReplacement;
  }
  return cp;
}

constexpr char32_t kKeptByteFirst = 0xDC80;
constexpr char32_t kKeptByteLast = 0xDCFF;

void encodeOne(std::string& out, char32_t cp, bool keepBytes) {
  // Has to come before the surrogate check below, which would turn a kept byte into U+FFFD. U+DCE2
  // gives back the byte E2.
  if (keepBytes && cp >= kKeptByteFirst && cp <= kKeptByteLast) {
    out.push_back(static_cast<char>(cp - 0xDC00));
    return;
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then 6 and 6.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as -1, not null; mapped to null here so that callers can test the
  // handle and the closer does not run on -1.
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(cd);
}

// A bad sequence becomes U+FFFD, or with keepBytes its first byte alone becomes U+DC80 + byte and
// the bytes after it are read again, so that every byte of the text comes back from wideToUtf8.
std::wstring decoded(std::string_view text, bool keepBytes) {
  std::wstring out;
  // Each pass consumes at least one byte and adds one character, so this is enough for any input.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    size_t next = i;
    bool valid = true;
    const char32_t cp = decodeOne(text, next, valid);
    if (valid || !keepBytes) {
      out.push_back(static_cast<wchar_t>(cp));
      i = next;
    } else {
      // With E2 82 41 the bytes become U+DCE2, U+DC82 and "A": next is dropped and only the first
      // byte is consumed.
      out.push_back(static_cast<wchar_t>(0xDC00 + b));
      ++i;
    }
  }
  return out;
}

}  // namespace

std::wstring utf8ToWide(std::string_view text) { return decoded(text, false); }
std::wstring utf8ToWideKeepingBytes(std::string_view bytes) { return decoded(bytes, true); }

namespace {

void appendEncoded(std::string& out, std::wstring_view text, bool keepBytes) {
  for (wchar_t c : text) {
    // A negative wchar_t turns into a value above 0x10FFFF here, which encodeOne replaces with
    // U+FFFD.
    const auto cp = static_cast<char32_t>(c);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else {
      encodeOne(out, cp, keepBytes);
    }
  }
}

std::string encoded(std::wstring_view text, bool keepBytes) {
  std::string out;
  out.reserve(text.size());
  appendEncoded(out, text, keepBytes);
  return out;
}

}  // namespace

void appendUtf8(std::string& out, std::wstring_view text) { appendEncoded(out, text, true); }
std::string wideToUtf8(std::wstring_view text) { return encoded(text, true); }
void appendDisplayUtf8(std::string& out, std::wstring_view text) { appendEncoded(out, text, false); }
std::string wideToDisplayUtf8(std::wstring_view text) { return encoded(text, false); }

std::string displayUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  // The detour through kept bytes gives one U+FFFD for each bad byte, where utf8ToWide would give
  // one for a whole broken sequence.
  return wideToDisplayUtf8(utf8ToWideKeepingBytes(bytes));
}

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  bool valid = true;
  while (i < bytes.size() && valid) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    decodeOne(bytes, i, valid);
  }
  return valid;
}

std::wstring codePageToWide(std::string_view bytes, const char* codePage) {
  IconvHandle cd = openIconv("WCHAR_T", codePage);
  if (!cd) return utf8ToWide(bytes);
  std::wstring out;
  out.reserve(bytes.size());
  auto* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  wchar_t buffer[256];
  while (inLeft > 0) {
    auto* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    const size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
    // Appended before the result is looked at, since iconv may have converted characters before it
    // stopped.
    out.append(buffer, (sizeof(buffer) - outLeft) / sizeof(wchar_t));
    if (r == static_cast<size_t>(-1)) {
      // Only the buffer was full; in and inLeft already stand past the converted part, so the next
      // pass continues from there with an empty buffer.
      if (errno == E2BIG) continue;
      // An invalid or truncated sequence: replace one byte and go on.
      out.push_back(static_cast<wchar_t>(kReplacement));
      // iconv leaves in at the start of the offending sequence. Moving on by one byte guarantees
      // that the loop ends and lets the following bytes convert by themselves.
      ++in;
      --inLeft;
    }
  }
  return out;
}

std::string wideToCodePage(std::wstring_view text, const char* codePage) {
  IconvHandle cd = openIconv(codePage, "WCHAR_T");
  if (!cd) return wideToUtf8(text);
  std::string out;
  out.reserve(text.size() * 2);
  auto* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
  // iconv counts bytes, not characters, on the wide side too.
  size_t inLeft = text.size() * sizeof(wchar_t);
  char buffer[512];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof(buffer) - outLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      out.push_back('?');
      in += sizeof(wchar_t);
      // Skips one whole wide character to stay aligned; the check keeps the unsigned count from
      // wrapping below zero.
      inLeft = inLeft >= sizeof(wchar_t) ? inLeft - sizeof(wchar_t) : 0;
    }
  }
  return out;
}

std::wstring foldCompatibilityAndCase(std::wstring_view text) {
  // Plain ASCII is its own compatibility form and folds to lower case: the common case of file and
  // effect names skips the two conversions and GLib's tables.
  if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; })) {
    std::wstring out(text);
    for (wchar_t& c : out) {
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
  }
  const std::string utf8 = wideToUtf8(text);
  gchar* normal = g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFKC);
  // GLib returns null for invalid UTF-8, which kept bytes produce in utf8; such a name comes back
  // unchanged, its case unfolded.
  if (!normal) return std::wstring(text);
  gchar* folded = g_utf8_casefold(normal, -1);
  g_free(normal);
  if (!folded) return std::wstring(text);
  std::wstring out = utf8ToWide(folded);
  g_free(folded);
  return out;
}

}  // namespace Platform::Encoding
