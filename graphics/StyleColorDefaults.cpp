/*
 * Holds the built-in colour text for each style key and finds it by name. The values stay text:
 * nothing here parses them, so a mistyped colour shows up only where a brush is made from it. Keys
 * must match those in the brush table of StyleBrushList letter for letter; a few further keys,
 * such as the Log ones, are not in that table.
 */
#include "graphics/StyleColorDefaults.h"

#include <cstring>

namespace Resource {

namespace {

// Both members point at string literals, so a row owns nothing. A value may carry an alpha pair or
// a second colour: "3a78c040" ends in 40, which is 64 of 255, about a quarter; "1c3048,2c62a8" is
// a list of two, needed where StyleBrushList asks one key for entries 0 and 1.
struct DefaultColor {
  const char* key;
  const char* value;
};

// The section "Color" of the "style.conf" installed with the program.
constexpr DefaultColor kDefaults[] = {
    {"Background", "202020"},
    {"WindowBorder", "3c3c3c"},
    {"WindowSeparator", "101010"},
    {"Grouping", "2b2b2b"},
    {"GroupingHover", "363636"},
    {"GroupingSelect", "3b4660"},
    {"Border", "5a5a5a"},
    {"BorderFocus", "8fb4ff"},
    {"BorderSelect", "ffd050"},
    {"Footer", "181818"},
    {"FooterProgress", "1c3048,2c62a8"},
    {"TitleHeader", "2a2a2a"},
    {"Text", "e8e8e8"},
    {"TextDisable", "808080"},
    {"TextSelect", "ffffff"},
    {"ButtonBody", "333333"},
    {"ButtonBodyHover", "404040"},
    {"ButtonBodyPress", "505050"},
    {"ButtonBodyDisable", "262626"},
    {"ButtonBodySelect", "3a5a8c"},
    {"SliderCursor", "e8e8e8"},
    {"SliderThumbBody", "5a5a5a"},
    {"SliderThumbBodyFocus", "7aa2e0"},
    {"SliderThumbBorder", "202020"},
    {"TrackBarRange", "3a78c0"},
    {"ZoomGauge", "7aa2e0"},
    {"ZoomGaugeHover", "a0c0f0"},
    {"ZoomGaugeOff", "3a3a3a"},
    {"ZoomGaugeOffHover", "505050"},
    {"Layer", "262626"},
    {"LayerHeader", "2e2e2e"},
    {"LayerHover", "343434"},
    {"LayerDisable", "1a1a1a"},
    {"LayerSelect", "303848"},
    {"LayerRange", "3a78c040"},
    {"LayerRangeFrame", "3a78c0"},
    {"ObjectVideo", "3d6fb0,5c8fd0"},
    {"ObjectVideoSelect", "80b0f0"},
    {"ObjectVideoFilter", "3d9a6a,5cba8a"},
    {"ObjectVideoFilterSelect", "80e0b0"},
    {"ObjectVideoEffect", "2f7f8f,4f9faf"},
    {"ObjectVideoEffectSelect", "70d0e0"},
    {"ObjectAudio", "a84848,c86868"},
    {"ObjectAudioSelect", "f09090"},
    {"ObjectAudioFilter", "a86a30,c88a50"},
    {"ObjectAudioFilterSelect", "f0b070"},
    {"ObjectAudioEffect", "985080,b870a0"},
    {"ObjectAudioEffectSelect", "e0a0d0"},
    {"ObjectControl", "7a6aa8,9a8ac8"},
    {"ObjectControlSelect", "c0b0f0"},
    {"ClippingObject", "ffffff60"},
    {"ObjectTempBuffer", "ffd05060"},
    {"ClippingObjectMask", "00000080"},
    {"ObjectHover", "ffffff30"},
    {"ObjectSection", "00000060"},
    {"ObjectWaveform", "ffffffc0,ffffff60"},
    {"FrameRangeSelect", "3a78c040"},
    {"FrameRangeOutside", "00000060"},
    {"FrameCursor", "ff5050"},
    {"FrameCursorWide", "ff505040"},
    {"PlayerCursor", "50ff50"},
    {"GuideLine", "ffd05080"},
    {"GridLine", "ffffff40"},
    {"Anchor", "ff4040"},
    {"AnchorLine", "ff404080"},
    {"AnchorIn", "40a0ff"},
    {"AnchorOut", "ffa040"},
    {"AnchorSelect", "ffff40"},
    {"AnchorHover", "ffffff"},
    {"AnchorEdge", "000000"},
    {"HandleX", "ff4040"},
    {"HandleY", "40ff40"},
    {"HandleZ", "4080ff"},
    {"HandleXHover", "ff9090"},
    {"HandleYHover", "90ff90"},
    {"HandleZHover", "90b0ff"},
    {"OutsideDisplay", "101010"},
    {"LevelMeterRed", "ff3030,502020"},
    {"LevelMeterYellow", "ffd030,504020"},
    {"LevelMeterGreen", "30d050,204028"},
    {"CenterGroup", "ffa0ff"},
    {"LogVerbose", "cccccc"},
    {"LogInfo", "ffffff"},
    {"LogPlugin", "7fff7f"},
    {"LogScript", "7fff7f"},
    {"LogWarn", "ffff7f"},
    {"LogError", "ff7f7f"},
};

}  // namespace

// A linear, case-sensitive search; the first row wins if a key stands twice. key must not be null,
// as strcmp reads it at once. The result points at a string literal, so it is not freed and stays
// valid as long as the program runs.
const char* defaultStyleColor(const char* key) {
  for (const DefaultColor& d : kDefaults) {
    if (std::strcmp(d.key, key) == 0) return d.value;
  }
  // Callers must test for this before reading the text. "BorderHalf", for example, is an index
  // name of the brushes but not a key.
  return nullptr;
}

}  // namespace Resource
