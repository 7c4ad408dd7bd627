/*
 * Opens a font face with FreeType and serves what drawing needs from it: metrics, outlines,
 * coverage masks, vertical forms, colour layers and colour bitmaps. Glyph metrics and outlines are
 * cached in design units, so one copy serves different sizes, while masks are made from scaled
 * outlines per size, stroke and phase. Loading a glyph overwrites the face's single glyph slot and
 * the caches take no lock, so calls on one face must not overlap. The mutex covers only opening
 * and closing faces and setting up the shaper.
 */
#include "platform/draw/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace Platform::Draw {

namespace {

// FreeType wants opening and closing faces of one library serialised; glyph work on a face is the
// face owner's business.
std::mutex& libraryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Started on first use and kept for the life of the process; if FreeType cannot start, this stays
// null, which create checks.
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
  // The 0x1000 bit keeps FreeType's errors apart from the small cairo statuses in the same range:
  // error 3 gives 0x88991003.
  return static_cast<Status>(static_cast<uint32_t>(kDrawFailed) | 0x1000u | (static_cast<uint32_t>(error) & 0xFFFu));
}

FontMetrics readMetrics(FT_Face face) {
  FontMetrics m;
  m.designUnitsPerEm = face->units_per_EM;
  if (m.designUnitsPerEm == 0) {
    // A bitmap-only face keeps its units in the header all the same.
    if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) {
      m.designUnitsPerEm = head->Units_Per_EM;
    }
  }
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // Version 0xFFFF is FreeType's mark for a missing OS/2 table. Bit 7 of fsSelection is the font's
  // request to use its typographic metrics.
  const bool useTypo = os2 && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7));
  if (os2 && os2->version != 0xFFFF && !useTypo && (os2->usWinAscent || os2->usWinDescent)) {
    // The Windows ascent and descent bound the line; the gap is what the horizontal header adds.
    m.ascent = os2->usWinAscent;
    m.descent = os2->usWinDescent;
    if (hhea) {
      // Descender is negative below the baseline, so subtracting it adds depth: 1900, -500 and a
      // gap of 100 make 2500, and Windows values totalling 2400 leave a line gap of 100.
      const int hheaHeight = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
      m.lineGap = static_cast<int16_t>(std::max(0, hheaHeight - (m.ascent + m.descent)));
    }
  } else if (useTypo) {
    m.ascent = static_cast<uint16_t>(std::max<int>(os2->sTypoAscender, 0));
    // The font stores depth below the baseline as a negative number, the metrics as a positive
    // one; a descent above the baseline becomes 0.
    m.descent = static_cast<uint16_t>(std::max<int>(-os2->sTypoDescender, 0));
    m.lineGap = os2->sTypoLineGap;
  } else {
    m.ascent = static_cast<uint16_t>(std::max<int>(face->ascender, 0));
    m.descent = static_cast<uint16_t>(std::max<int>(-face->descender, 0));
    // FreeType's height is the distance between baselines, so what exceeds ascent plus descent is
    // the gap.
    m.lineGap = static_cast<int16_t>(std::max(0, face->height - (face->ascender - face->descender)));
  }
  if (os2 && os2->version != 0xFFFF) {
    m.strikethroughPosition = os2->yStrikeoutPosition;
    m.strikethroughThickness = static_cast<uint16_t>(std::max<int>(os2->yStrikeoutSize, 0));
    // Cap height and x-height exist in the OS/2 table only from version 2 on.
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

// Collects a decomposed outline in design units.
struct OutlineRecorder {
  std::vector<GlyphOutlineStep>* steps;
  static Point at(const FT_Vector* v) { return {static_cast<float>(v->x), static_cast<float>(v->y)}; }
};

// The first number of a step is its kind: 0 move, 1 line, 2 quadratic curve, 3 cubic curve.
// getGlyphRunOutline switches on the same numbers, so both must change together. Returning 0 tells
// FreeType to carry on.
int moveTo(const FT_Vector* to, void* user) {
  static_cast<OutlineRecorder*>(user)->steps->push_back({0, {OutlineRecorder::at(to), {}, {}}});
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  static_cast<OutlineRecorder*>(user)->steps->push_back({1, {OutlineRecorder::at(to), {}, {}}});
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<OutlineRecorder*>(user)->steps->push_back(
      {2, {OutlineRecorder::at(control), OutlineRecorder::at(to), {}}});
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<OutlineRecorder*>(user)->steps->push_back(
      {3, {OutlineRecorder::at(c1), OutlineRecorder::at(c2), OutlineRecorder::at(to)}});
  return 0;
}

// The VORG table (big-endian): version, default origin, count, then (glyph, origin) pairs.
bool readVerticalOrigins(FT_Face face, int16_t& defaultOrigin, std::unordered_map<uint16_t, int16_t>& origins) {
  FT_ULong length = 0;
  // With no buffer and a length of 0, FreeType only reports the table's size; 8 bytes is the
  // header alone.
  if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('V', 'O', 'R', 'G'), 0, nullptr, &length) != 0 || length < 8) return false;
  std::vector<uint8_t> table(length);
  if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('V', 'O', 'R', 'G'), 0, table.data(), &length) != 0) return false;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>((table[at] << 8) | table[at + 1]); };
  defaultOrigin = static_cast<int16_t>(u16(4));
  // The table's own count is capped by the bytes present: a length of 20 allows (20 - 8) / 4 = 3
  // entries, so nothing is read past the end.
  const size_t count = std::min<size_t>(u16(6), (length - 8) / 4);
  for (size_t i = 0; i < count; ++i) origins[u16(8 + i * 4)] = static_cast<int16_t>(u16(10 + i * 4));
  return true;
}

}  // namespace

Status FontFace::create(const Font& font, std::shared_ptr<FontFace>& face) {
  FT_Face ft = nullptr;
  FT_Error error;
  {
    // The lock must end with this block: when a later step fails, made is destroyed on return, and
    // its destructor takes the same non-recursive mutex.
    std::lock_guard lock(libraryMutex());
    if (!library()) return statusFromErrno(ENOMEM);
    error = FT_New_Face(library(), font.file().c_str(), font.faceIndex(), &ft);
  }
  if (error) return statusFromFreeType(error);
  // Outline faces, and faces of colour bitmaps only (emoji), which are drawn scaled.
  const bool bitmaps = FT_HAS_COLOR(ft) && ft->num_fixed_sizes > 0;
  const bool usable = FT_IS_SCALABLE(ft) ? ft->units_per_EM != 0 : bitmaps;
  std::shared_ptr<FontFace> made(new FontFace());
  // From here made owns the FreeType face, so the early returns below close it.
  made->face_ = ft;
  if (usable) made->metrics_ = readMetrics(ft);
  // getGlyphRunOutline divides by the units per em, so a face that yields none is refused.
  if (!usable || made->metrics_.designUnitsPerEm == 0) return statusFromFreeType(FT_Err_Invalid_File_Format);
  made->colorBitmaps_ = bitmaps;
  if (bitmaps && !FT_IS_SCALABLE(ft)) {
    // The largest strike: bitmaps are scaled down to the em size.
    FT_Int best = 0;
    for (FT_Int i = 1; i < ft->num_fixed_sizes; ++i) {
      if (ft->available_sizes[i].y_ppem > ft->available_sizes[best].y_ppem) best = i;
    }
    if (FT_Error e = FT_Select_Size(ft, best)) return statusFromFreeType(e);
  }
  made->hasVerticalOrigins_ = readVerticalOrigins(ft, made->defaultVerticalOrigin_, made->verticalOrigins_);
  // Set only on success; after a failure the caller's pointer is as it was.
  face = std::move(made);
  return kOk;
}

FontFace::~FontFace() {
  std::lock_guard lock(libraryMutex());
  // The shaper's HarfBuzz face holds its own reference to the FreeType face, so either of these
  // two calls may be the one that closes it, and both need the lock.
  if (shaper_) hb_font_destroy(shaper_);
  if (face_) FT_Done_Face(face_);
}

uint16_t FontFace::getGlyphIndex(char32_t codePoint) const {
  // A code point the font does not map gives 0, the missing glyph.
  return static_cast<uint16_t>(FT_Get_Char_Index(face_, codePoint));
}

Status FontFace::getDesignGlyphMetrics(uint16_t glyph, GlyphMetrics& metrics) const {
  if (const auto found = metricsCache_.find(glyph); found != metricsCache_.end()) {
    metrics = found->second;
    return kOk;
  }
  // Unscaled loading gives values in design units, independent of any size selected on the face.
  if (FT_Error e = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
    return statusFromFreeType(e);
  }
  const FT_GlyphSlot slot = face_->glyph;
  FT_BBox box{0, 0, 0, 0};
  // A glyph without points, such as a space, keeps the zero box: its left bearing is 0 and its
  // right bearing the whole advance.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) FT_Outline_Get_CBox(&slot->outline, &box);
  metrics.advanceWidth = static_cast<uint32_t>(std::max<FT_Pos>(slot->metrics.horiAdvance, 0));
  metrics.leftSideBearing = static_cast<int32_t>(box.xMin);
  metrics.rightSideBearing = static_cast<int32_t>(slot->metrics.horiAdvance - box.xMax);
  if (FT_HAS_VERTICAL(face_)) {
    metrics.advanceHeight = static_cast<uint32_t>(std::max<FT_Pos>(slot->metrics.vertAdvance, 0));
    // vertBearingY runs down from the vertical origin to the top of the box, so adding it to the
    // top gives the origin: 800 + 80 = 880.
    metrics.verticalOriginY = static_cast<int32_t>(box.yMax + slot->metrics.vertBearingY);
  } else {
    // Without vertical metrics a glyph advances by ascent plus descent and hangs from the ascent.
    metrics.advanceHeight = metrics_.ascent + metrics_.descent;
    metrics.verticalOriginY = metrics_.ascent;
  }
  // The VORG table overrides the origin found above; glyphs it does not list take its default.
  if (hasVerticalOrigins_) {
    const auto found = verticalOrigins_.find(glyph);
    metrics.verticalOriginY = found != verticalOrigins_.end() ? found->second : defaultVerticalOrigin_;
  }
  // With origin 880, a box from -100 to 800 and an advance of 1000, the top bearing is 80 and the
  // bottom one 1000 - 980 = 20; together with the box's 900 they fill the advance. The widening
  // below keeps the unsigned advance from wrapping when the result is negative.
  metrics.topSideBearing = static_cast<int32_t>(metrics.verticalOriginY - box.yMax);
  metrics.bottomSideBearing =
      static_cast<int32_t>(static_cast<int64_t>(metrics.advanceHeight) - (metrics.verticalOriginY - box.yMin));
  metricsCache_.emplace(glyph, metrics);
  return kOk;
}

// Replays the cached outline into the sink at the given size. The sink is left open, and closing
// it is the caller's part, as in getGlyphMask.
Status FontFace::getGlyphRunOutline(float emSize, uint16_t glyph, PathGeometry::Sink& sink) const {
  auto found = outlineCache_.find(glyph);
  if (found == outlineCache_.end()) {
    if (FT_Error e = FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
      return statusFromFreeType(e);
    }
    std::vector<GlyphOutlineStep> steps;
    // A glyph in another format is cached with no steps, so it succeeds and adds no figures.
    if (face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      OutlineRecorder recorder{&steps};
      FT_Outline_Funcs funcs{};
      funcs.move_to = moveTo;
      funcs.line_to = lineTo;
      funcs.conic_to = conicTo;
      funcs.cubic_to = cubicTo;
      if (FT_Error e = FT_Outline_Decompose(&face_->glyph->outline, &funcs, &recorder)) return statusFromFreeType(e);
    }
    found = outlineCache_.emplace(glyph, std::move(steps)).first;
  }
  sink.setFillMode(FillMode::Winding);
  const double scale = static_cast<double>(emSize) / metrics_.designUnitsPerEm;
  auto map = [scale](const Point& p) {
    // Font outlines have y upwards and drawing has it downwards, hence the sign. At size 16 with
    // 2048 units per em, (1024, 512) becomes (8, -4).
    return Point{static_cast<float>(p.x * scale), static_cast<float>(-p.y * scale)};
  };
  bool open = false;
  for (const GlyphOutlineStep& step : found->second) {
    switch (step.kind) {
      case 0:
        // FreeType reports no end of contour, so each new move closes the figure before it, and
        // the last one is closed after the loop.
        if (open) sink.endFigure(FigureEnd::Closed);
        sink.beginFigure(map(step.points[0]), FigureBegin::Filled);
        open = true;
        break;
      case 1: sink.addLine(map(step.points[0])); break;
      case 2: sink.addQuadraticBezier(map(step.points[0]), map(step.points[1])); break;
      default: sink.addBezier(map(step.points[0]), map(step.points[1]), map(step.points[2])); break;
    }
  }
  if (open) sink.endFigure(FigureEnd::Closed);
  return kOk;
}

// Hashes the bits of the two floats and the address of the style, so styles are told apart by
// object and not by content.
size_t FontFace::MaskKeyHash::operator()(const MaskKey& k) const {
  uint32_t size = 0, width = 0;
  std::memcpy(&size, &k.emSize, 4);
  std::memcpy(&width, &k.strokeWidth, 4);
  size_t h = (static_cast<size_t>(k.glyph) << 8) ^ k.phase;
  h = h * 0x9E3779B97F4A7C15ull ^ size;
  h = h * 0x9E3779B97F4A7C15ull ^ width;
  return h * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(k.style);
}

// Returns a pointer owned by the cache, or null when the outline cannot be built; such a failure
// is not cached and is tried again next time. A blank glyph gives a non-null mask that is empty.
const CoverageMask* FontFace::getGlyphMask(uint16_t glyph, float emSize, float strokeWidth, const StrokeStyle* style,
                                           const Point& phase) {
  // Rounds the phase to quarter pixels so that few masks serve all positions: 0.3 gives 1, drawn
  // at 0.25. A phase of 0.9 would round to 4, a whole pixel on, and is held at 3, drawn at 0.75.
  const int qx = std::clamp(static_cast<int>(phase.x * 4 + 0.5f), 0, 3);
  const int qy = std::clamp(static_cast<int>(phase.y * 4 + 0.5f), 0, 3);
  // A fill ignores the style, so the key drops it and fills with different styles share one mask.
  // The two steps pack into 0 to 15.
  const MaskKey key{glyph, static_cast<uint8_t>(qx * 4 + qy), emSize, strokeWidth, strokeWidth > 0 ? style : nullptr};
  if (const auto found = maskCache_.find(key); found != maskCache_.end()) return found->second.get();
  PathGeometry outline;
  PathGeometry::Sink* sink = outline.open();
  if (!sink || getGlyphRunOutline(emSize, glyph, *sink) != kOk || sink->close() != kOk) return nullptr;
  // A face in steady use draws the same few glyphs; a cache that grows past this starts again.
  constexpr size_t kMasks = 4096;
  // Clearing drops the masks behind pointers returned earlier, so a caller must finish with one
  // mask before asking for the next.
  if (maskCache_.size() >= kMasks) maskCache_.clear();
  // The mask is made at the rounded phase held in the key, so it suits later requests that round
  // to the same step.
  const Point at{qx * 0.25f, qy * 0.25f};
  std::shared_ptr<CoverageMask> mask =
      strokeWidth > 0 ? CoverageMask::stroke(outline, strokeWidth, style, at) : CoverageMask::fill(outline, at);
  return maskCache_.emplace(key, std::move(mask)).first->second.get();
}

// Results are cached by code point alone, so the fallback glyph passed in must be the same on each
// call for a given code point.
uint16_t FontFace::getVerticalGlyph(char32_t codePoint, uint16_t glyph) {
  if (const auto found = verticalGlyphs_.find(codePoint); found != verticalGlyphs_.end()) return found->second;
  if (!shaper_) {
    // Creating the HarfBuzz face changes the FreeType face's reference count, which the destructor
    // also does under this lock.
    std::lock_guard lock(libraryMutex());
    hb_face_t* face = hb_ft_face_create_referenced(face_);
    shaper_ = hb_font_create(face);
    // The HarfBuzz font keeps its own reference to the face, so the local one can go.
    hb_face_destroy(face);
  }
  // The code point shaped alone top to bottom with the vertical forms on.
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(&codePoint), 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  // Fills in only what is still unset, such as the script; the direction has to be set before this
  // or it would be guessed as well.
  hb_buffer_guess_segment_properties(buffer);
  const hb_feature_t features[] = {{HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                                   {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
  hb_shape(shaper_, buffer, features, 2);
  unsigned int count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  // After shaping, the codepoint field holds a glyph index. Several glyphs, or the missing glyph
  // 0, mean there is no usable vertical form, and the glyph passed in is kept.
  const uint16_t vertical = count == 1 && info[0].codepoint != 0 ? static_cast<uint16_t>(info[0].codepoint) : glyph;
  hb_buffer_destroy(buffer);
  verticalGlyphs_.emplace(codePoint, vertical);
  return vertical;
}

bool FontFace::getColorLayers(uint16_t glyph, std::vector<ColorGlyphLayer>& layers) const {
  layers.clear();
  FT_Palette_Data data;
  FT_Color* palette = nullptr;
  // A font without a usable palette still gives its layers, all of them marked as foreground.
  if (FT_Palette_Data_Get(face_, &data) != 0 || data.num_palettes == 0 || FT_Palette_Select(face_, 0, &palette) != 0) {
    palette = nullptr;
  }
  FT_LayerIterator iterator{};
  FT_UInt layerGlyph = 0, colorIndex = 0;
  // Layers come bottom first, so they stack correctly when drawn in list order; the zeroed
  // iterator starts at the first one.
  while (FT_Get_Color_Glyph_Layer(face_, glyph, &layerGlyph, &colorIndex, &iterator)) {
    ColorGlyphLayer layer;
    layer.glyph = static_cast<uint16_t>(layerGlyph);
    // Index 0xFFFF is the font format's way of asking for the text colour; an index beyond the
    // palette is treated the same way.
    if (colorIndex == 0xFFFF || !palette || colorIndex >= data.num_palette_entries) {
      layer.foreground = true;
    } else {
      const FT_Color& c = palette[colorIndex];
      layer.color = {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
    }
    layers.push_back(layer);
  }
  return !layers.empty();
}

bool FontFace::getColorBitmap(uint16_t glyph, ColorBitmap& bitmap) const {
  if (!colorBitmaps_) return false;
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_COLOR) != 0) return false;
  const FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA) return false;
  const FT_Bitmap& source = slot->bitmap;
  bitmap.width = static_cast<int32_t>(source.width);
  bitmap.height = static_cast<int32_t>(source.rows);
  bitmap.left = static_cast<float>(slot->bitmap_left);
  // FreeType measures bitmap_top upwards from the baseline, so it is negated for a y axis that
  // runs down.
  bitmap.top = static_cast<float>(-slot->bitmap_top);
  // The size of the selected strike, against which the bitmap is scaled: a strike of 128 shown at
  // 32 needs a factor of 0.25.
  bitmap.pixelsPerEm = static_cast<float>(face_->size->metrics.y_ppem);
  const size_t row = size_t{source.width} * 4;
  bitmap.pixels.resize(row * source.rows);
  for (unsigned int y = 0; y < source.rows; ++y) {
    // Source rows lie pitch bytes apart, which can differ from width * 4; copying row by row
    // leaves the result tightly packed.
    const unsigned char* from = source.buffer + static_cast<ptrdiff_t>(y) * source.pitch;
    std::copy(from, from + row, bitmap.pixels.begin() + static_cast<ptrdiff_t>(y * row));
  }
  return bitmap.width > 0 && bitmap.height > 0;
}

}  // namespace Platform::Draw
