#include "graphics/ResourceFontFace.h"

#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "graphics/Direct2DService.h"

namespace Resource {

namespace Draw = Platform::Draw;

void FontFace::setFont(const std::wstring& family, float fontSize, Style style) {
  const auto [bold, italic, strikeout, isVertical] = style;
  const Draw::FontRef font =
      Media::Direct2DService::Get().fontManager.getFont(family, {.bold = bold, .italic = italic});
  std::shared_ptr<Draw::FontFace> made;
  if (const Draw::Status s = Draw::FontFace::create(*font, made); s != Draw::kOk) {
    throw System::makeFailedCallException("font->CreateFontFace", "Resource::FontFace::setFont", s);
  }
  face.set(std::move(made));
  size = fontSize;
  vertical = isVertical;
  const Draw::FontMetrics& m = face.get()->getMetrics();
  scale = size / m.designUnitsPerEm;
  if (vertical) {
    ascent = size * 0.5f;
    lineAdvance = size;
  } else {
    ascent = m.ascent * scale;
    lineAdvance = (m.ascent + m.lineGap + m.descent) * scale;
  }
  strikeoutPosition = m.strikethroughPosition * scale;
  strikeoutThickness = strikeout ? m.strikethroughThickness * scale : 0.0f;
}

GdiFontList::GdiFontList() {
  Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) throw System::makeException("Resource::GdiFontList::GdiFontList", "setting service not created.");
  const std::vector<System::IniFile::VALUE> parts = settings->fontSection.get("Control").split(",");
  const auto height = static_cast<int32_t>(parts[0].toFloat());
  const std::wstring face = parts.size() >= 2 ? parts[1].toString()
                                              : settings->fontSection.find("DefaultFamily").toString(L"Yu Gothic UI");
  const std::string family = Media::Direct2DService::Get().writeFactory->resolveFamily(face);
  normal = {face, family, height, 400};
  bold = {face, family, height, 700};
}

}  // namespace Resource
