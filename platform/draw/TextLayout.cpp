/*
 * Sets one text with pango and answers for its size, the character under a point, the boxes of a
 * range, its ink and its drawing. Setters store their value and then call update, which hands
 * wrapping, trimming and alignment to pango and recomputes offsetX_. Results come back in pango
 * units, so they are divided by kScale and shifted by offsetX_ where x matters. Pango counts UTF-8
 * bytes while callers count characters; byteOfPosition and positionOfByte translate through
 * offsets_, which setText empties so that it is rebuilt for the new text.
 */
#include "platform/draw/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/TextFactory.h"
#include "platform/system/Encoding.h"

namespace Platform::Draw {

namespace {

constexpr float kScale = static_cast<float>(PANGO_SCALE);

// Pixels to pango units: 10.5 becomes 10752. The lower bound matters because a negative width or
// height has a special meaning to pango, and the upper one keeps the cast within int.
int toPango(float pixels) {
  const double v = std::clamp(static_cast<double>(pixels) * PANGO_SCALE, 0.0, 2.0e9);
  return static_cast<int>(v);
}

bool isWhiteSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A');
}

// Decodes the code point that starts at text[i] (valid UTF-8, as produced by the conversion).
char32_t decodeAt(const std::string& text, size_t i, size_t& length) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    length = 1;
    return c;
  }
  length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  // The lead byte keeps 5, 4 or 3 payload bits for lengths 2, 3 and 4. E3 80 80 has length 3: 0xE3
  // & 0x0F is 3, and two shifts by six bits give U+3000.
  char32_t v = c & (0x3F >> (length - 1));
  for (size_t k = 1; k < length && i + k < text.size(); ++k) v = (v << 6) | (text[i + k] & 0x3F);
  return v;
}

// NUL characters are not valid in pango's text; a zero-width space keeps every position and
// draws nothing, as a control character does.
std::string layoutText(std::wstring_view text) {
  if (text.find(L'\0') == std::wstring_view::npos) return Encoding::wideToDisplayUtf8(text);
  std::wstring copy(text);
  std::replace(copy.begin(), copy.end(), L'\0', L'\u200B');
  return Encoding::wideToDisplayUtf8(copy);
}

}  // namespace

TextLayout::TextLayout(std::wstring_view text, const TextFormat& format, float maxWidth, float maxHeight)
    : utf8_(layoutText(text)),
      length_(static_cast<uint32_t>(text.size())),
      maxWidth_(std::max(maxWidth, 0.0f)),
      maxHeight_(std::max(maxHeight, 0.0f)),
      wrapping_(format.getWordWrapping()),
      alignment_(format.getTextAlignment()) {
  layout_ = pango_layout_new(TextFactory::threadContext());
  pango_layout_set_font_description(layout_, format.description());
  pango_layout_set_text(layout_, utf8_.data(), static_cast<int>(utf8_.size()));
  update();
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

void TextLayout::setText(std::wstring_view text) {
  // Converted into the kept buffer, NULs made zero-width spaces as layoutText does.
  utf8_.clear();
  // For "a", NUL, "b" the first pass appends "a" and a zero-width space, the second appends "b"
  // and sets from to 4, past the size of 3. An empty text takes one pass that appends nothing.
  for (size_t from = 0; from <= text.size();) {
    const size_t nul = std::min(text.find(L'\0', from), text.size());
    Encoding::appendDisplayUtf8(utf8_, text.substr(from, nul - from));
    if (nul < text.size()) utf8_ += "\u200B";
    from = nul + 1;
  }
  length_ = static_cast<uint32_t>(text.size());
  // byteOfPosition rebuilds the table only when it is empty, so stale offsets would otherwise
  // survive the change of text.
  offsets_.clear();
  pango_layout_set_text(layout_, utf8_.data(), static_cast<int>(utf8_.size()));
  update();
}

void TextLayout::setMaxWidth(float width) {
  maxWidth_ = std::max(width, 0.0f);
  update();
}

void TextLayout::setMaxHeight(float height) {
  maxHeight_ = std::max(height, 0.0f);
  update();
}

void TextLayout::setWordWrapping(WordWrapping wrapping) {
  wrapping_ = wrapping;
  update();
}

// Pango draws its own ellipsis, so the sign serves only as a switch here: null turns trimming off.
void TextLayout::setTrimming(TrimmingGranularity granularity, const EllipsisTrimmingSign* sign) {
  trimmed_ = granularity != TrimmingGranularity::None && sign != nullptr;
  update();
}

void TextLayout::update() {
  const bool wraps = wrapping_ == WordWrapping::Wrap;
  // Ellipsizing needs a width to cut at, so a trimmed layout gets one even when it does not wrap.
  if (trimmed_ || wraps) {
    pango_layout_set_width(layout_, toPango(maxWidth_));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout_, -1);
  }
  // Trimming on an unwrapped layout keeps every paragraph on one line; on a wrapped one the last
  // line that fits the height is the one trimmed.
  pango_layout_set_ellipsize(layout_, trimmed_ ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(layout_, trimmed_ && wraps ? toPango(maxHeight_) : -1);
  pango_layout_set_alignment(layout_, alignment_ == TextAlignment::Center     ? PANGO_ALIGN_CENTER
                                      : alignment_ == TextAlignment::Trailing ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
  // Cleared first, since an earlier setting may have left a shift that pango's own alignment would
  // add to.
  offsetX_ = 0;
  if (pango_layout_get_width(layout_) < 0 && alignment_ != TextAlignment::Leading) {
    // Without a width pango aligns the lines to the widest one; align that one in the box.
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    // A 120 pixel text in a 200 pixel box moves by 40 when centred and by 80 when trailing. A text
    // wider than the box gives a negative shift and sticks out to the left.
    const float free = maxWidth_ - logical.width / kScale;
    offsetX_ = alignment_ == TextAlignment::Center ? free / 2 : free;
  }
}

TextMetrics TextLayout::getMetrics() const {
  TextMetrics m;
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  m.left = logical.x / kScale + offsetX_;
  m.top = logical.y / kScale;
  m.widthIncludingTrailingWhitespace = logical.width / kScale;
  m.height = logical.height / kScale;
  m.layoutWidth = maxWidth_;
  m.layoutHeight = maxHeight_;
  m.lineCount = static_cast<uint32_t>(pango_layout_get_line_count(layout_));
  float widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout_); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    // The end of the last character that is not white space.
    int last = -1;
    for (size_t i = static_cast<size_t>(line->start_index);
         i < static_cast<size_t>(line->start_index + line->length) && i < utf8_.size();) {
      size_t n = 1;
      const char32_t c = decodeAt(utf8_, i, n);
      if (!isWhiteSpace(c) && c != U'\n' && c != U'\r' && c != U'\u2029') last = static_cast<int>(i);
      i += n;
    }
    // A blank line adds nothing to width, though its spaces still count in
    // widthIncludingTrailingWhitespace.
    if (last < 0) continue;
    PangoRectangle lineLogical;
    pango_layout_line_get_extents(line, nullptr, &lineLogical);
    int x = 0;
    // TRUE asks for the trailing edge, so the last visible character is itself included in the
    // width.
    pango_layout_line_index_to_x(line, last, TRUE, &x);
    widest = std::max(widest, (x - lineLogical.x) / kScale);
  }
  m.width = std::min(widest, m.widthIncludingTrailingWhitespace);
  return m;
}

// For "aéb" the table is 0, 1, 3, 4: position 2 is byte 3, and positions past the end give byte 4.
// The end entry is there even for an empty text, so the lookup has an element to return.
int32_t TextLayout::byteOfPosition(uint32_t position) const {
  if (offsets_.empty()) {
    offsets_.reserve(length_ + 1);
    for (size_t i = 0; i < utf8_.size();) {
      offsets_.push_back(static_cast<int32_t>(i));
      size_t n = 1;
      decodeAt(utf8_, i, n);
      i += n;
    }
    offsets_.push_back(static_cast<int32_t>(utf8_.size()));
  }
  return offsets_[std::min<size_t>(position, offsets_.size() - 1)];
}

uint32_t TextLayout::positionOfByte(int32_t byte) const {
  // Called only to fill offsets_.
  byteOfPosition(0);
  // The first offset above the byte is one past the character holding it, so a byte inside a
  // character gives that character: in "aéb", byte 2 gives position 1.
  auto it = std::upper_bound(offsets_.begin(), offsets_.end(), byte);
  return static_cast<uint32_t>(std::max<ptrdiff_t>(it - offsets_.begin() - 1, 0));
}

HitTestMetrics TextLayout::characterBox(uint32_t position) const {
  PangoRectangle box;
  // For right-to-left characters pango returns the leading edge as x and a negative width.
  pango_layout_index_to_pos(layout_, byteOfPosition(position), &box);
  HitTestMetrics m;
  m.textPosition = position;
  m.length = position < length_ ? 1 : 0;
  m.left = box.x / kScale + offsetX_;
  m.top = box.y / kScale;
  m.width = box.width / kScale;
  m.height = box.height / kScale;
  m.isText = position < length_;
  return m;
}

HitTestMetrics TextLayout::hitTestPoint(float x, float y, bool& isTrailingHit, bool& isInside) const {
  int index = 0, trailing = 0;
  // offsetX_ is unknown to pango, so it is taken off first. A point outside the text still yields
  // the closest character, with isInside false.
  isInside = pango_layout_xy_to_index(layout_, static_cast<int>((x - offsetX_) * kScale), static_cast<int>(y * kScale),
                                      &index, &trailing);
  isTrailingHit = trailing > 0;
  return characterBox(positionOfByte(index));
}

HitTestMetrics TextLayout::hitTestTextPosition(uint32_t position, bool isTrailingHit, float& x, float& y) const {
  const HitTestMetrics m = characterBox(std::min(position, length_));
  x = m.left + (isTrailingHit && m.isText ? m.width : 0);
  y = m.top;
  return m;
}

std::vector<HitTestMetrics> TextLayout::hitTestTextRange(uint32_t position, uint32_t length, float originX,
                                                         float originY) const {
  std::vector<HitTestMetrics> boxes;
  position = std::min(position, length_);
  // Added in 64 bits, so a huge length meaning "to the end" cannot wrap round to a small end.
  const uint32_t end = std::min<uint64_t>(static_cast<uint64_t>(position) + length, length_);
  const int32_t startByte = byteOfPosition(position);
  const int32_t endByte = byteOfPosition(end);
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    const int lineStart = line->start_index, lineEnd = line->start_index + line->length;
    // Cut to this line's bytes, because pango stretches a range that goes beyond the line out to
    // the layout's edge.
    const int s = std::max(startByte, lineStart), e = std::min(endByte, lineEnd);
    const bool caretOnly = length == 0 && startByte >= lineStart && startByte <= lineEnd;
    // In a do-while, continue still evaluates the condition, so the iterator moves to the next
    // line.
    if (s >= e && !caretOnly) continue;
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line, s, std::max(e, s), &ranges, &count);
    float left = 0, right = 0;
    if (count > 0) {
      left = ranges[0] / kScale;
      // Mixed-direction text can give several pieces; the box runs from the start of the first to
      // the end of the last.
      right = ranges[2 * count - 1] / kScale;
    }
    g_free(ranges);
    if (caretOnly) {
      int x = 0;
      pango_layout_line_index_to_x(line, s, FALSE, &x);
      left = right = x / kScale;
    }
    HitTestMetrics m;
    m.textPosition = positionOfByte(s);
    m.length = positionOfByte(e) - m.textPosition;
    m.left = left + offsetX_ + originX;
    m.top = y0 / kScale + originY;
    m.width = right - left;
    m.height = (y1 - y0) / kScale;
    m.isText = m.length > 0;
    boxes.push_back(m);
    // A caret at a wrap point matches the end of one line and the start of the next; only the
    // first is reported.
    if (caretOnly) break;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return boxes;
}

PixelArea TextLayout::inkArea() const {
  PangoRectangle ink;
  pango_layout_get_extents(layout_, &ink, nullptr);
  // A pixel more on each side: antialiased edges reach past the outlines' extents.
  const double left = std::floor(ink.x / kScale + offsetX_) - 1, top = std::floor(ink.y / kScale) - 1;
  const double right = std::ceil((ink.x + ink.width) / kScale + offsetX_) + 1;
  const double bottom = std::ceil((ink.y + ink.height) / kScale) + 1;
  // Ink wholly beyond one side of the box gets both edges clamped to the same value, which makes
  // the area empty.
  const auto cut = [](double v, double high) { return static_cast<int32_t>(std::clamp(v, 0.0, high)); };
  return {cut(left, maxWidth_), cut(top, maxHeight_), cut(right, maxWidth_), cut(bottom, maxHeight_)};
}

void TextLayout::drawTo(cairo_t* context, const Point& origin, bool clip) const {
  if (clip) {
    // A clip can only be narrowed, so the caller's clip comes back through the matching restore.
    cairo_save(context);
    cairo_rectangle(context, origin.x, origin.y, maxWidth_, maxHeight_);
    cairo_clip(context);
  }
  cairo_move_to(context, origin.x + offsetX_, origin.y);
  pango_cairo_show_layout(context, layout_);
  if (clip) cairo_restore(context);
  // The path is not part of what cairo_restore brings back, so the current point set above is
  // dropped here.
  cairo_new_path(context);
}

}  // namespace Platform::Draw
