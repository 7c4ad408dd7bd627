#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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

  // A format of the family and size: weight 400, normal style and stretch, no locale, no wrapping.
  static std::shared_ptr<Platform::Draw::TextFormat> create(const std::wstring& family, float size);

  Platform::Draw::TextFormat* get() { return format_.createResource(); }
  void setGenerator(Media::ComResource<Platform::Draw::TextFormat>::Generator generator) {
    format_.setGenerator(std::move(generator));
  }
  std::wstring getName() { return get()->getFontFamilyName(); }
  const Platform::Draw::EllipsisTrimmingSign* getTrimmingSign();
  // The height of an empty line in the format.
  float getLineHeight();

 private:
  Media::ComResource<Platform::Draw::TextFormat> format_;
  float lineHeight_ = 0;
  std::shared_ptr<Platform::Draw::EllipsisTrimmingSign> trimmingSign_;
};

struct TextLayout {
  // A layout of text in the format in a box of 65536 x 65536; length 0 means up to the text's end.
  static std::shared_ptr<Platform::Draw::TextLayout> create(const Platform::Draw::TextFormat& format,
                                                            const wchar_t* text, uint32_t length);
  static Platform::Draw::TextMetrics getMetrics(const Platform::Draw::TextLayout& layout) { return layout.getMetrics(); }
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

// A base of the controls that draw text: the shared list of the interface's text formats.
// The list's owner installs it (setList) while it lives.
class FontResource {
 public:
  static constexpr size_t kControl = 0, kControlSmall = 1, kEditControl = 2;

  FontResource() : fontList(list_) {}

  // An entry of the shared list; a logic error when no list is installed.
  TextFormat& fontEntry(size_t index) const;
  // The format of "Control", its small entry and "EditControl".
  Platform::Draw::TextFormat& controlFormat() const { return *fontEntry(kControl).get(); }
  Platform::Draw::TextFormat& smallFormat() const { return *fontEntry(kControlSmall).get(); }
  Platform::Draw::TextFormat& editFormat() const { return *fontEntry(kEditControl).get(); }

  static void setList(TextFormatList* list) { list_ = list; }
  static TextFormatList* list() { return list_; }

  TextFormatList* fontList;

 private:
  static inline TextFormatList* list_ = nullptr;
};

}  // namespace Resource
