#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ComResource.h"
#include "platform/draw/TextFormat.h"
#include "platform/draw/TextLayout.h"

namespace Resource {

// A text format of the user interface, made on first use, with its cached line height and its
// ellipsis sign. UI thread only.
class TextFormat {
 public:
  TextFormat() = default;
  explicit TextFormat(Media::ComResource<Platform::Draw::TextFormat>::Generator generator)
      : format_(std::move(generator)) {}

  // A format of the family and size: normal style and stretch, no locale, no wrapping.
  static std::shared_ptr<Platform::Draw::TextFormat> create(const std::wstring& family, float size,
                                                            int32_t weight = Platform::Draw::kFontWeightNormal);

  Platform::Draw::TextFormat* get() { return format_.createResource(); }
  void setGenerator(Media::ComResource<Platform::Draw::TextFormat>::Generator generator) {
    format_.setGenerator(std::move(generator));
  }
  std::wstring getName() { return get()->getFontFamilyName(); }
  const Platform::Draw::EllipsisTrimmingSign* getTrimmingSign();
  // The height of an empty line in the format.
  float getLineHeight();
  // The width of the text in the format, rounded up to a whole pixel, measured once per text: for
  // the few fixed texts by which controls size themselves.
  int32_t getTextWidth(const std::wstring& text);

 private:
  Media::ComResource<Platform::Draw::TextFormat> format_;
  float lineHeight_ = 0;
  std::vector<std::pair<std::wstring, int32_t>> textWidths_;
  std::shared_ptr<Platform::Draw::EllipsisTrimmingSign> trimmingSign_;
};

struct TextLayout {
  // A layout of text in the format in a box of 65536 x 65536; length 0 means up to the text's end.
  static std::shared_ptr<Platform::Draw::TextLayout> create(const Platform::Draw::TextFormat& format,
                                                            const wchar_t* text, uint32_t length);
  static Platform::Draw::TextMetrics getMetrics(const Platform::Draw::TextLayout& layout) {
    return layout.getMetrics();
  }
  // The width of the text in the format, rounded up to a whole pixel.
  static int32_t getSize(const Platform::Draw::TextFormat& format, const std::wstring& text);
  // Character trimming with the sign at a maximum width (at least 0).
  static void setTrimming(Platform::Draw::TextLayout& layout, float maxWidth,
                          const Platform::Draw::EllipsisTrimmingSign* sign);
};

// The ten text formats of the user interface, from the style settings' "Font" keys (a size,
// optionally "," and a family; the family defaults to "DefaultFamily"). Entry 1 is entry 0's
// family at 0.8 times its size. Owned by the graphics resource registry.
class TextFormatList {
 public:
  static constexpr size_t kCount = 10;
  TextFormatList();
  TextFormat& operator[](size_t index) { return entries_.at(index); }

 private:
  std::array<TextFormat, kCount> entries_;
};

// Where the interface's text formats are while no graphics registry holds them: a list its owner
// installs for as long as it lives (the window service's, or a test's).
class SharedTextFormats {
 public:
  static void setList(TextFormatList* list) { list_ = list; }
  static TextFormatList* list() { return list_; }

 private:
  static inline TextFormatList* list_ = nullptr;
};

}  // namespace Resource
