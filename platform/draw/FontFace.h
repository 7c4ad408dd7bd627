#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/draw/CoverageMask.h"
#include "platform/draw/DrawStatus.h"
#include "platform/draw/FontCollection.h"
#include "platform/draw/Geometry.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace Platform::Draw {

// Metrics of a face in design units (font units, y upwards).
// A face with colour bitmaps only (no outlines) reports the units of its header.
struct FontMetrics {
  uint16_t designUnitsPerEm = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  int16_t lineGap = 0;
  uint16_t capHeight = 0;
  uint16_t xHeight = 0;
  int16_t underlinePosition = 0;
  uint16_t underlineThickness = 0;
  int16_t strikethroughPosition = 0;
  uint16_t strikethroughThickness = 0;
};

// Metrics of one glyph in design units.
struct GlyphMetrics {
  int32_t leftSideBearing = 0;
  uint32_t advanceWidth = 0;
  int32_t rightSideBearing = 0;
  int32_t topSideBearing = 0;
  uint32_t advanceHeight = 0;
  int32_t bottomSideBearing = 0;
  int32_t verticalOriginY = 0;
};

// One layer of a colour glyph (COLR version 0): a glyph outline drawn in a colour of the first
// palette (CPAL), or in the text's colour when foreground is set. Layers are drawn in order.
struct ColorGlyphLayer {
  uint16_t glyph = 0;
  bool foreground = false;
  Color color;  // straight RGBA, unused for the foreground
};

// A colour bitmap glyph (CBDT or sbix) at the face's bitmap size: premultiplied B8G8R8A8 rows and
// where its top-left corner lies from the pen on the baseline, in bitmap pixels (y downwards).
struct ColorBitmap {
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  float left = 0;
  float top = 0;
  float pixelsPerEm = 0;  // the size the bitmap was made for
};

// One step of a glyph's outline in design units (y upwards), as a face keeps it (layer internal).
struct GlyphOutlineStep {
  uint8_t kind;  // 0 move, 1 line, 2 quadratic, 3 cubic
  Point points[3];
};

// An opened font file face (FreeType): design metrics, glyph lookup and glyph outlines.
// Created on any thread; one face is then used by one thread at a time.
class FontFace {
 public:
  static Status create(const Font& font, std::shared_ptr<FontFace>& face);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const FontMetrics& getMetrics() const { return metrics_; }
  // The glyph of a code point; 0 (the missing glyph) when the face has none.
  uint16_t getGlyphIndex(char32_t codePoint) const;
  // The vertical origin is the face's VORG entry when it has that table.
  Status getDesignGlyphMetrics(uint16_t glyph, GlyphMetrics& metrics) const;
  // The glyph the face's vertical substitutions ('vert', 'vrt2') put for the code point's glyph in
  // vertical writing (upright brackets, small kana and the like); the glyph itself when none.
  uint16_t getVerticalGlyph(char32_t codePoint, uint16_t glyph);
  // The glyph's outline at emSize rasterised moved by a quarter-pixel phase (0, 0.25, 0.5 or 0.75
  // on each axis): filled when strokeWidth is 0, else stroked with the width and style. Made once
  // per glyph, size, stroke and phase and kept with the face; null when the outline cannot be read.
  const CoverageMask* getGlyphMask(uint16_t glyph, float emSize, float strokeWidth, const StrokeStyle* style,
                                   const Point& phase);
  // The colour layers of a glyph; false when it has none.
  bool getColorLayers(uint16_t glyph, std::vector<ColorGlyphLayer>& layers) const;
  // The colour bitmap of a glyph; false when the face has none for it.
  bool getColorBitmap(uint16_t glyph, ColorBitmap& bitmap) const;
  // Writes the outline of a glyph at emSize pixels, its baseline origin at (0, 0) and y downwards,
  // into sink as closed figures with the winding fill mode. Metrics and outlines are read from the
  // file once per glyph and kept with the face.
  Status getGlyphRunOutline(float emSize, uint16_t glyph, PathGeometry::Sink& sink) const;

 private:
  FontFace() = default;
  FT_FaceRec_* face_ = nullptr;
  FontMetrics metrics_;
  bool colorBitmaps_ = false;
  // The VORG table: the default origin and the glyphs that differ from it.
  bool hasVerticalOrigins_ = false;
  int16_t defaultVerticalOrigin_ = 0;
  std::unordered_map<uint16_t, int16_t> verticalOrigins_;
  mutable std::unordered_map<uint16_t, GlyphMetrics> metricsCache_;
  struct MaskKey {
    uint16_t glyph;
    uint8_t phase;  // x quarter * 4 + y quarter
    float emSize;
    float strokeWidth;
    const StrokeStyle* style;
    bool operator==(const MaskKey&) const = default;
  };
  struct MaskKeyHash {
    size_t operator()(const MaskKey& k) const;
  };
  std::unordered_map<MaskKey, std::shared_ptr<CoverageMask>, MaskKeyHash> maskCache_;
  mutable std::unordered_map<uint16_t, std::vector<GlyphOutlineStep>> outlineCache_;
  // Shaping for the vertical forms, made on first use, and its answers.
  hb_font_t* shaper_ = nullptr;
  std::unordered_map<char32_t, uint16_t> verticalGlyphs_;
};

}  // namespace Platform::Draw
