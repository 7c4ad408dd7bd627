#include "platform/window/KeyTranslation.h"

#include <gdk/gdk.h>

#include "platform/window/WindowTypes.h"

namespace Platform::KeyTranslation {

namespace {

namespace VK = VirtualKey;

struct SymbolKey {
  uint32_t keysym;
  uint32_t virtualKey;
};

// Keys without a character, and keys whose code does not follow from their character.
constexpr SymbolKey kSymbolKeys[] = {
    {0xff08, VK::Back},
    {0xff09, VK::Tab},
    {0xfe20, VK::Tab},
    {0xff0b, VK::Clear},
    {0xff0d, VK::Return},
    {0xff8d, VK::Return},
    {0xff13, VK::Pause},
    {0xff6b, VK::Pause},
    {0xff14, VK::Scroll},
    {0xff15, VK::Snapshot},
    {0xff61, VK::Snapshot},
    {0xff1b, VK::Escape},
    {0xffff, VK::Delete},
    {0xff9f, VK::Delete},
    {0xff50, VK::Home},
    {0xff95, VK::Home},
    {0xff51, VK::Left},
    {0xff96, VK::Left},
    {0xff52, VK::Up},
    {0xff97, VK::Up},
    {0xff53, VK::Right},
    {0xff98, VK::Right},
    {0xff54, VK::Down},
    {0xff99, VK::Down},
    {0xff55, VK::Prior},
    {0xff9a, VK::Prior},
    {0xff56, VK::Next},
    {0xff9b, VK::Next},
    {0xff57, VK::End},
    {0xff9c, VK::End},
    {0xff58, VK::Clear},
    {0xff9d, VK::Clear},
    {0xff60, VK::Select},
    {0xff63, VK::Insert},
    {0xff9e, VK::Insert},
    {0xff67, VK::Apps},
    {0xff6a, VK::Help},
    {0xff7f, VK::NumLock},
    {0xff80, VK::Space},
    {0xff89, VK::Tab},
    {0xffaa, VK::Multiply},
    {0xffab, VK::Add},
    {0xffac, VK::Separator},
    {0xffad, VK::Subtract},
    {0xffae, VK::Decimal},
    {0xffaf, VK::Divide},
    {0xffe1, VK::Shift},
    {0xffe2, VK::Shift},
    {0xffe3, VK::Control},
    {0xffe4, VK::Control},
    {0xffe5, VK::Capital},
    {0xffe6, VK::Capital},
    {0xffe7, VK::Menu},
    {0xffe8, VK::Menu},
    {0xffe9, VK::Menu},
    {0xffea, VK::Menu},
    {0xfe03, VK::Menu},
    {0xffeb, VK::LeftWin},
    {0xffec, VK::RightWin},
    {0xff21, VK::Kanji},
    {0xff2a, VK::Kanji},
    {0xff22, VK::NonConvert},
    {0xff23, VK::Convert},
    {0xff27, 0xF2},
    // Punctuation by its place on the US keyboard, and the keys of the Japanese one.
    {';', VK::Oem1},
    {':', VK::Oem1},
    {'=', VK::OemPlus},
    {',', VK::OemComma},
    {'-', VK::OemMinus},
    {'.', VK::OemPeriod},
    {'/', VK::Oem2},
    {'`', VK::Oem3},
    {'@', VK::Oem3},
    {'[', VK::Oem4},
    {'\\', VK::Oem5},
    {0xa5, VK::Oem5},
    {']', VK::Oem6},
    {'\'', VK::Oem7},
    {'^', VK::Oem7},
    {'<', VK::Oem102},
    {' ', VK::Space},
};

}  // namespace

uint32_t virtualKeyFromKeysym(uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return VK::LetterA + (keysym - 'a');
  if (keysym >= 'A' && keysym <= 'Z') return VK::LetterA + (keysym - 'A');
  if (keysym >= '0' && keysym <= '9') return VK::Digit0 + (keysym - '0');
  if (keysym >= 0xffb0 && keysym <= 0xffb9) return VK::Numpad0 + (keysym - 0xffb0);
  if (keysym >= 0xffbe && keysym <= 0xffbe + (VK::F24 - VK::F1)) return VK::F1 + (keysym - 0xffbe);
  for (const SymbolKey& k : kSymbolKeys) {
    if (k.keysym == keysym) return k.virtualKey;
  }
  return 0;
}

uint32_t characterFromKeysym(uint32_t keysym, uint32_t modifiers) {
  const bool control = (modifiers & ModControl) != 0;
  const bool alt = (modifiers & ModAlt) != 0;
  switch (keysym) {
    case 0xff08: return control && !alt ? 127 : 8;  // BackSpace
    case 0xff0d:
    case 0xff8d: return control && !alt ? 10 : 13;  // Return, KP_Enter
    case 0xff09:
    case 0xfe20: return control ? 0 : 9;  // Tab, ISO_Left_Tab
    case 0xff1b: return 27;               // Escape
    case 0xffff:
    case 0xff9f: return 0;  // Delete gives no character
    default: break;
  }
  const uint32_t c = gdk_keyval_to_unicode(keysym);
  if (c == 0) return 0;
  if (control && !alt) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    switch (c) {
      case '[': return 27;
      case '\\': return 28;
      case ']': return 29;
      case '^': return 30;
      case '_': return 31;
      case ' ': return ' ';
      default: return 0;
    }
  }
  return c;
}

}  // namespace Platform::KeyTranslation
