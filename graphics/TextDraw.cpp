/*
 * Lays out a text with inline tags and draws it, whole or as one cell per character in an atlas.
 * The same layout code runs twice: the first pass, with measured_ false, records line heights,
 * extents, margins and the show time, and the second, started by drawToResource, reads them back
 * to align lines and place glyphs. initialize must come first, then a measuring layout, then
 * drawing. Within a pass parseLine walks cursor_ through the text, hands tags to parseTag and
 * characters to placeGlyph and drawGlyph, and moves the pen and the time at which the next
 * character appears.
 */
#include "graphics/TextDraw.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <regex>

#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "graphics/ResourceBrush.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/CoverageMask.h"

namespace Media {

namespace Draw = Platform::Draw;

namespace {

constexpr const char* kDrawPlace = "Media::TextDraw::drawGlyph";

// The part of v above the whole number below it, in [0, 1).
float fractionOf(float v) { return v - std::floor(v); }

// The tag patterns, compiled once; none of their groups can hold ">".
enum Pattern { ColorTag, FontTag, SizeTag, PositionTag, SpeedTag, WaitTag, ClearTag, HexColor, PatternCount };

// Indexed by the enum, so the rows must keep its order. The match starts behind the "<": in
// "s*1.5,,B,2>" SizeTag finds the size *1.5, an empty font name, the style B and the edge 2.
const std::wregex& pattern(Pattern which) {
  static const std::array<std::wregex, PatternCount> patterns = {
      std::wregex(L"^#([^,>]*)?(?:,([^,>]*))?>", std::regex::ECMAScript),
      std::wregex(L"^@([^>]*)?>", std::regex::ECMAScript),
      std::wregex(L"^s([*+-]?[0-9.]+)?(?:,([^,>]*))?(?:,([BIS]*))?(?:,([0-9.]+))?>", std::regex::ECMAScript),
      std::wregex(L"^p([+-]?[0-9.]+)?(?:,([+-]?[0-9.]+))?(?:,([+-]?[0-9.]+))?>", std::regex::ECMAScript),
      std::wregex(L"^r([0-9.]+)?>", std::regex::ECMAScript),
      std::wregex(L"^w([*]?[0-9.]+)>", std::regex::ECMAScript),
      std::wregex(L"^c([*]?[0-9.]+)?>", std::regex::ECMAScript),
      std::wregex(L"^[0-9a-fA-F]{6}$", std::regex::ECMAScript),
  };
  return patterns[which];
}

using Match = std::match_results<const wchar_t*>;

bool present(const Match& m, size_t group) { return m[group].matched && m[group].length() > 0; }

// A number of a tag in the "C" locale, its leading sign included; false when none can be read.
template <typename T>
bool toNumber(const std::wstring& text, T& value) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) narrow.push_back(static_cast<char>(c));
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  bool negative = false;
  // from_chars takes no leading plus, so the sign is read here and applied at the end.
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  // Reading stops at the first character that does not fit: "1.2.3" gives 1.2, and a lone "."
  // fails.
  const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr == begin) return false;
  if (negative) value = -value;
  return true;
}

// A sign makes a size or position relative: "+5" adds to the current value, "5" replaces it.
bool isSigned(const std::wstring& text) { return !text.empty() && (text[0] == L'+' || text[0] == L'-'); }

std::wstring defaultFamily() {
  std::wstring family = L"Yu Gothic UI";
  if (Setting::SettingService* settings = Setting::SettingService::instance()) {
    family = settings->fontSection.find("DefaultFamily").toString(family);
  }
  return family;
}

}  // namespace

TextDraw::TextDraw(const Settings& settings) { initialize(settings); }

void TextDraw::initialize(const Settings& settings) {
  const Resource::FontFace keptFont = font_;  // an open face serves the next text too
  // Only the pointer to the characters is copied, so the caller's text must stay alive until the
  // drawing is done.
  in_ = settings;
  if (!in_.text) in_.text = L"";
  if (in_.fontName.empty()) in_.fontName = defaultFamily();
  line_ = {};
  lines_.clear();
  cursor_ = in_.text;
  penX_ = penY_ = z_ = 0;
  font_ = keptFont;
  size_ = edge_ = shadowOffset_ = margin_ = marginShadow_ = 0;
  strokeStyle_ = nullptr;
  textColor_ = in_.textColor;
  edgeColor_ = in_.edgeColor;
  secondsPerCharacter_ = nextTime_ = 0;
  waitCounter_ = characterIndex_ = lineIndex_ = lineCharacters_ = 0;
  fontName_.clear();
  maxX_ = maxY_ = marginLeft_ = marginRight_ = marginTop_ = marginBottom_ = 0;
  firstDrawn_ = 0;
  glyph_ = {};
  target_ = nullptr;
  textBrush_.reset();
  edgeBrush_.reset();
  // Makes the next layout a measuring pass; the image and atlas sizes mean something only after
  // it.
  measured_ = false;
  displayTime_ = 0;
  placed_ = 0;
  perCharacter = false;
  rowX_ = rowHeights_ = rowTallest_ = widestRow_ = totalHeight_ = 0;
  cellX_ = cellY_ = cellWidth_ = cellHeight_ = 0;
  characters_.clear();
  strikeout_ = {};
}

// Rounded up so that no part of a pixel is cut: margins of 3 and 5.2 around 100.5 make 108.7, so
// 109 pixels.
uint32_t TextDraw::imageWidth() const { return static_cast<uint32_t>(std::ceil(marginLeft_ + maxX_ + marginRight_)); }
uint32_t TextDraw::imageHeight() const { return static_cast<uint32_t>(std::ceil(marginTop_ + maxY_ + marginBottom_)); }
uint32_t TextDraw::atlasWidth() const { return static_cast<uint32_t>(std::ceil(widestRow_)); }
uint32_t TextDraw::atlasHeight() const { return static_cast<uint32_t>(std::ceil(totalHeight_)); }

void TextDraw::setFont(const std::wstring& name, float size, float edge, Style style) {
  size = std::clamp(size, 1.0f, 1000.0f);
  edge = std::max(edge, 0.0f);
  font_.setFont(name, size,
                {.bold = style.bold, .italic = style.italic, .strikeout = style.strikeout, .vertical = in_.vertical});
  size_ = size;
  edge_ = edge;
  strokeStyle_ = in_.roundJoins ? roundStyle() : nullptr;
  shadowOffset_ = in_.shadowAlpha > 0 ? size * 0.05f : 0.0f;
  // Half of the stroke lies outside the outline, and one pixel more is kept. Edge 4 and size 40
  // with a shadow give shadowOffset_ 2, margin_ 3 and marginShadow_ 5; the larger is used at the
  // right and bottom, where the shadow falls.
  margin_ = edge * 0.5f + 1;
  marginShadow_ = margin_ + shadowOffset_;
}

void TextDraw::setColors(const System::ColorRGBA& text, const System::ColorRGBA& edge) {
  if (!target_) return;
  textColor_ = text;
  edgeColor_ = edge;
  textBrush_.set(Resource::ColorBrush::create(text));
  System::ColorRGBA edgeBrush = edge;
  // The edge brush also paints the shadow, so the shadow's alpha goes into it: an edge alpha of
  // 0.8 and a shadow alpha of 0.5 give 0.4.
  if (in_.shadowAlpha > 0) edgeBrush.a *= in_.shadowAlpha;
  edgeBrush_.set(Resource::ColorBrush::create(edgeBrush));
}

// Called after a font change in mid-line. Height and ascent come from the same font, the one with
// the largest advance so far, and a smaller font leaves the line as it is.
void TextDraw::growLine() {
  if (font_.lineAdvance > line_.height) {
    line_.height = font_.lineAdvance;
    line_.ascent = font_.ascent;
  }
}

void TextDraw::beginLayout() {
  setFont(in_.fontName, in_.size, in_.size * in_.edgeRatio, {.bold = in_.bold, .italic = in_.italic});
  setColors(in_.textColor, in_.edgeColor);
  secondsPerCharacter_ = in_.speed > 0 ? 1.0 / in_.speed : 0.0;
  cursor_ = in_.text;
  fontName_ = in_.fontName;
  penX_ = penY_ = z_ = 0;
  // Margins, extents and firstDrawn_ are results of the measuring pass, so a drawing pass must
  // find them untouched; the pen, time and atlas rows restart in both.
  if (!measured_) {
    maxX_ = maxY_ = marginLeft_ = marginRight_ = marginTop_ = marginBottom_ = 0;
    firstDrawn_ = 0;
  }
  // Vertical columns run from right to left. Measuring starts at 0 and goes negative; drawing
  // starts at the measured width. Two columns 20 wide with spacing 4 put measuring at -24 for the
  // second and give maxX_ 44, so drawing starts at 44 and has the second at 20.
  if (in_.vertical) penX_ = measured_ ? maxX_ : 0;
  waitCounter_ = characterIndex_ = lineIndex_ = 0;
  nextTime_ = 0;
  totalHeight_ = widestRow_ = rowHeights_ = 0;
}

void TextDraw::layout(RenderTargetDirect3D* target) {
  target_ = target;
  beginLayout();
  bool more;
  do {
    more = parseLine();
    endLine();
    if (in_.vertical) {
      const float d = penX_ - line_.height;
      maxX_ = std::max(maxX_, -d);
      penX_ = d - in_.lineSpacing;
    } else {
      const float e = line_.height + penY_;
      maxY_ = std::max(maxY_, e);
      penY_ = e + in_.lineSpacing;
    }
    // The measuring pass must go through to the end, since sizes and show time depend on the whole
    // text; only a drawing pass may stop early.
    if (measured_ && nextTime_ > in_.elapsed) {
      // Later lines cannot show anything yet.
      flushStrikeout();
      break;
    }
    flushStrikeout();
  } while (more);
  if (!measured_) {
    displayTime_ = nextTime_;
    placed_ = characterIndex_;
  }
  measured_ = true;
}

void TextDraw::drawToResource(D2DImageTarget& buffer, int32_t x, int32_t y) {
  // Also the case before any measuring, since that pass sets placed_.
  if (placed_ == 0) return;
  // Every drawing position counts from the margins, which measuring has fixed: moved for this pass only.
  struct Shift {
    TextDraw& text;
    float x, y;
    // A destructor, so that the margins return to their measured values even when layout raises.
    ~Shift() {
      text.marginLeft_ -= x;
      text.marginTop_ -= y;
    }
  } shift{*this, static_cast<float>(x), static_cast<float>(y)};
  marginLeft_ += shift.x;
  marginTop_ += shift.y;
  RenderTargetDirect3D target(buffer);
  RenderTargetDirect3D::DrawScope scope(target);
  layout(&target);
  scope.end();
  target_ = nullptr;
}

void TextDraw::drawCharacters(ResourceBuffer& atlas, const CharacterSink& sink) {
  // Every cell is cut out before the first one is handed over: the copies share their barriers,
  // and the draws of the characters that follow are not split by a copy each.
  std::vector<std::unique_ptr<ResourceBuffer>> images(characters_.size());
  std::vector<Platform::Gpu::Texture2D*> textures;
  std::vector<Platform::Gpu::Box> boxes;
  textures.reserve(characters_.size());
  boxes.reserve(characters_.size());
  for (size_t i = 0; i < characters_.size(); ++i) {
    const Character& c = characters_[i];
    if (c.cellWidth <= 0 || c.cellHeight <= 0) continue;
    const auto x = static_cast<uint32_t>(c.cellX);
    const auto y = static_cast<uint32_t>(c.cellY);
    const auto w = static_cast<uint32_t>(c.cellWidth);
    const auto h = static_cast<uint32_t>(c.cellHeight);
    // A cell that reaches past the atlas is left out, and with it the character: the sink is not
    // called for it.
    if (x + w > atlas.width || y + h > atlas.height) continue;
    images[i] = std::make_unique<ResourceBuffer>(w, h);
    if (images[i]->texture) {
      textures.push_back(images[i]->texture.get());
      boxes.push_back({x, y, 0, x + w, y + h, 1});
    }
  }
  if (!textures.empty() && atlas.texture) {
    atlas.Direct3D.context->copyRegionsForSampling(atlas.texture.get(), static_cast<uint32_t>(textures.size()),
                                                   textures.data(), boxes.data());
  }
  for (size_t i = 0; i < characters_.size(); ++i) {
    if (!images[i]) continue;
    const Character& c = characters_[i];
    // The sink takes over the image. Centres were recorded without margins, so these are added
    // here to count from the image's corner.
    sink(std::move(images[i]), c.index, c.time, c.centerX + marginLeft_, c.centerY + marginTop_, c.z);
  }
}

void TextDraw::startLine() {
  // In a drawing pass the line's final height and ascent are known from the start, so small glyphs
  // before a larger one already sit on the common baseline. Measuring starts from the current font
  // and grows.
  if (lineIndex_ < static_cast<int32_t>(lines_.size())) {
    line_ = lines_[static_cast<size_t>(lineIndex_)];
  } else {
    line_ = {font_.lineAdvance, font_.ascent, 0, 0};
  }
  float& pen = in_.vertical ? penY_ : penX_;
  const float extent = in_.vertical ? maxY_ : maxX_;
  pen = line_.start;
  // end is 0 while a line is being measured. Drawing aligns by the free room: extent 200, end 120
  // and lineAlignment 0.5 start the pen at 40 plus start.
  if (line_.end > 0) pen = (extent - line_.end) * in_.lineAlignment + line_.start;
  lineCharacters_ = 0;
  rowX_ = 0;
  rowTallest_ = 0;
}

void TextDraw::endLine() {
  // Only measuring finds no record at lineIndex_ and appends one; drawing leaves the records
  // alone.
  if (lineIndex_ >= static_cast<int32_t>(lines_.size())) {
    line_.end = in_.vertical ? penY_ : penX_;
    lines_.push_back(line_);
  }
  ++lineIndex_;
  widestRow_ = std::max(widestRow_, rowX_);
  rowHeights_ += rowTallest_;
  totalHeight_ = std::max(totalHeight_, rowHeights_);
}

bool TextDraw::parseLine() {
  startLine();
  while (true) {
    const wchar_t c = *cursor_;
    if (c == 0) return false;
    if (c == L'\n') {
      ++cursor_;
      return true;
    }
    // A tag that cannot be read returns false with cursor_ still on "<", so the sign is drawn as a
    // plain character.
    if (c == L'<' && parseTag()) continue;
    if (c != L'<' && static_cast<uint32_t>(c) < 0x20) {
      ++cursor_;
      continue;
    }
    char32_t codePoint = static_cast<char32_t>(c);
    // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    // cursor_[1] may be read, as at worst it is the terminator.
    if (c >= 0xD800 && c <= 0xDBFF && cursor_[1] >= 0xDC00 && cursor_[1] <= 0xDFFF) {
      codePoint = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(cursor_[1]) - 0xDC00);
      ++cursor_;
    }
    ++cursor_;

    float& pen = in_.vertical ? penY_ : penX_;
    if (lineCharacters_ > 0) pen += in_.characterSpacing;
    placeGlyph(codePoint);
    // A character that is cleared, not yet due or only measured still moves pen, time and counters
    // below. At 10 characters a second and elapsed 0.25, those due at 0, 0.1 and 0.2 are drawn.
    if (characterIndex_ >= firstDrawn_ && in_.elapsed >= nextTime_ && target_) {
      if (perCharacter) {
        float ox = glyph_.leftOverhang + margin_;
        float oy = glyph_.topOverhang + marginShadow_;
        // In horizontal text drawGlyph will add the line's ascent; a swaps it for the font's own,
        // so a small glyph is not pushed down out of its cell by a tall line. A font ascent of 20
        // in a line of 40 gives -20.
        const float a = font_.ascent - line_.ascent;
        if (in_.vertical) {
          ox += a + line_.height;
        } else {
          oy += a;
        }
        // The glyph keeps its sub-pixel place in the cell, so that the cell put back at its
        // centre lands on whole pixels and draws the same pixels as the whole text.
        ox += fractionOf(penX_ + marginLeft_ - ox);
        // With penY_ + marginTop_ at 12.3 and oy at 5 the difference 7.3 has the fraction 0.3, so
        // oy becomes 5.3 and the cell's top falls on 7.
        oy += fractionOf(penY_ + marginTop_ - oy);
        Character record;
        record.index = characterIndex_;
        record.time = static_cast<float>(nextTime_);
        record.cellX = static_cast<int32_t>(cellX_);
        record.cellY = static_cast<int32_t>(cellY_);
        record.cellWidth = static_cast<int32_t>(cellWidth_);
        record.cellHeight = static_cast<int32_t>(cellHeight_);
        record.centerX = cellWidth_ * 0.5f + penX_ - ox;
        record.centerY = cellHeight_ * 0.5f + penY_ - oy;
        record.z = z_;
        characters_.push_back(record);
        drawGlyph(ox + cellX_, oy + cellY_);
      } else {
        drawGlyph(penX_ + marginLeft_, penY_ + marginTop_);
      }
    }
    if (in_.vertical) {
      penY_ += glyph_.advanceY;
      maxY_ = std::max(maxY_, penY_);
      maxX_ = std::max(maxX_, line_.height - penX_);
    } else {
      penX_ += glyph_.advanceX;
      maxX_ = std::max(maxX_, penX_);
      maxY_ = std::max(maxY_, penY_ + line_.height);
    }
    nextTime_ += secondsPerCharacter_;
    ++lineCharacters_;
    ++characterIndex_;
    ++waitCounter_;
  }
}

void TextDraw::placeGlyph(char32_t codePoint) {
  if (in_.vertical) {
    glyph_.setGlyphVertical(font_, codePoint);
    glyph_.offsetX = -glyph_.advanceX / 2 - line_.ascent;
  } else {
    glyph_.setGlyph(font_, codePoint);
    glyph_.offsetY = line_.ascent;
  }
  if (!measured_) {
    if (in_.vertical) {
      if (penY_ + glyph_.topBearing < 0) {
        line_.start -= glyph_.topBearing;
        penY_ -= glyph_.topBearing;
      }
      marginTop_ = std::max(marginTop_, margin_ - glyph_.topBearing - penY_);
      marginBottom_ = std::max(marginBottom_, marginShadow_ - glyph_.bottomBearing);
      marginRight_ = std::max(marginRight_, marginShadow_ + penX_ - glyph_.rightBearing);
      marginLeft_ = std::max(marginLeft_, margin_ - glyph_.leftBearing);
    } else {
      // A glyph reaching left of the line's origin pushes the line in: pen 0 and leftBearing -3
      // make start and pen 3. start is kept with the line, so drawing begins there too.
      if (penX_ + glyph_.leftBearing < 0) {
        line_.start -= glyph_.leftBearing;
        penX_ -= glyph_.leftBearing;
      }
      marginLeft_ = std::max(marginLeft_, margin_ - glyph_.leftBearing - penX_);
      marginRight_ = std::max(marginRight_, marginShadow_ - glyph_.rightBearing);
      marginTop_ = std::max(marginTop_, margin_ - glyph_.topBearing - penY_);
      marginBottom_ = std::max(marginBottom_, marginShadow_ - glyph_.bottomBearing);
    }
  }
  const float w = glyph_.leftOverhang + glyph_.rightOverhang + margin_ + marginShadow_ +
                  (in_.vertical ? font_.lineAdvance : glyph_.advanceX);
  const float h = glyph_.topOverhang + glyph_.bottomOverhang + margin_ + marginShadow_ +
                  (in_.vertical ? glyph_.advanceY : font_.lineAdvance);
  // One pixel more for the glyph's sub-pixel place in its cell.
  cellX_ = std::ceil(rowX_);
  cellY_ = std::ceil(rowHeights_);
  cellWidth_ = std::ceil(w) + 1;
  cellHeight_ = std::ceil(h) + 1;
  // Room is taken for every character, drawn or not, so both passes place each cell alike and the
  // atlas size from measuring holds.
  rowX_ += cellWidth_;
  rowTallest_ = std::max(rowTallest_, cellHeight_);
}

bool TextDraw::drawColorGlyph(float gx, float gy) {
  Draw::FontFace& face = *font_.face.get();
  Draw::Canvas& canvas = target_->context();
  if (face.getColorLayers(glyph_.glyph, layers_)) {
    for (const Draw::ColorGlyphLayer& layer : layers_) {
      Draw::PathGeometry geometry;
      Draw::PathGeometry::Sink* sink = geometry.open();
      if (const Draw::Status s = face.getGlyphRunOutline(size_, layer.glyph, *sink); s != Draw::kOk) {
        throw System::makeFailedCallException("font.get()->GetGlyphRunOutline", kDrawPlace, s);
      }
      if (const Draw::Status s = sink->close(); s != Draw::kOk) {
        throw System::makeFailedCallException("slink->Close", kDrawPlace, s);
      }
      const System::ColorRGBA colour =
          layer.foreground ? textColor_ : System::ColorRGBA{layer.color.r, layer.color.g, layer.color.b, layer.color.a};
      target_->drawGeometry(geometry, Resource::ColorBrush::create(colour).get(), gx, gy, nullptr, 0, nullptr);
    }
    return true;
  }
  if (face.getColorBitmap(glyph_.glyph, bitmap_)) {
    Draw::Bitmap picture(bitmap_.width, bitmap_.height);
    const Draw::Status s =
        picture.status() == Draw::kOk
            ? picture.copyFromMemory({bitmap_.pixels.data(), bitmap_.width, bitmap_.height, bitmap_.width * 4})
            : picture.status();
    if (s != Draw::kOk) throw System::makeFailedCallException("d2dContext->DrawColorBitmapGlyphRun", kDrawPlace, s);
    // The bitmap's strike scaled to the em size.
    const float scale = size_ / bitmap_.pixelsPerEm;
    // With size 48 and a strike of 96 pixels per em the scale is 0.5, so a picture 100 wide covers
    // 50.
    const float left = gx + bitmap_.left * scale, top = gy + bitmap_.top * scale;
    canvas.drawBitmap(picture, {left, top, left + bitmap_.width * scale, top + bitmap_.height * scale}, 1.0f,
                      Draw::Interpolation::Linear);
    return true;
  }
  return false;
}

void TextDraw::drawGlyph(float x, float y) {
  const float gx = x + glyph_.offsetX, gy = y + glyph_.offsetY;
  if (drawColorGlyph(gx, gy)) return;
  // The outline is rasterised once per glyph, size, stroke and quarter-pixel phase and drawn
  // through its coverage: the stroke first, then the fill, as a geometry is drawn.
  Draw::FontFace& face = *font_.face.get();
  auto paint = [&](float px, float py, float strokeWidth, const Draw::Brush& brush) {
    // Rounding to quarters leaves 16 phases per glyph to rasterise. 10.3 becomes 10.25, whole part
    // 10 and phase 0.25; -0.3 becomes -0.25, floored to -1 with phase 0.75.
    const float qx = std::round(px * 4) / 4, qy = std::round(py * 4) / 4;
    const float wx = std::floor(qx), wy = std::floor(qy);
    const Draw::CoverageMask* mask =
        face.getGlyphMask(glyph_.glyph, size_, strokeWidth, strokeStyle_, {qx - wx, qy - wy});
    if (!mask) throw System::makeFailedCallException("font.get()->GetGlyphRunOutline", kDrawPlace, Draw::kDrawFailed);
    target_->context().fillMask(*mask, static_cast<int32_t>(wx), static_cast<int32_t>(wy), brush);
  };
  const Draw::SolidColorBrush& text = *textBrush_.get();
  const Draw::SolidColorBrush& edge = *edgeBrush_.get();
  if (shadowOffset_ > 0) {
    const float sx = gx + shadowOffset_, sy = gy + shadowOffset_;
    if (edge_ > 0) paint(sx, sy, edge_, edge);
    paint(sx, sy, 0, edge);
    if (edge_ > 0) paint(gx, gy, edge_, text);
    paint(gx, gy, 0, text);
  } else {
    if (edge_ > 0) paint(gx, gy, edge_, edge);
    paint(gx, gy, 0, text);
  }
  const float t = font_.strikeoutThickness;
  if (t <= 0 || perCharacter) return;
  float position, start, end;
  if (in_.vertical) {
    position = gx - glyph_.offsetX - line_.height * 0.5f;
    start = y;
    end = y + glyph_.advanceY;
  } else {
    position = gy - font_.strikeoutPosition;
    start = x;
    end = x + glyph_.advanceX;
  }
  // Neighbouring characters with the same position and thickness extend one pending stroke, so it
  // is drawn once, without overlaps where a translucent colour would show twice.
  if (strikeout_.pending && strikeout_.position == position && strikeout_.thickness == t) {
    strikeout_.start = std::min(strikeout_.start, start);
    strikeout_.end = std::max(strikeout_.end, end);
    return;
  }
  flushStrikeout();
  strikeout_ = {position, t, start, end, true};
}

// Draws with the brushes, edge and shadow in force now, so it must run before a tag changes any of
// them; with nothing pending it has no effect.
void TextDraw::flushStrikeout() {
  if (strikeout_.pending && target_) {
    const float e = edge_, t = strikeout_.thickness, s = shadowOffset_;
    const float from = strikeout_.start + e / 2, to = strikeout_.end - e / 2;
    Draw::Point a, b;
    if (in_.vertical) {
      a = {strikeout_.position, from};
      b = {strikeout_.position, to};
    } else {
      a = {from, strikeout_.position + t / 2};
      b = {to, strikeout_.position + t / 2};
    }
    Draw::Canvas& canvas = target_->context();
    if (s > 0) canvas.drawLine({a.x + s, a.y + s}, {b.x + s, b.y + s}, *edgeBrush_.get(), e + t, strokeStyle_);
    if (e > 0) canvas.drawLine(a, b, *edgeBrush_.get(), e + t, strokeStyle_);
    canvas.drawLine(a, b, *textBrush_.get(), t, strokeStyle_);
  }
  strikeout_.pending = false;
}

System::ColorRGBA TextDraw::parseColorValue(const std::wstring& text, const System::ColorRGBA& base) const {
  if (text.empty()) return base;
  // Six hex digits are tried before preset names; they carry no alpha and count as opaque. An
  // unknown name falls back to base.
  if (std::regex_search(text, pattern(HexColor))) {
    System::ColorRGBA colour = System::parseColorHexText(std::wstring_view(text));
    colour.a = 1;
    return colour;
  }
  if (Effect::EffectService* effects = Effect::EffectService::instance()) {
    if (const std::array<float, 4>* preset = effects->palettes().findPresetColor(text)) {
      return {(*preset)[0], (*preset)[1], (*preset)[2], (*preset)[3]};
    }
  }
  return base;
}

// Reads the tag at cursor_ and moves past it. Every number is converted before any state changes,
// so a tag refused with false leaves no half-applied effect.
bool TextDraw::parseTag() {
  // No group of a pattern can hold ">": a tag ends at the first one, and only that span is matched.
  const wchar_t* begin = cursor_ + 1;
  const wchar_t* close = begin;
  while (*close && *close != L'>') ++close;
  if (!*close) return false;
  const wchar_t* end = close + 1;
  Match m;
  auto matches = [&](const std::wregex& pattern) { return std::regex_search(begin, end, m, pattern); };
  auto group = [&](size_t i) { return m[i].str(); };

  switch (*begin) {
    case L'#': {
      if (!matches(pattern(ColorTag))) return false;
      flushStrikeout();
      // A missing part goes back to the colour of the settings, not to the current one:
      // "<#ff0000>" also resets the edge.
      const System::ColorRGBA text = parseColorValue(present(m, 1) ? group(1) : L"", in_.textColor);
      const System::ColorRGBA edge = parseColorValue(present(m, 2) ? group(2) : L"", in_.edgeColor);
      setColors(text, edge);
      break;
    }
    case L'@': {
      if (!matches(pattern(FontTag))) return false;
      flushStrikeout();
      fontName_ = present(m, 1) ? group(1) : in_.fontName;
      setFont(fontName_, size_, edge_, {.bold = in_.bold, .italic = in_.italic});
      growLine();
      break;
    }
    case L's': {
      if (!matches(pattern(SizeTag))) return false;
      // With size_ 40, "*1.5" gives 60, "+10" gives 50 and "10" gives 10; with none the settings'
      // size returns.
      float size = in_.size;
      if (m[1].matched) {
        const std::wstring value = group(1);
        float number = 0;
        if (value[0] == L'*') {
          if (!toNumber(value.substr(1), number)) return false;
          size = number * size_;
        } else {
          if (!toNumber(value, number)) return false;
          size = isSigned(value) ? size_ + number : number;
        }
      }
      size = std::clamp(size, 1.0f, 1000.0f);
      float edge = in_.size * in_.edgeRatio;
      if (m[4].matched) {
        float number = 0;
        if (!toNumber(group(4), number)) return false;
        edge = std::min(number, size);
      }
      Style style{.bold = in_.bold, .italic = in_.italic};
      // An empty style part counts as given and switches all three styles off; one left out brings
      // back the settings' bold and italic.
      if (m[3].matched) {
        const std::wstring letters = group(3);
        style = {.bold = letters.find(L'B') != std::wstring::npos,
                 .italic = letters.find(L'I') != std::wstring::npos,
                 .strikeout = letters.find(L'S') != std::wstring::npos};
      }
      flushStrikeout();
      setFont(present(m, 2) ? group(2) : fontName_, size, edge, style);
      growLine();
      break;
    }
    case L'p': {
      // The pattern lets every part be left out, but a position needs both x and y; z may be
      // missing and then stays. With the pen at (100, 80), "<p+20,50>" goes to (120, 50).
      if (!matches(pattern(PositionTag)) || !m[1].matched || !m[2].matched) return false;
      float values[3] = {penX_, penY_, z_};
      for (size_t i = 0; i < 3; ++i) {
        if (!m[i + 1].matched) continue;
        const std::wstring text = group(i + 1);
        float number = 0;
        if (!toNumber(text, number)) return false;
        values[i] = isSigned(text) ? values[i] + number : number;
      }
      flushStrikeout();
      penX_ = values[0];
      penY_ = values[1];
      z_ = values[2];
      break;
    }
    case L'r': {
      if (!matches(pattern(SpeedTag))) return false;
      double speed = in_.speed;
      if (present(m, 1) && !toNumber(group(1), speed)) return false;
      secondsPerCharacter_ = speed > 0 ? 1.0 / speed : 0.0;
      break;
    }
    case L'w':
    case L'c': {
      const bool clear = *begin == L'c';
      if (!matches(pattern(clear ? ClearTag : WaitTag))) return false;
      if (present(m, 1)) {
        const std::wstring value = group(1);
        double number = 0;
        if (value[0] == L'*') {
          if (!toNumber(value.substr(1), number)) return false;
          // waitCounter_ is the number of characters since the last such wait or clear: after 6 of
          // them "<w*0.5>" adds 3 seconds. A plain "<w2>" adds 2 and leaves the counter alone.
          nextTime_ += waitCounter_ * number;
          waitCounter_ = 0;
        } else {
          if (!toNumber(value, number)) return false;
          nextTime_ += number;
        }
      }
      if (!clear) break;
      waitCounter_ = 0;
      // Found while measuring, this index outlasts the pass, so that drawing already skips the
      // cleared characters before it meets the tag.
      if (in_.elapsed >= nextTime_) firstDrawn_ = std::max(firstDrawn_, characterIndex_);
      endLine();
      if (in_.vertical) {
        penX_ = measured_ ? maxX_ : 0;
      } else {
        penY_ = 0;
      }
      startLine();
      // The atlas rows start again at the top: before the clear is due the later characters are
      // not drawn, and after it the earlier ones are not, so their cells never meet.
      rowHeights_ = 0;
      cursor_ = end;
      // startLine has begun a new line already, so a line break right behind the tag would add an
      // empty one.
      if (*cursor_ == L'\n') ++cursor_;
      return true;
    }
    default: return false;
  }
  cursor_ = end;
  return true;
}

}  // namespace Media
