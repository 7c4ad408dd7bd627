#pragma once

#include <cstdint>

// How X key symbols become the virtual key codes and characters of the key messages.
// Pure functions; any thread.
namespace Platform::KeyTranslation {

// The virtual key of a key symbol, as the key reads without modifiers (letters and digits by
// their unshifted symbol, punctuation by its US position). 0 for a symbol without one.
uint32_t virtualKeyFromKeysym(uint32_t keysym);

enum Modifier : uint32_t { ModShift = 0x1, ModControl = 0x2, ModAlt = 0x4 };

// The character that typing the symbol gives with the modifiers held: the symbol's own character,
// Enter 13, Backspace 8, Tab 9, Escape 27, and with Control the control characters (letters 1..26,
// "[" 27, "\" 28, "]" 29, "^" 30, "_" 31, Enter 10, Backspace 127, Space 32). 0 when no character
// comes (function and cursor keys, Control with a digit). A character beyond the basic plane is
// returned whole; the window sends it as two units.
uint32_t characterFromKeysym(uint32_t keysym, uint32_t modifiers);

}  // namespace Platform::KeyTranslation
