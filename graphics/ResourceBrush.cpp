#include "graphics/ResourceBrush.h"

#include <algorithm>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/SettingService.h"

namespace Resource {

namespace Draw = Platform::Draw;

namespace {

Draw::Color toDraw(const System::ColorRGBA& c) { return {c.r, c.g, c.b, c.a}; }

const System::IniFile::VALUE& styleValue(const char* key) {
  Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) throw System::makeException("Resource::ColorBrush::create", "setting service not created.");
  return settings->colorSection.get(key);
}

std::vector<System::ColorRGBA> styleColors(const char* key) {
  std::vector<System::ColorRGBA> colors;
  for (const System::IniFile::VALUE& v : styleValue(key).split(",")) colors.push_back(v.toRGBA());
  return colors;
}

}  // namespace

std::shared_ptr<Draw::SolidColorBrush> ColorBrush::create(const System::ColorRGBA& color) {
  return std::make_shared<Draw::SolidColorBrush>(toDraw(color));
}

std::shared_ptr<Draw::SolidColorBrush> ColorBrush::create(const char* key) {
  return create(styleValue(key).toRGBA());
}

std::shared_ptr<Draw::SolidColorBrush> ColorBrush::create(const char* key, size_t index) {
  const std::vector<System::ColorRGBA> colors = styleColors(key);
  return create(colors[std::min(index, colors.size() - 1)]);
}

std::shared_ptr<Draw::LinearGradientBrush> GradientBrush::create(const System::ColorRGBA& start,
                                                                 const System::ColorRGBA& end) {
  return std::make_shared<Draw::LinearGradientBrush>(
      std::vector<Draw::GradientStop>{{0.0f, toDraw(start)}, {1.0f, toDraw(end)}});
}

std::shared_ptr<Draw::LinearGradientBrush> GradientBrush::createFromStyle(const char* key) {
  const std::vector<System::ColorRGBA> colors = styleColors(key);
  return create(colors.front(), colors.back());
}

std::shared_ptr<Draw::LinearGradientBrush> GradientBrush::createFromStyle(const char* key, float factor) {
  const std::vector<System::ColorRGBA> colors = styleColors(key);
  System::ColorRGBA start = colors.back();
  start.a *= factor;
  return create(start, colors.back());
}

}  // namespace Resource
