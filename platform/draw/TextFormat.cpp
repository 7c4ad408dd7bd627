/*
 * Turns a requested font into a Pango description, with the family first resolved to an installed
 * one. The members keep the values as requested; only the description gets the resolved and
 * clamped ones.
 */
#include "platform/draw/TextFormat.h"

#include <pango/pango.h>

#include <algorithm>

#include "platform/draw/TextFactory.h"

namespace Platform::Draw {

TextFormat::TextFormat(const TextFactory& factory, std::wstring family, int32_t weight, FontStyle style,
                       int32_t stretch, float size, std::wstring locale)
    : family_(std::move(family)), locale_(std::move(locale)), weight_(weight), style_(style), size_(size) {
  description_ = pango_font_description_new();
  // Reads the member, because the parameter has already been moved from.
  const std::string resolved = factory.resolveFamily(family_);
  pango_font_description_set_family(description_, resolved.c_str());
  pango_font_description_set_weight(description_, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
  pango_font_description_set_style(description_, style == FontStyle::Italic    ? PANGO_STYLE_ITALIC
                                                 : style == FontStyle::Oblique ? PANGO_STYLE_OBLIQUE
                                                                               : PANGO_STYLE_NORMAL);
  // Stretch counts from 1 to 9 here and from 0 in Pango: 5 becomes 4, the normal width.
  pango_font_description_set_stretch(description_, static_cast<PangoStretch>(std::clamp(stretch, 1, 9) - 1));
  // An absolute size is in device units, so the context's resolution does not scale it: 12 becomes
  // 12 * 1024 = 12288.
  pango_font_description_set_absolute_size(description_, std::max(size, 0.0f) * PANGO_SCALE);
}

TextFormat::~TextFormat() { pango_font_description_free(description_); }

}  // namespace Platform::Draw
