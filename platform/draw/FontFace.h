#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/DrawStatus.h"
#include "platform/draw/FontCollection.h"
#include "platform/draw/Geometry.h"

struct FT_FaceRec_;

namespace Platform::Draw {

// Metrics of a face in design units (font units, y upwards).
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
  Status getDesignGlyphMetrics(uint16_t glyph, GlyphMetrics& metrics) const;
  // Writes the outline of a glyph at emSize pixels, its baseline origin at (0, 0) and y downwards,
  // into sink as closed figures with the winding fill mode.
  Status getGlyphRunOutline(float emSize, uint16_t glyph, PathGeometry::Sink& sink) const;

 private:
  FontFace() = default;
  FT_FaceRec_* face_ = nullptr;
  FontMetrics metrics_;
};

}  // namespace Platform::Draw
