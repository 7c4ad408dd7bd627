#pragma once

#include <memory>
#include <string>

#include "platform/draw/DrawStatus.h"
#include "platform/draw/DrawTypes.h"

struct _xmlNode;
struct _xmlDoc;
struct _cairo;

namespace Platform::Draw {

enum class SvgPaintType { None, Color, CurrentColor, Uri, Other };

struct SvgPaint {
  SvgPaintType type = SvgPaintType::None;
  Color color;  // for SvgPaintType::Color
};

// An element of an SVG document. A handle into the document: valid while the document lives.
class SvgElement {
 public:
  SvgElement() = default;
  explicit SvgElement(_xmlNode* node) : node_(node) {}

  bool valid() const { return node_ != nullptr; }
  // True when the element gives the attribute, as an attribute or in its style attribute.
  bool isAttributeSpecified(const char* name) const;
  // The paint of "fill" or "stroke"; an unspecified attribute gives kWrongState.
  Status getPaint(const char* name, SvgPaint& paint) const;
  // Writes a plain colour where the element gives the paint (a new attribute when it gives none).
  Status setPaintColor(const char* name, const Color& color);
  Status setAttributeValue(const char* name, float value);
  // Child elements only (text and comments are skipped).
  SvgElement getFirstChild() const;
  SvgElement getNextSibling() const;

 private:
  _xmlNode* node_ = nullptr;
};

// An SVG file read into an editable tree (libxml2) and rendered through librsvg from that tree.
// Each document has its own parser state and renderer, so documents on different threads never
// share anything; one document is used by one thread at a time.
class SvgDocument {
 public:
  // Reads and checks a file: well-formed XML whose root element is <svg>. Network access and
  // external entities are never loaded.
  static Status load(const std::string& path, std::unique_ptr<SvgDocument>& document);
  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  SvgElement getRoot() const;
  // Renders the current tree into the viewport (0, 0, width, height) of a cairo context
  // (layer internal; canvases call it).
  Status renderTo(_cairo* context, float width, float height) const;

 private:
  SvgDocument() = default;
  _xmlDoc* doc_ = nullptr;
  std::string path_;
};

// Reads an SVG/CSS colour text ("#rgb", "#rrggbb", "#rrggbbaa", "rgb()", "rgba()", a colour name).
[[nodiscard]] bool parseSvgColor(const std::string& text, Color& color);

}  // namespace Platform::Draw
