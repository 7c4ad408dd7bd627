/*
 * Picks the font face for a family and style and turns its design-unit metrics into pixels.
 * FontFace::setFont comes first: it fixes the face and the scale that the FontGlyph setters then
 * read. Opened faces are kept in a small list per thread, so switching between a few fonts does
 * not reopen them. GdiFontList stands apart and derives two control fonts from one setting string.
 */
#include "graphics/ResourceFontFace.h"

#include <algorithm>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

// The faces this thread opened last, with the glyphs they have read: a face serves one thread at a
// time, and the texts of the next frames mostly use the same few.
std::shared_ptr<Draw::FontFace> openFace(const Draw::Font& font) {
  struct Open {
    std::string file;
    int32_t index;
    std::shared_ptr<Draw::FontFace> face;
  };
  // One list per thread, so no lock is needed and a face found here is not handed to another
  // thread by this function.
  static thread_local std::vector<Open> recent;
  constexpr size_t kKept = 8;
  for (size_t i = 0; i < recent.size(); ++i) {
    // The file alone does not identify a face, because a font collection holds several under
    // different indices.
    if (recent[i].index == font.faceIndex() && recent[i].file == font.file()) {
      // Moves entry i to the front and shifts the ones before it back by one: with i = 2, A B C
      // becomes C A B. The list thus stays ordered by last use.
      std::rotate(recent.begin(), recent.begin() + static_cast<ptrdiff_t>(i),
                  recent.begin() + static_cast<ptrdiff_t>(i) + 1);
      return recent.front().face;
    }
  }
  std::shared_ptr<Draw::FontFace> made;
  // A failed open throws before the insert, so the list never holds an empty face.
  if (const Draw::Status s = Draw::FontFace::create(font, made); s != Draw::kOk) {
    throw System::makeFailedCallException("font->CreateFontFace", "Resource::FontFace::setFont", s);
  }
  recent.insert(recent.begin(), {font.file(), font.faceIndex(), made});
  // The last entry is the least recently used. Dropping it releases just the list's reference; a
  // holder of the shared pointer keeps the face alive.
  if (recent.size() > kKept) recent.pop_back();
  return made;
}

}  // namespace

void FontFace::setFont(const std::wstring& family, float fontSize, Style style) {
  const auto [bold, italic, strikeout, isVertical] = style;
  const Draw::FontRef font =
      Media::Direct2DService::Get().fontManager.getFont(family, {.bold = bold, .italic = italic});
  // Only a different file or index replaces the face; a mere change of size, strikeout or
  // direction goes on to recompute the numbers below. The local font hides the member, hence
  // this->font.
  if (!face || !this->font || font->file() != this->font->file() || font->faceIndex() != this->font->faceIndex()) {
    face.set(openFace(*font));
    this->font = font;
  }
  size = fontSize;
  vertical = isVertical;
  const Draw::FontMetrics& m = face.get()->getMetrics();
  // With 2048 units per em and size 32 the scale is 1/64, so an ascent of 1800 units becomes
  // 28.125 pixels.
  scale = size / m.designUnitsPerEm;
  if (vertical) {
    // In vertical writing the baseline runs through the middle of the column and columns are one
    // em apart: size 32 gives ascent 16 and advance 32, whatever the face's own ascent is.
    ascent = size * 0.5f;
    lineAdvance = size;
  } else {
    ascent = m.ascent * scale;
    lineAdvance = (m.ascent + m.lineGap + m.descent) * scale;
  }
  strikeoutPosition = m.strikethroughPosition * scale;
  strikeoutThickness = strikeout ? m.strikethroughThickness * scale : 0.0f;
}

namespace {

// Expects g.design to be filled and font.scale to be set, so it runs after readDesignMetrics.
void setMetrics(GlyphMetrics& g, const FontFace& font, bool vertical) {
  const Draw::GlyphMetrics& d = g.design;
  const float scale = font.scale;
  g.advanceX = static_cast<float>(d.advanceWidth) * scale;
  g.advanceY = static_cast<float>(d.advanceHeight) * scale;
  g.leftBearing = static_cast<float>(d.leftSideBearing) * scale;
  g.rightBearing = static_cast<float>(d.rightSideBearing) * scale;
  g.topBearing = static_cast<float>(d.topSideBearing) * scale;
  g.bottomBearing = static_cast<float>(d.bottomSideBearing) * scale;
  // At scale 1/64 a bearing of -64 units is -1 pixel and gives an overhang of 1; a positive
  // bearing gives 0, as does any bearing in vertical writing.
  auto overhang = [vertical](float bearing) { return !vertical && bearing < 0 ? -bearing : 0.0f; };
  g.leftOverhang = overhang(g.leftBearing);
  g.rightOverhang = overhang(g.rightBearing);
  g.topOverhang = overhang(g.topBearing);
  g.bottomOverhang = overhang(g.bottomBearing);
}

// Looks up g.glyph, which the caller must have set; place names that caller in the exception.
void readDesignMetrics(GlyphMetrics& g, const FontFace& font, const char* place) {
  if (const Draw::Status s = font.face.get()->getDesignGlyphMetrics(g.glyph, g.design); s != Draw::kOk) {
    throw System::makeFailedCallException("fontFace->GetDesignGlyphMetrics", place, s);
  }
}

}  // namespace

void FontGlyph::setGlyph(FontFace& font, char32_t cp) {
  codePoint = cp;
  glyph = font.face.get()->getGlyphIndex(cp);
  readDesignMetrics(*this, font, "Resource::FontGlyph::setGlyph");
  setMetrics(*this, font, false);
  offsetX = 0;
  offsetY = 0;
}

void FontGlyph::setGlyphVertical(FontFace& font, char32_t cp) {
  codePoint = cp;
  Draw::FontFace& face = *font.face.get();
  // The horizontal glyph index is looked up first because getVerticalGlyph takes it as an input.
  glyph = face.getVerticalGlyph(cp, face.getGlyphIndex(cp));
  readDesignMetrics(*this, font, "Resource::FontGlyph::setGlyphVertical");
  setMetrics(*this, font, true);
  offsetX = 0;
  // The origin is in design units and needs the same scale as the other metrics.
  offsetY = static_cast<float>(design.verticalOriginY) * font.scale;
}

GdiFontList::GdiFontList() {
  Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) throw System::makeException("Resource::GdiFontList::GdiFontList", "setting service not created.");
  const std::vector<System::IniFile::VALUE> parts = settings->fontSection.get("Control").split(",");
  // The cast drops any fraction: "12.7" gives a height of 12.
  const auto height = static_cast<int32_t>(parts[0].toFloat());
  const std::wstring face =
      parts.size() >= 2 ? parts[1].toString() : settings->fontSection.find("DefaultFamily").toString(L"Yu Gothic UI");
  const std::string family = Media::Direct2DService::Get().writeFactory->resolveFamily(face);
  normal = {face, family, height, 400};
  bold = {face, family, height, 700};
}

}  // namespace Resource
