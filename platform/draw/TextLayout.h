#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/TextFormat.h"

struct _PangoLayout;
struct _cairo;

namespace Platform::Draw {

struct TextMetrics {
  float left = 0;
  float top = 0;
  float width = 0;  // the widest line without its trailing white space
  float widthIncludingTrailingWhitespace = 0;
  float height = 0;
  float layoutWidth = 0;
  float layoutHeight = 0;
  uint32_t lineCount = 0;
};

// A character position and the box of the characters there. Positions count wide characters.
struct HitTestMetrics {
  uint32_t textPosition = 0;
  uint32_t length = 0;
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  bool isText = false;
  bool isTrimmed = false;
};

enum class TrimmingGranularity { None, Character, Word };

// A text set in a format inside a box of maximum width and height (pixels). Positions in and out
// count wide characters (code points), never bytes.
// Made, measured and drawn on one thread.
class TextLayout {
 public:
  TextLayout(std::wstring_view text, const TextFormat& format, float maxWidth, float maxHeight);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  TextMetrics getMetrics() const;
  float getMaxWidth() const { return maxWidth_; }
  float getMaxHeight() const { return maxHeight_; }
  void setMaxWidth(float width);
  void setMaxHeight(float height);
  void setWordWrapping(WordWrapping wrapping);
  // Lines wider than the maximum width end early at the granularity, followed by the sign.
  // Without a sign the text is left whole (the drawing clip cuts it).
  void setTrimming(TrimmingGranularity granularity, const EllipsisTrimmingSign* sign);
  uint32_t textLength() const { return length_; }
  // Sets another text in the same format and box, keeping the layout's storage.
  void setText(std::wstring_view text);

  // The character under a point (layout coordinates); trailing when the point is on its second
  // half, inside when the point is on the text at all.
  HitTestMetrics hitTestPoint(float x, float y, bool& isTrailingHit, bool& isInside) const;
  // The caret point before (or after, when trailing) the character at a position.
  HitTestMetrics hitTestTextPosition(uint32_t position, bool isTrailingHit, float& x, float& y) const;
  // The boxes covering a range of characters, one per line, moved by the origin.
  std::vector<HitTestMetrics> hitTestTextRange(uint32_t position, uint32_t length, float originX, float originY) const;

  // Draws the text with its box's top-left corner at origin, clipped to the box when asked
  // (layer internal).
  void drawTo(_cairo* context, const Point& origin, bool clip) const;
  // The whole pixels its ink may touch when drawn with the box's corner at (0, 0), cut to the box.
  PixelArea inkArea() const;

 private:
  void update();
  // The box of the character at a position (a caret-wide box at the end of the text).
  HitTestMetrics characterBox(uint32_t position) const;
  int32_t byteOfPosition(uint32_t position) const;
  uint32_t positionOfByte(int32_t byte) const;

  _PangoLayout* layout_ = nullptr;
  std::string utf8_;
  uint32_t length_ = 0;
  // Byte offset of every character and of the end; made on the first hit test.
  mutable std::vector<int32_t> offsets_;
  float maxWidth_;
  float maxHeight_;
  WordWrapping wrapping_;
  TextAlignment alignment_;
  bool trimmed_ = false;
  float offsetX_ = 0;  // alignment inside the box when pango does not align for us
};

}  // namespace Platform::Draw
