#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ColorText.h"
#include "graphics/ComResource.h"
#include "graphics/D2DImageTarget.h"
#include "graphics/RenderTargetDirect3D.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ResourceFontFace.h"
#include "graphics/ResourceStrokeStyle.h"

namespace Media {

// Turns a text with inline control tags into glyph outlines drawn on a GPU image. It lays the text
// out itself: a measuring pass without a target gives the extents the caller sizes the image by,
// then a drawing pass over the same text with the same state machine draws it. Characters appear
// over time (a display speed, waits and page clears), lines are aligned, glyphs get an edge or a
// drop shadow and a strikeout line; colour glyphs (colour layers, bitmaps) are drawn in colour. In
// per-character mode every character goes into its own cell of an atlas and is handed over as an
// image of its own with its position.
//
// Tags ("<" starts one; the first ">" after it ends it; anything else is text):
//   <#text,edge>  colours: six hexadecimal digits or a preset colour's name; empty gives the base
//   <@font>       the font family (empty: the base one)
//   <s size,font,BIS,edge>  size (*n times, +n / -n relative; 1..1000), family, bold/italic/strikeout, edge
//   <p x,y,z>     the pen position (a sign adds to it)
//   <r speed>     characters per second (empty: the base speed)
//   <w secs>      wait; <w*n> waits n seconds per character since the last wait
//   <c secs>      waits, then starts a new page at the first line's place
//
// One object serves one text for one frame on the render object worker: measured (layout without
// a target), drawn once, then dropped. The text is owned by the caller and must outlive it.
class TextDraw : public Resource::StrokeStyleResource {
 public:
  struct Settings {
    const wchar_t* text = L"";  // NUL-terminated; surrogate pairs are read as one code point
    std::wstring fontName;      // empty: the style's "DefaultFamily"
    float size = 34;
    float edgeRatio = 0;    // edge width = size * ratio
    float shadowAlpha = 0;  // above 0: a drop shadow in the edge colour with this alpha instead of an edge
    bool roundJoins = false;
    bool bold = false;
    bool italic = false;
    bool vertical = false;
    float lineAlignment = 0;  // 0, 0.5 or 1
    float characterSpacing = 0;
    float lineSpacing = 0;
    double elapsed = 0;  // seconds since the object began
    double speed = 0;    // characters per second; 0 or less shows everything at once
    System::ColorRGBA textColor{1, 1, 1, 1};
    System::ColorRGBA edgeColor{0, 0, 0, 1};
  };

  struct Line {
    float height = 0;  // line advance
    float ascent = 0;  // baseline from the line's top (half the column in vertical writing)
    float start = 0;   // pen position where the line begins
    float end = 0;     // pen position where it ended
  };

  struct Character {
    int32_t index = 0;
    float time = 0;  // when it becomes visible
    int32_t cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    float centerX = 0, centerY = 0, z = 0;  // layout coordinates
  };

  // Takes the image of one character, its index, time, position (centre, relative to the block's
  // top-left corner) and z.
  using CharacterSink =
      std::function<void(std::unique_ptr<ResourceBuffer> image, int32_t index, float time, float x, float y, float z)>;

  explicit TextDraw(const Settings& settings);
  TextDraw(const TextDraw&) = delete;
  TextDraw& operator=(const TextDraw&) = delete;

  // New inputs; every other state back to its start.
  void initialize(const Settings& settings);

  // One pass over the whole text: measuring without a target, drawing with one.
  void layout(RenderTargetDirect3D* target);
  // Draws the measured text on a created and cleared image, its picture's top-left corner at (x, y)
  // of the image; nothing when no character was placed.
  void drawToResource(D2DImageTarget& buffer, int32_t x = 0, int32_t y = 0);
  // Per-character output: an image of every recorded cell that lies inside the atlas, in order.
  void drawCharacters(ResourceBuffer& atlas, const CharacterSink& sink);
  // The steps of layout(), which the text object also calls one by one to walk the lines.
  void beginLayout();
  bool parseLine();  // false at the end of the text
  void endLine();

  // Per-character mode, set after measuring (reserve the records then).
  bool perCharacter = false;

  // ---- results of the measuring pass ----
  float maxX() const { return maxX_; }
  float maxY() const { return maxY_; }
  float marginLeft() const { return marginLeft_; }
  float marginRight() const { return marginRight_; }
  float marginTop() const { return marginTop_; }
  float marginBottom() const { return marginBottom_; }
  // The image that holds the whole block.
  uint32_t imageWidth() const;
  uint32_t imageHeight() const;
  // The atlas of per-character mode.
  uint32_t atlasWidth() const;
  uint32_t atlasHeight() const;
  int32_t characterCount() const { return characterIndex_; }
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<Character>& characters() { return characters_; }
  // When the character after the last one would appear: the text's whole display time.
  double displayTime() const { return displayTime_; }

 private:
  struct Style {
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
  };
  void setFont(const std::wstring& name, float size, float edge, Style style);
  void setColors(const System::ColorRGBA& text, const System::ColorRGBA& edge);
  void startLine();
  void growLine();
  void placeGlyph(char32_t codePoint);
  void drawGlyph(float x, float y);
  bool drawColorGlyph(float gx, float gy);
  void flushStrikeout();
  // The tag at the cursor (a "<"); false leaves the cursor where it is.
  bool parseTag();
  System::ColorRGBA parseColorValue(const std::wstring& text, const System::ColorRGBA& base) const;

  // Current line and the records of the measuring pass.
  Line line_;
  std::vector<Line> lines_;
  const wchar_t* cursor_ = nullptr;
  float penX_ = 0, penY_ = 0, z_ = 0;
  Resource::FontFace font_;
  // Current style.
  float size_ = 0;
  float edge_ = 0;
  float shadowOffset_ = 0;
  float margin_ = 0;
  float marginShadow_ = 0;
  const Platform::Draw::StrokeStyle* strokeStyle_ = nullptr;
  System::ColorRGBA textColor_, edgeColor_;
  // Timing.
  double secondsPerCharacter_ = 0;
  double nextTime_ = 0;
  int32_t waitCounter_ = 0;
  int32_t characterIndex_ = 0;
  int32_t lineIndex_ = 0;
  int32_t lineCharacters_ = 0;
  std::wstring fontName_;
  // Extents.
  float maxX_ = 0, maxY_ = 0;
  float marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
  int32_t firstDrawn_ = 0;
  // Inputs.
  Settings in_;
  Resource::FontGlyph glyph_;
  // Drawing.
  RenderTargetDirect3D* target_ = nullptr;
  ComResource<Platform::Draw::SolidColorBrush> textBrush_, edgeBrush_;
  bool measured_ = false;
  double displayTime_ = 0;
  int32_t placed_ = 0;  // characters of the measuring pass
  // Atlas.
  float rowX_ = 0, rowHeights_ = 0, rowTallest_ = 0, widestRow_ = 0, totalHeight_ = 0;
  float cellX_ = 0, cellY_ = 0, cellWidth_ = 0, cellHeight_ = 0;
  std::vector<Character> characters_;
  // Pending strikeout segment.
  struct Strikeout {
    float position = 0, thickness = 0, start = 0, end = 0;
    bool pending = false;
  } strikeout_;
  std::vector<Platform::Draw::ColorGlyphLayer> layers_;
  Platform::Draw::ColorBitmap bitmap_;
};

}  // namespace Media
