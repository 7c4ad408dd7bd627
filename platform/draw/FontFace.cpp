#include "platform/draw/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace Platform::Draw {

namespace {

// FreeType wants opening and closing faces of one library serialised; glyph work on a face is the
// face owner's business.
std::mutex& libraryMutex() {
  static std::mutex mutex;
  return mutex;
}

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

Status statusFromFreeType(FT_Error error) {
  if (error == 0) return kOk;
  if (error == FT_Err_Out_Of_Memory) return statusFromErrno(ENOMEM);
  if (error == FT_Err_Cannot_Open_Resource) return statusFromErrno(ENOENT);
  return static_cast<Status>(static_cast<uint32_t>(kDrawFailed) | 0x1000u | (static_cast<uint32_t>(error) & 0xFFFu));
}

FontMetrics readMetrics(FT_Face face) {
  FontMetrics m;
  m.designUnitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  const bool useTypo = os2 && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7));
  if (os2 && os2->version != 0xFFFF && !useTypo && (os2->usWinAscent || os2->usWinDescent)) {
    // The Windows ascent and descent bound the line; the gap is what the horizontal header adds.
    m.ascent = os2->usWinAscent;
    m.descent = os2->usWinDescent;
    if (hhea) {
      const int hheaHeight = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
      m.lineGap = static_cast<int16_t>(std::max(0, hheaHeight - (m.ascent + m.descent)));
    }
  } else if (useTypo) {
    m.ascent = static_cast<uint16_t>(std::max<int>(os2->sTypoAscender, 0));
    m.descent = static_cast<uint16_t>(std::max<int>(-os2->sTypoDescender, 0));
    m.lineGap = os2->sTypoLineGap;
  } else {
    m.ascent = static_cast<uint16_t>(std::max<int>(face->ascender, 0));
    m.descent = static_cast<uint16_t>(std::max<int>(-face->descender, 0));
    m.lineGap = static_cast<int16_t>(std::max(0, face->height - (face->ascender - face->descender)));
  }
  if (os2 && os2->version != 0xFFFF) {
    m.strikethroughPosition = os2->yStrikeoutPosition;
    m.strikethroughThickness = static_cast<uint16_t>(std::max<int>(os2->yStrikeoutSize, 0));
    if (os2->version >= 2) {
      m.capHeight = static_cast<uint16_t>(std::max<int>(os2->sCapHeight, 0));
      m.xHeight = static_cast<uint16_t>(std::max<int>(os2->sxHeight, 0));
    }
  }
  if (post) {
    m.underlinePosition = static_cast<int16_t>(post->underlinePosition);
    m.underlineThickness = static_cast<uint16_t>(std::max<long>(post->underlineThickness, 0));
  }
  if (m.strikethroughThickness == 0) {
    // Fonts without the value: the underline's thickness at about a third of the ascent.
    m.strikethroughThickness = m.underlineThickness;
    m.strikethroughPosition = static_cast<int16_t>(m.ascent / 3);
  }
  return m;
}

struct OutlineWriter {
  PathGeometry::Sink* sink;
  double scale;
  bool open = false;
  Point last;

  Point map(const FT_Vector* v) const {
    return {static_cast<float>(v->x * scale), static_cast<float>(-v->y * scale)};
  }
};

int moveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWriter*>(user);
  if (w->open) w->sink->endFigure(FigureEnd::Closed);
  w->last = w->map(to);
  w->sink->beginFigure(w->last, FigureBegin::Filled);
  w->open = true;
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWriter*>(user);
  w->last = w->map(to);
  w->sink->addLine(w->last);
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWriter*>(user);
  w->last = w->map(to);
  w->sink->addQuadraticBezier(w->map(control), w->last);
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWriter*>(user);
  w->last = w->map(to);
  w->sink->addBezier(w->map(c1), w->map(c2), w->last);
  return 0;
}

}  // namespace

Status FontFace::create(const Font& font, std::shared_ptr<FontFace>& face) {
  FT_Face ft = nullptr;
  FT_Error error;
  {
    std::lock_guard lock(libraryMutex());
    if (!library()) return statusFromErrno(ENOMEM);
    error = FT_New_Face(library(), font.file().c_str(), font.faceIndex(), &ft);
  }
  if (error) return statusFromFreeType(error);
  if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
    std::lock_guard lock(libraryMutex());
    FT_Done_Face(ft);
    return statusFromFreeType(FT_Err_Invalid_File_Format);
  }
  std::shared_ptr<FontFace> made(new FontFace());
  made->face_ = ft;
  made->metrics_ = readMetrics(ft);
  face = std::move(made);
  return kOk;
}

FontFace::~FontFace() {
  std::lock_guard lock(libraryMutex());
  FT_Done_Face(face_);
}

uint16_t FontFace::getGlyphIndex(char32_t codePoint) const {
  return static_cast<uint16_t>(FT_Get_Char_Index(face_, codePoint));
}

Status FontFace::getDesignGlyphMetrics(uint16_t glyph, GlyphMetrics& metrics) const {
  if (FT_Error e = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
    return statusFromFreeType(e);
  }
  const FT_GlyphSlot slot = face_->glyph;
  FT_BBox box{0, 0, 0, 0};
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) FT_Outline_Get_CBox(&slot->outline, &box);
  metrics.advanceWidth = static_cast<uint32_t>(std::max<FT_Pos>(slot->metrics.horiAdvance, 0));
  metrics.leftSideBearing = static_cast<int32_t>(box.xMin);
  metrics.rightSideBearing = static_cast<int32_t>(slot->metrics.horiAdvance - box.xMax);
  if (FT_HAS_VERTICAL(face_)) {
    metrics.advanceHeight = static_cast<uint32_t>(std::max<FT_Pos>(slot->metrics.vertAdvance, 0));
    metrics.verticalOriginY = static_cast<int32_t>(box.yMax + slot->metrics.vertBearingY);
  } else {
    metrics.advanceHeight = metrics_.ascent + metrics_.descent;
    metrics.verticalOriginY = metrics_.ascent;
  }
  metrics.topSideBearing = static_cast<int32_t>(metrics.verticalOriginY - box.yMax);
  metrics.bottomSideBearing =
      static_cast<int32_t>(static_cast<int64_t>(metrics.advanceHeight) - (metrics.verticalOriginY - box.yMin));
  return kOk;
}

Status FontFace::getGlyphRunOutline(float emSize, uint16_t glyph, PathGeometry::Sink& sink) const {
  if (FT_Error e = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
    return statusFromFreeType(e);
  }
  sink.setFillMode(FillMode::Winding);
  if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return kOk;
  OutlineWriter writer{&sink, static_cast<double>(emSize) / face_->units_per_EM, false, {}};
  FT_Outline_Funcs funcs{};
  funcs.move_to = moveTo;
  funcs.line_to = lineTo;
  funcs.conic_to = conicTo;
  funcs.cubic_to = cubicTo;
  if (FT_Error e = FT_Outline_Decompose(&face_->glyph->outline, &funcs, &writer)) return statusFromFreeType(e);
  if (writer.open) sink.endFigure(FigureEnd::Closed);
  return kOk;
}

}  // namespace Platform::Draw
