/*
 * Creates the interface's text formats on demand and measures text with them. TextFormatList gives
 * its entries generators that read the font settings at first use, so the setting service must
 * exist by then, not when the list is built. TextFormat caches what it measures through
 * TextLayout, whose layouts use a box so large that the text's own size decides the result.
 */
#include "graphics/ResourceText.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

std::wstring defaultFamily(const Setting::SettingService& settings) {
  return settings.fontSection.find("DefaultFamily").toString(L"Yu Gothic UI");
}

Media::ComResource<Draw::TextFormat>::Generator styleFormat(const char* key) {
  // Captures the bare pointer, so the key must outlive the generator; the string literals passed
  // by TextFormatList do.
  return [key](std::shared_ptr<Draw::TextFormat>& format) {
    Setting::SettingService* settings = Setting::SettingService::instance();
    if (!settings) throw System::makeException("Resource::TextFormat::create", "setting service not created.");
    const std::vector<System::IniFile::VALUE> parts = settings->fontSection.get(key).split(",");
    const float size = parts[0].toFloat();
    // "12" alone takes the default family, while "12,Arial" names its own.
    const std::wstring family = parts.size() >= 2 ? parts[1].toString() : defaultFamily(*settings);
    format = TextFormat::create(family, size);
  };
}

}  // namespace

std::shared_ptr<Draw::TextFormat> TextFormat::create(const std::wstring& family, float size, int32_t weight) {
  auto format = std::make_shared<Draw::TextFormat>(*Media::Direct2DService::Get().writeFactory, family, weight,
                                                   Draw::FontStyle::Normal, Draw::kFontStretchNormal, size, L"");
  format->setWordWrapping(Draw::WordWrapping::NoWrap);
  return format;
}

const Draw::EllipsisTrimmingSign* TextFormat::getTrimmingSign() {
  // The sign is built from this format and kept, so the returned pointer stays owned by this
  // object.
  if (!trimmingSign_) trimmingSign_ = std::make_shared<Draw::EllipsisTrimmingSign>(*get());
  return trimmingSign_.get();
}

float TextFormat::getLineHeight() {
  // 0 stands for not yet measured. The empty text still yields the height of one line.
  if (lineHeight_ == 0) lineHeight_ = TextLayout::create(*get(), L"", 0)->getMetrics().height;
  return lineHeight_;
}

int32_t TextFormat::getTextWidth(const std::wstring& text) {
  // A linear search over stored texts; entries are not removed, so constantly changing texts would
  // make it grow.
  for (const auto& [measured, width] : textWidths_) {
    if (measured == text) return width;
  }
  const int32_t width = TextLayout::getSize(*get(), text);
  textWidths_.emplace_back(text, width);
  return width;
}

std::shared_ptr<Draw::TextLayout> TextLayout::create(const Draw::TextFormat& format, const wchar_t* text,
                                                     uint32_t length) {
  // With length 0 the text must be null-terminated; otherwise exactly length characters are taken.
  const std::wstring_view view(text, length == 0 ? std::wcslen(text) : length);
  return std::make_shared<Draw::TextLayout>(view, format, 65536.0f, 65536.0f);
}

int32_t TextLayout::getSize(const Draw::TextFormat& format, const std::wstring& text) {
  // Rounding up keeps a control from being narrower than its text: 41.2 becomes 42. An empty
  // string passes length 0, which wcslen resolves to 0 again.
  return static_cast<int32_t>(
      std::ceil(create(format, text.c_str(), static_cast<uint32_t>(text.size()))->getMetrics().width));
}

void TextLayout::setTrimming(Draw::TextLayout& layout, float maxWidth, const Draw::EllipsisTrimmingSign* sign) {
  layout.setTrimming(Draw::TrimmingGranularity::Character, sign);
  // Trimming takes effect against this width, so it replaces the huge box from create; a negative
  // width is raised to 0.
  layout.setMaxWidth(std::max(maxWidth, 0.0f));
}

TextFormatList::TextFormatList() {
  // The empty key holds the place of entry 1, which the loop skips because it has no setting of
  // its own.
  static constexpr const char* kKeys[kCount] = {"Control",   "",           "EditControl", "LayerObject", "PreviewTime",
                                                "TimeGauge", "LevelMeter", "Footer",      "TextEdit",    "Log"};
  for (size_t i = 0; i < kCount; ++i) {
    if (i != 1) entries_[i].setGenerator(styleFormat(kKeys[i]));
  }
  // Getting entry 0 makes it if necessary, so the order of first use does not matter; size 15
  // there gives 12 here. The generator captures this, so the list must stay at its address.
  entries_[1].setGenerator([this](std::shared_ptr<Draw::TextFormat>& format) {
    Draw::TextFormat* base = entries_[0].get();
    format = TextFormat::create(base->getFontFamilyName(), base->getFontSize() * 0.8f);
  });
}

}  // namespace Resource
