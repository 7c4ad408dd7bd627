#include "platform/draw/ParagraphLayout.h"

#include <algorithm>
#include <limits>

namespace Platform::Draw {

bool ParagraphLayout::FormatKey::matches(const TextFormat& other) const {
  return format == &other && size == other.getFontSize() && weight == other.getFontWeight() &&
         style == other.getFontStyle() && wrapping == other.getWordWrapping() &&
         alignment == other.getTextAlignment() && family == other.getFontFamilyName();
}

void ParagraphLayout::FormatKey::take(const TextFormat& other) {
  format = &other;
  family = other.getFontFamilyName();
  size = other.getFontSize();
  weight = other.getFontWeight();
  style = other.getFontStyle();
  wrapping = other.getWordWrapping();
  alignment = other.getTextAlignment();
}

ParagraphLayout::ParagraphLayout(float maxWidth, float maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {}

ParagraphLayout::~ParagraphLayout() = default;

void ParagraphLayout::setText(std::wstring_view text, const TextFormat& format) {
  if (paragraphs_.empty() || !key_.matches(format)) {
    layOutAll(text, format);
    return;
  }
  const size_t oldSize = text_.size(), newSize = text.size();
  const size_t common = std::min(oldSize, newSize);
  size_t prefix = 0;
  while (prefix < common && text_[prefix] == text[prefix]) ++prefix;
  if (prefix == oldSize && prefix == newSize) return;
  size_t suffix = 0;
  while (suffix < common - prefix && text_[oldSize - 1 - suffix] == text[newSize - 1 - suffix]) ++suffix;
  // The paragraphs from the one holding the change's start to the one holding its end; the line
  // feeds around them are outside the change, so they bound the same run in the new text.
  const size_t first = paragraphAt(static_cast<uint32_t>(prefix));
  const size_t last = paragraphAt(static_cast<uint32_t>(oldSize - suffix)) + 1;
  const auto delta = static_cast<int64_t>(newSize) - static_cast<int64_t>(oldSize);
  const uint32_t from = paragraphs_[first].start;
  const auto to = static_cast<uint32_t>(static_cast<int64_t>(paragraphs_[last - 1].end()) + delta);
  text_.assign(text);
  const size_t count = paragraphs_.size();
  replaceParagraphs(first, last, text_, from, to, format);
  const size_t after = first + (paragraphs_.size() - (count - (last - first)));
  for (size_t i = after; i < paragraphs_.size(); ++i) {
    paragraphs_[i].start = static_cast<uint32_t>(static_cast<int64_t>(paragraphs_[i].start) + delta);
  }
  updateTopsAndMetrics(first);
}

void ParagraphLayout::layOutAll(std::wstring_view text, const TextFormat& format) {
  key_.take(format);
  split_ = format.getTextAlignment() == TextAlignment::Leading;
  text_.assign(text);
  paragraphs_.clear();
  replaceParagraphs(0, 0, text_, 0, static_cast<uint32_t>(text_.size()), format);
  updateTopsAndMetrics(0);
}

void ParagraphLayout::replaceParagraphs(size_t first, size_t last, std::wstring_view text, uint32_t from, uint32_t to,
                                        const TextFormat& format) {
  size_t at = first;
  for (uint32_t start = from;;) {
    uint32_t end = to;
    if (split_) {
      const size_t feed = text.find(L'\n', start);
      if (feed < to) end = static_cast<uint32_t>(feed);
    }
    const std::wstring_view run = text.substr(start, end - start);
    if (at < last) {
      // A paragraph of the old text takes the run: its layout's storage is kept.
      paragraphs_[at].layout->setText(run);
    } else {
      Paragraph made;
      made.layout = std::make_unique<TextLayout>(run, format, maxWidth_, maxHeight_);
      paragraphs_.insert(paragraphs_.begin() + static_cast<ptrdiff_t>(at), std::move(made));
      ++last;
    }
    Paragraph& p = paragraphs_[at];
    p.start = start;
    p.length = end - start;
    p.metrics = p.layout->getMetrics();
    ++at;
    if (end >= to) break;
    start = end + 1;
  }
  paragraphs_.erase(paragraphs_.begin() + static_cast<ptrdiff_t>(at),
                    paragraphs_.begin() + static_cast<ptrdiff_t>(last));
}

void ParagraphLayout::updateTopsAndMetrics(size_t from) {
  double top = from > 0 ? paragraphs_[from - 1].top + paragraphs_[from - 1].metrics.height : 0.0;
  for (size_t i = from; i < paragraphs_.size(); ++i) {
    paragraphs_[i].top = top;
    top += paragraphs_[i].metrics.height;
  }
  TextMetrics m;
  m.left = std::numeric_limits<float>::max();
  for (const Paragraph& p : paragraphs_) {
    m.left = std::min(m.left, p.metrics.left);
    m.width = std::max(m.width, p.metrics.width);
    m.widthIncludingTrailingWhitespace =
        std::max(m.widthIncludingTrailingWhitespace, p.metrics.widthIncludingTrailingWhitespace);
    m.lineCount += p.metrics.lineCount;
  }
  m.top = paragraphs_.front().metrics.top;
  m.height = static_cast<float>(top);
  m.layoutWidth = maxWidth_;
  m.layoutHeight = maxHeight_;
  metrics_ = m;
}

size_t ParagraphLayout::paragraphAt(uint32_t position) const {
  if (paragraphs_.empty()) return 0;
  const auto it = std::upper_bound(paragraphs_.begin() + 1, paragraphs_.end(), position,
                                   [](uint32_t p, const Paragraph& paragraph) { return p < paragraph.start; });
  return static_cast<size_t>(it - paragraphs_.begin()) - 1;
}

std::pair<size_t, size_t> ParagraphLayout::paragraphsBetween(double y0, double y1) const {
  const auto below = [](double y, const Paragraph& p) { return y < p.top + p.metrics.height; };
  const auto first = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y0, below);
  const auto last =
      std::lower_bound(first, paragraphs_.end(), y1, [](const Paragraph& p, double y) { return p.top < y; });
  return {static_cast<size_t>(first - paragraphs_.begin()), static_cast<size_t>(last - paragraphs_.begin())};
}

HitTestMetrics ParagraphLayout::toText(const Paragraph& p, HitTestMetrics m) const {
  // The end of a paragraph other than the last is its line feed: a character, as in one layout.
  if (m.textPosition >= p.length && p.end() < text_.size()) {
    m.length = 1;
    m.isText = true;
  }
  m.textPosition += p.start;
  m.top += static_cast<float>(p.top);
  return m;
}

HitTestMetrics ParagraphLayout::hitTestPoint(float x, float y, bool& isTrailingHit, bool& isInside) const {
  isTrailingHit = isInside = false;
  if (paragraphs_.empty()) return {};
  // The paragraph whose lines reach below the point; past the last line, the last paragraph.
  const auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end() - 1, static_cast<double>(y),
                                   [](double v, const Paragraph& p) { return v < p.top + p.metrics.height; });
  const Paragraph& p = *it;
  return toText(p, p.layout->hitTestPoint(x, static_cast<float>(y - p.top), isTrailingHit, isInside));
}

HitTestMetrics ParagraphLayout::hitTestTextPosition(uint32_t position, bool isTrailingHit, float& x, float& y) const {
  x = y = 0;
  if (paragraphs_.empty()) return {};
  const Paragraph& p = paragraphs_[paragraphAt(position)];
  const uint32_t local = std::min(position, p.end()) - p.start;
  HitTestMetrics m = toText(p, p.layout->hitTestTextPosition(local, false, x, y));
  x = m.left + (isTrailingHit && m.isText ? m.width : 0);
  y = m.top;
  return m;
}

std::vector<HitTestMetrics> ParagraphLayout::hitTestTextRange(uint32_t position, uint32_t length, float originX,
                                                              float originY) const {
  std::vector<HitTestMetrics> boxes;
  if (paragraphs_.empty()) return boxes;
  position = std::min(position, textLength());
  const uint32_t end = std::min<uint64_t>(static_cast<uint64_t>(position) + length, textLength());
  for (size_t i = paragraphAt(position); i < paragraphs_.size() && paragraphs_[i].start <= end; ++i) {
    const Paragraph& p = paragraphs_[i];
    const uint32_t s = std::max(position, p.start), e = std::min(end, p.end());
    if (s >= e && length > 0) continue;
    for (HitTestMetrics m :
         p.layout->hitTestTextRange(s - p.start, e - s, originX, originY + static_cast<float>(p.top))) {
      m.textPosition += p.start;
      boxes.push_back(m);
    }
    if (length == 0) break;
  }
  return boxes;
}

}  // namespace Platform::Draw
