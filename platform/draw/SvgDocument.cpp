/*
 * Keeps an SVG file as a libxml2 tree that callers can inspect and change, and draws it by writing
 * the tree back to text for librsvg. Elements are thin handles to tree nodes, so an edit made
 * through one shows in the next rendering. A paint may stand in the style attribute or in an
 * attribute of its own; reading and writing both look in the style first, because it wins.
 */
#include "platform/draw/SvgDocument.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace Platform::Draw {

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// The colour lookup searches this table by halves, so the names must stay lower case and in strcmp
// order; a misplaced entry could make names unfindable.
constexpr NamedColor kNamedColors[] = {
#include "platform/draw/SvgColorNames.inc"
};

// libxml2 sets up its global tables once; after that separate documents may be parsed on
// separate threads.
void initializeParser() {
  static const bool done = [] {
    xmlInitParser();
    return true;
  }();
  (void)done;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a number with an optional trailing percent sign, which is reported and not applied. The
// number must fill the rest of the text, so "12px" and an empty text fail.
bool parseNumber(std::string_view text, double& value, bool& percent) {
  text = trim(text);
  percent = !text.empty() && text.back() == '%';
  if (percent) text.remove_suffix(1);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseFunction(std::string_view body, bool withAlpha, Color& color) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs one step past the end so that the last part, which no comma follows, is also
  // stored. An empty part is kept and later fails as a number.
  for (size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == ',') {
      parts.push_back(body.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() != (withAlpha ? 4u : 3u)) return false;
  float channels[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < parts.size(); ++i) {
    double v = 0;
    bool percent = false;
    if (!parseNumber(parts[i], v, percent)) return false;
    // Colour channels count to 255 and alpha to 1, while a percentage means the same for both:
    // "51" gives 0.2 as a colour, "0.5" gives 0.5 as alpha, "50%" gives 0.5 for either. Values
    // outside the range are clamped, not refused.
    const double unit = i == 3 ? (percent ? v / 100.0 : v) : (percent ? v / 100.0 : v / 255.0);
    channels[i] = static_cast<float>(std::clamp(unit, 0.0, 1.0));
  }
  color = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// One "name: value" declaration of a style attribute.
struct Declaration {
  size_t begin, end;  // the value's extent in the style text
};

// Finds the first declaration of a property and gives the extent of its value, so that callers can
// read it or replace it in place. In "fill:red;stroke:blue" a search for "stroke" gives [16, 20).
// The name must be passed in lower case, since the style's names are lowered before comparing.
bool findDeclaration(const std::string& style, const char* name, Declaration& found) {
  size_t pos = 0;
  while (pos < style.size()) {
    size_t semi = style.find(';', pos);
    if (semi == std::string::npos) semi = style.size();
    const size_t colon = style.find(':', pos);
    // A colon beyond the semicolon belongs to a later declaration, so a piece without a colon is
    // skipped.
    if (colon != std::string::npos && colon < semi) {
      if (lower(trim(std::string_view(style).substr(pos, colon - pos))) == name) {
        found = {colon + 1, semi};
        return true;
      }
    }
    pos = semi + 1;
  }
  return false;
}

std::string getProperty(xmlNode* node, const char* name) {
  std::string result;
  if (xmlChar* style = xmlGetProp(node, BAD_CAST "style")) {
    std::string text(reinterpret_cast<const char*>(style));
    xmlFree(style);
    Declaration d;
    // A style declaration wins over the presentation attribute.
    if (findDeclaration(text, name, d))
      return std::string(trim(std::string_view(text).substr(d.begin, d.end - d.begin)));
  }
  if (xmlChar* value = xmlGetProp(node, BAD_CAST name)) {
    result = reinterpret_cast<const char*>(value);
    xmlFree(value);
  }
  return result;
}

// Writes an opaque colour as "#rrggbb" and any other as "rgba()", with alpha as a fraction.
// Channels are clamped and rounded: 0.5 * 255 = 127.5 becomes 128, or 80 in hex.
std::string colorText(const Color& c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buffer[64];
  if (c.a >= 1.0f) {
    std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  } else {
    char alpha[24];
    // to_chars writes no terminator and ignores the locale, so the decimal sign stays a point; one
    // byte is held back for the zero.
    const auto r = std::to_chars(alpha, alpha + sizeof(alpha) - 1, std::clamp(c.a, 0.0f, 1.0f));
    *r.ptr = '\0';
    std::snprintf(buffer, sizeof(buffer), "rgba(%d,%d,%d,%s)", byte(c.r), byte(c.g), byte(c.b), alpha);
  }
  return buffer;
}

xmlNode* elementFrom(xmlNode* node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

}  // namespace

bool parseSvgColor(const std::string& input, Color& color) {
  const std::string text = lower(trim(input));
  if (text.empty()) return false;
  if (text[0] == '#') {
    const std::string_view hex = std::string_view(text).substr(1);
    int v[8];
    for (size_t i = 0; i < hex.size(); ++i) {
      // The index is tested before the digit is stored, so a ninth digit is refused without
      // writing past the array.
      if (i >= 8 || (v[i] = hexValue(hex[i])) < 0) return false;
    }
    if (hex.size() == 3 || hex.size() == 4) {
      // One digit stands for a doubled pair, and d * 16 + d is d * 17: "#f80" gives 255, 136 and
      // 0.
      color = {v[0] * 17 / 255.0f, v[1] * 17 / 255.0f, v[2] * 17 / 255.0f, hex.size() == 4 ? v[3] * 17 / 255.0f : 1.0f};
      return true;
    }
    if (hex.size() == 6 || hex.size() == 8) {
      color = {(v[0] * 16 + v[1]) / 255.0f, (v[2] * 16 + v[3]) / 255.0f, (v[4] * 16 + v[5]) / 255.0f,
               hex.size() == 8 ? (v[6] * 16 + v[7]) / 255.0f : 1.0f};
      return true;
    }
    return false;
  }
  const bool rgba = text.rfind("rgba(", 0) == 0;
  if ((rgba || text.rfind("rgb(", 0) == 0) && text.back() == ')') {
    const size_t open = text.find('(');
    // Takes what lies between the brackets: the offset skips the opening one and the length leaves
    // out the closing one.
    return parseFunction(std::string_view(text).substr(open + 1, text.size() - open - 2), rgba, color);
  }
  if (text == "transparent") {
    color = {0, 0, 0, 0};
    return true;
  }
  const auto* end = std::end(kNamedColors);
  const auto* it = std::lower_bound(std::begin(kNamedColors), end, text, [](const NamedColor& n, const std::string& t) {
    return std::strcmp(n.name, t.c_str()) < 0;
  });
  // lower_bound gives the first name not less than the text, which may be a different name, so
  // equality is still checked.
  if (it == end || text != it->name) return false;
  color = {((it->rgb >> 16) & 0xFF) / 255.0f, ((it->rgb >> 8) & 0xFF) / 255.0f, (it->rgb & 0xFF) / 255.0f, 1.0f};
  return true;
}

bool SvgElement::isAttributeSpecified(const char* name) const {
  if (!node_) return false;
  if (xmlHasProp(node_, BAD_CAST name)) return true;
  if (xmlChar* style = xmlGetProp(node_, BAD_CAST "style")) {
    const std::string text(reinterpret_cast<const char*>(style));
    xmlFree(style);
    Declaration d;
    return findDeclaration(text, name, d);
  }
  return false;
}

// Sorts the lowered text into a paint type, which is why the keyword is compared as
// "currentcolor". A value that fits no known form is still kOk, with type Other; for types other
// than Color the colour keeps its default.
Status SvgElement::getPaint(const char* name, SvgPaint& paint) const {
  if (!isAttributeSpecified(name)) return kWrongState;
  const std::string value = lower(trim(getProperty(node_, name)));
  paint = {};
  if (value == "none") {
    paint.type = SvgPaintType::None;
  } else if (value == "currentcolor") {
    paint.type = SvgPaintType::CurrentColor;
  } else if (value.rfind("url(", 0) == 0) {
    paint.type = SvgPaintType::Uri;
  } else if (parseSvgColor(value, paint.color)) {
    paint.type = SvgPaintType::Color;
  } else {
    paint.type = SvgPaintType::Other;
  }
  return kOk;
}

Status SvgElement::setPaintColor(const char* name, const Color& color) {
  if (!node_) return kWrongState;
  const std::string text = colorText(color);
  if (xmlChar* style = xmlGetProp(node_, BAD_CAST "style")) {
    std::string s(reinterpret_cast<const char*>(style));
    xmlFree(style);
    Declaration d;
    if (findDeclaration(s, name, d)) {
      // The value is replaced where it stands, because a new attribute would lose to the style.
      // Setting fill to blue turns "fill:red;stroke:black" into "fill:#0000ff;stroke:black".
      s.replace(d.begin, d.end - d.begin, text);
      xmlSetProp(node_, BAD_CAST "style", BAD_CAST s.c_str());
      return kOk;
    }
  }
  return xmlSetProp(node_, BAD_CAST name, BAD_CAST text.c_str()) ? kOk : statusFromErrno(ENOMEM);
}

Status SvgElement::setAttributeValue(const char* name, float value) {
  if (!node_) return kWrongState;
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
  *r.ptr = '\0';
  return xmlSetProp(node_, BAD_CAST name, BAD_CAST buffer) ? kOk : statusFromErrno(ENOMEM);
}

SvgElement SvgElement::getFirstChild() const { return SvgElement(node_ ? elementFrom(node_->children) : nullptr); }

SvgElement SvgElement::getNextSibling() const { return SvgElement(node_ ? elementFrom(node_->next) : nullptr); }

Status SvgDocument::load(const std::string& path, std::unique_ptr<SvgDocument>& document) {
  initializeParser();
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    // The parser returns null both for a file it cannot open and for broken XML. Opening the file
    // again tells them apart: a failure gives its errno, a success means the content was at fault.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return statusFromErrno(errno ? errno : ENOENT);
    std::fclose(probe);
    return statusFromErrno(EINVAL);
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "svg") != 0) {
    xmlFreeDoc(doc);
    return statusFromErrno(EINVAL);
  }
  document.reset(new SvgDocument());
  // From here the document owns the tree and frees it; the error returns above had to free it
  // themselves.
  document->doc_ = doc;
  document->path_ = path;
  return kOk;
}

SvgDocument::~SvgDocument() {
  if (doc_) xmlFreeDoc(doc_);
}

SvgElement SvgDocument::getRoot() const { return SvgElement(xmlDocGetRootElement(doc_)); }

Status SvgDocument::renderTo(cairo_t* context, float width, float height) const {
  xmlChar* text = nullptr;
  int size = 0;
  // The text is made from the tree as it is now, so earlier edits are included.
  xmlDocDumpMemory(doc_, &text, &size);
  if (!text) return statusFromErrno(ENOMEM);
  GError* error = nullptr;
  // A renderer of its own for every rendering: nothing is shared with other threads' documents.
  GInputStream* stream = g_memory_input_stream_new_from_data(text, size, nullptr);
  // The file's path serves as the base against which librsvg resolves relative references, since
  // the stream itself has no location.
  GFile* base = g_file_new_for_path(path_.c_str());
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  g_object_unref(base);
  g_object_unref(stream);
  Status status = kOk;
  if (!handle) {
    status = statusFromErrno(EINVAL);
  } else {
    const RsvgRectangle viewport{0, 0, width, height};
    if (!rsvg_handle_render_document(handle, context, &viewport, &error)) status = kDrawFailed;
    g_object_unref(handle);
  }
  if (error) g_error_free(error);
  // The stream reads this buffer without copying or freeing it, so it is released last.
  xmlFree(text);
  return status;
}

}  // namespace Platform::Draw
