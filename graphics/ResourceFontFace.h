#pragma once

#include <cstdint>
#include <string>

#include "graphics/ComResource.h"
#include "platform/draw/FontFace.h"

namespace Resource {

// The face the text engine draws with and its metrics in pixels. Used by one render worker.
class FontFace {
 public:
  struct Style {
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool vertical = false;
  };
  // Takes the font manager's face for the family (bold and italic applied) at size pixels.
  void setFont(const std::wstring& family, float size, Style style);

  Media::ComResource<Platform::Draw::FontFace> face;
  Platform::Draw::FontRef font;  // the face's font; a new size or style of the same font keeps the face
  float size = 0;
  bool vertical = false;
  float lineAdvance = 0;         // pixels from one line to the next
  float ascent = 0;              // pixels from a line's top to its baseline
  float strikeoutThickness = 0;  // 0 when strikeout is off
  float strikeoutPosition = 0;   // offset of the strikeout line from the baseline, upwards
  float scale = 0;               // pixels per design unit
};

// A glyph's metrics in pixels as the text engine places it: advances, the offset of its baseline
// origin from the pen, the side bearings and the overhangs (a negative bearing negated, else 0),
// with the code point, the glyph and the face's design metrics for it.
struct GlyphMetrics {
  float advanceX = 0;
  float advanceY = 0;
  float offsetX = 0;
  float offsetY = 0;
  float leftBearing = 0;
  float rightBearing = 0;
  float topBearing = 0;
  float bottomBearing = 0;
  float leftOverhang = 0;
  float rightOverhang = 0;
  float topOverhang = 0;
  float bottomOverhang = 0;
  uint32_t codePoint = 0;
  uint16_t glyph = 0;
  Platform::Draw::GlyphMetrics design;
};

struct FontGlyph : GlyphMetrics {
  // The code point's glyph in horizontal writing; the offsets are 0.
  void setGlyph(FontFace& font, char32_t codePoint);
  // Its vertical form; no overhangs, the offset y at the vertical origin.
  void setGlyphVertical(FontFace& font, char32_t codePoint);
};

// The two fonts of the native controls, from the style setting "Control" of section "Font"
// ("size,face"; the face defaults to "DefaultFamily"): normal (weight 400) and bold (700). The
// window layer applies them to its widgets.
class GdiFontList {
 public:
  struct Font {
    std::wstring faceName;
    std::string family;  // the installed family drawing the face (UTF-8)
    int32_t height = 0;  // character height in pixels
    int32_t weight = 400;
  };

  GdiFontList();

  Font normal;
  Font bold;
};

}  // namespace Resource
