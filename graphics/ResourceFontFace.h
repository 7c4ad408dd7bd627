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
  float size = 0;
  bool vertical = false;
  float lineAdvance = 0;         // pixels from one line to the next
  float ascent = 0;              // pixels from a line's top to its baseline
  float strikeoutThickness = 0;  // 0 when strikeout is off
  float strikeoutPosition = 0;   // offset of the strikeout line from the baseline, upwards
  float scale = 0;               // pixels per design unit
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
