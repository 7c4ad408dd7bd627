/*
 * Turns colours, given directly or by a style key, into solid and gradient brushes. The key-based
 * methods read their colours through styleColors, which checks the text and chooses between the
 * user's value and the installed default, and then pass them to the create overload that takes
 * colours. The setting service must exist before a key is used, and each call makes a new brush.
 */
#include "graphics/ResourceBrush.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "graphics/StyleColorDefaults.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

Draw::Color toDraw(const System::ColorRGBA& c) { return {c.r, c.g, c.b, c.a}; }

const System::IniFile::VALUE& styleValue(const char* key) {
  Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) throw System::makeException("Resource::ColorBrush::create", "setting service not created.");
  return settings->colorSection.get(key);
}

// Trims spaces at both ends of its own view, then wants bare digits: " FF8000 " passes with 6,
// while "#FF8000" fails with 7 characters.
bool isColorText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() != 6 && text.size() != 8) return false;
  // The cast matters because isxdigit is undefined for negative values, which a signed char gives
  // for non-ASCII text.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The colours of a key (single: the key holds one colour, not a list). A missing or malformed key
// of the installed style falls back to its installed colours, so that a bad user value never stops
// the window that draws with it; other keys raise the settings reader's error.
std::vector<System::ColorRGBA> styleColors(const char* key, bool single) {
  const System::IniFile::VALUE& value = styleValue(key);
  const std::vector<System::IniFile::VALUE> parts = value.split(",");
  const bool valid =
      (!single || parts.size() == 1) &&
      std::all_of(parts.begin(), parts.end(), [](const System::IniFile::VALUE& v) { return isColorText(v.text); });
  std::vector<System::ColorRGBA> colors;
  // One bad part replaces the whole list: with one malformed colour out of three, the other two
  // are dropped as well.
  if (const char* fallback = defaultStyleColor(key); !valid && fallback) {
    System::Log::warn("Resource::ColorBrush::create", "style color invalid format(RGB) or undefined, %s=%s used. %s",
                      key, fallback, System::toNarrow(value.getContextText(0)).c_str());
    for (const std::string& part : System::splitString(fallback, ','))
      colors.push_back(System::parseColorHexText(part));
    return colors;
  }
  if (single) return {value.toRGBA()};
  for (const System::IniFile::VALUE& v : parts) colors.push_back(v.toRGBA());
  return colors;
}

}  // namespace

std::shared_ptr<Draw::SolidColorBrush> ColorBrush::create(const System::ColorRGBA& color) {
  return std::make_shared<Draw::SolidColorBrush>(toDraw(color));
}

std::shared_ptr<Draw::SolidColorBrush> ColorBrush::create(const char* key) {
  return create(styleColors(key, true).front());
}

std::shared_ptr<Draw::SolidColorBrush> ColorBrush::create(const char* key, size_t index) {
  const std::vector<System::ColorRGBA> colors = styleColors(key, false);
  return create(colors[std::min(index, colors.size() - 1)]);
}

std::shared_ptr<Draw::LinearGradientBrush> GradientBrush::create(const System::ColorRGBA& start,
                                                                 const System::ColorRGBA& end) {
  return std::make_shared<Draw::LinearGradientBrush>(
      std::vector<Draw::GradientStop>{{0.0f, toDraw(start)}, {1.0f, toDraw(end)}});
}

std::shared_ptr<Draw::LinearGradientBrush> GradientBrush::createFromStyle(const char* key) {
  const std::vector<System::ColorRGBA> colors = styleColors(key, false);
  // Colours between the first and the last are ignored, and a key with a single colour gives a
  // gradient of one flat colour.
  return create(colors.front(), colors.back());
}

std::shared_ptr<Draw::LinearGradientBrush> GradientBrush::createFromStyle(const char* key, float factor) {
  const std::vector<System::ColorRGBA> colors = styleColors(key, false);
  System::ColorRGBA start = colors.back();
  // Works on a copy, so colors.back() keeps its own alpha for the end stop: alpha 0.8 with factor
  // 0.25 runs from 0.2 to 0.8.
  start.a *= factor;
  return create(start, colors.back());
}

}  // namespace Resource
