// Key symbols to the virtual keys and characters of the key messages. Key symbols are the X
// keyboard's numbers (0xff.. for the keys without a character).
#include "platform/window/KeyTranslation.h"

#include <gtest/gtest.h>

#include "platform/window/WindowTypes.h"

namespace {

using namespace Platform::KeyTranslation;
namespace VK = Platform::VirtualKey;

TEST(KeyTranslationTest, KeysHaveTheirVirtualKeyCodes) {
  const struct {
    uint32_t keysym;
    uint32_t virtualKey;
  } cases[] = {
      {'a', 'A'},
      {'z', 'Z'},
      {'A', 'A'},
      {'0', '0'},
      {'9', '9'},
      {0xffbe, VK::F1},
      {0xffc7, VK::F10},
      {0xffc9, 0x7B},
      {0xffd5, VK::F24},
      {0xff0d, VK::Return},
      {0xff8d, VK::Return},
      {0xff08, VK::Back},
      {0xff09, VK::Tab},
      {0xff1b, VK::Escape},
      {' ', VK::Space},
      {0xff51, VK::Left},
      {0xff52, VK::Up},
      {0xff53, VK::Right},
      {0xff54, VK::Down},
      {0xff55, VK::Prior},
      {0xff56, VK::Next},
      {0xff50, VK::Home},
      {0xff57, VK::End},
      {0xff63, VK::Insert},
      {0xffff, VK::Delete},
      {0xffb0, VK::Numpad0},
      {0xffb9, 0x69},
      {0xffab, VK::Add},
      {0xffe1, VK::Shift},
      {0xffe4, VK::Control},
      {0xffe9, VK::Menu},
      {0xff67, VK::Apps},
      {';', VK::Oem1},
      {'-', VK::OemMinus},
      {'/', VK::Oem2},
      {'[', VK::Oem4},
      {'\\', VK::Oem5},
      {']', VK::Oem6},
      {'\'', VK::Oem7},
      {'@', VK::Oem3},
      {0xff23, VK::Convert},
      {0xff22, VK::NonConvert},
      {0xff2a, VK::Kanji},
      {0x1234, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(virtualKeyFromKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

TEST(KeyTranslationTest, TypingGivesTheCharacterOrTheControlCharacter) {
  const struct {
    uint32_t keysym;
    uint32_t modifiers;
    uint32_t character;
  } cases[] = {
      {'a', 0, 'a'},
      {'A', ModShift, 'A'},
      {'1', 0, '1'},
      {'!', ModShift, '!'},
      {0x4e9c, 0, 0},           // a legacy symbol number without a character
      {0x1003042, 0, 0x3042},   // あ as a Unicode key symbol
      {0x101f600, 0, 0x1f600},  // beyond the basic plane: one wide character
      {'a', ModControl, 1},
      {'c', ModControl, 3},
      {'Z', ModControl | ModShift, 26},
      {'[', ModControl, 27},
      {'\\', ModControl, 28},
      {']', ModControl, 29},
      {'^', ModControl | ModShift, 30},
      {'_', ModControl | ModShift, 31},
      {' ', ModControl, ' '},
      {'5', ModControl, 0},  // Control with a digit types nothing
      {0xff08, 0, 8},        // Backspace
      {0xff08, ModControl, 127},
      {0xff0d, 0, 13},  // Enter
      {0xff0d, ModControl, 10},
      {0xff8d, 0, 13},  // Enter of the keypad
      {0xff09, 0, 9},   // Tab
      {0xff09, ModControl, 0},
      {0xff1b, 0, 27},     // Escape
      {0xffff, 0, 0},      // Delete
      {0xffbe, 0, 0},      // F1
      {0xff51, 0, 0},      // Left
      {0xffb5, 0, '5'},    // keypad 5 with Num Lock
      {'q', ModAlt, 'q'},  // Alt keeps the character (it comes as a system character)
      {'e', ModControl | ModAlt, 'e'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(characterFromKeysym(c.keysym, c.modifiers), c.character) << std::hex << c.keysym << " " << c.modifiers;
  }
}

}  // namespace
