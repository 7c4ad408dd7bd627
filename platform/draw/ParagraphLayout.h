#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/TextFormat.h"
#include "platform/draw/TextLayout.h"

namespace Platform::Draw {

// A text of many lines laid out one paragraph (the run of characters up to a line feed) at a
// time, for texts that are edited: setText compares the new text with the one laid out and lays
// out again only the paragraphs the change touched; the others keep their layouts and move by the
// change of height above them. Positions, boxes and metrics are those one layout of the whole
// text in the same format and box gives. Under a format aligned other than leading the lines
// align to the widest of them all, so the text is laid out whole, as one paragraph.
// Made, measured and drawn on one thread.
class ParagraphLayout {
 public:
  struct Paragraph {
    std::unique_ptr<TextLayout> layout;
    uint32_t start = 0;   // the position of its first character in the text
    uint32_t length = 0;  // its characters, without the line feed after them
    double top = 0;       // in the text's box
    TextMetrics metrics;  // its layout's
    uint32_t end() const { return start + length; }
  };

  ParagraphLayout(float maxWidth, float maxHeight);
  ~ParagraphLayout();
  ParagraphLayout(const ParagraphLayout&) = delete;
  ParagraphLayout& operator=(const ParagraphLayout&) = delete;

  // The text in the format; only what differs from the text laid out before is laid out again
  // (all of it when the format is another).
  void setText(std::wstring_view text, const TextFormat& format);

  TextMetrics getMetrics() const { return metrics_; }
  uint32_t textLength() const { return static_cast<uint32_t>(text_.size()); }

  // As TextLayout's, in positions of the whole text and coordinates of its box.
  HitTestMetrics hitTestPoint(float x, float y, bool& isTrailingHit, bool& isInside) const;
  HitTestMetrics hitTestTextPosition(uint32_t position, bool isTrailingHit, float& x, float& y) const;
  std::vector<HitTestMetrics> hitTestTextRange(uint32_t position, uint32_t length, float originX, float originY) const;

  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  // The paragraph holding a position; a line feed's position belongs to the paragraph it ends.
  size_t paragraphAt(uint32_t position) const;
  // The paragraphs [first, last) whose lines meet the band of heights [y0, y1).
  std::pair<size_t, size_t> paragraphsBetween(double y0, double y1) const;

 private:
  struct FormatKey {
    const TextFormat* format = nullptr;
    std::wstring family;
    float size = 0;
    int32_t weight = 0;
    FontStyle style = FontStyle::Normal;
    WordWrapping wrapping = WordWrapping::Wrap;
    TextAlignment alignment = TextAlignment::Leading;
    bool matches(const TextFormat& other) const;
    void take(const TextFormat& other);
  };

  void layOutAll(std::wstring_view text, const TextFormat& format);
  // Paragraphs [first, last) of the old text become those of the new text's [from, to).
  void replaceParagraphs(size_t first, size_t last, std::wstring_view text, uint32_t from, uint32_t to,
                         const TextFormat& format);
  void updateTopsAndMetrics(size_t from);
  HitTestMetrics toText(const Paragraph& p, HitTestMetrics m) const;

  float maxWidth_;
  float maxHeight_;
  bool split_ = true;
  FormatKey key_;
  std::wstring text_;
  std::vector<Paragraph> paragraphs_;
  TextMetrics metrics_;
};

}  // namespace Platform::Draw
