#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "platform/draw/Bitmap.h"
#include "platform/draw/Brush.h"
#include "platform/draw/FontFace.h"
#include "platform/draw/Geometry.h"
#include "platform/draw/StrokeStyle.h"
#include "platform/draw/TextFormat.h"
#include "platform/draw/TextLayout.h"

namespace Media {

// The interface name a resource type reports in its errors. Resource types of other layers add
// their own specialisations next to their declarations.
template <typename T>
struct ComResourceName;

template <>
struct ComResourceName<Platform::Draw::SolidColorBrush> {
  static constexpr const char* value = "ID2D1SolidColorBrush";
};
template <>
struct ComResourceName<Platform::Draw::LinearGradientBrush> {
  static constexpr const char* value = "ID2D1LinearGradientBrush";
};
template <>
struct ComResourceName<Platform::Draw::StrokeStyle> {
  static constexpr const char* value = "ID2D1StrokeStyle";
};
template <>
struct ComResourceName<Platform::Draw::Bitmap> {
  static constexpr const char* value = "ID2D1Bitmap";
};
template <>
struct ComResourceName<Platform::Draw::PathGeometry> {
  static constexpr const char* value = "ID2D1PathGeometry";
};
template <>
struct ComResourceName<Platform::Draw::TextFormat> {
  static constexpr const char* value = "IDWriteTextFormat";
};
template <>
struct ComResourceName<Platform::Draw::TextLayout> {
  static constexpr const char* value = "IDWriteTextLayout";
};
template <>
struct ComResourceName<Platform::Draw::FontFace> {
  static constexpr const char* value = "IDWriteFontFace1";
};

// A drawing resource made on first use by its generator, and made again whenever its holder has
// cleared it. No lock: each holder is used by one thread.
template <typename T>
class ComResource {
 public:
  using Generator = std::function<void(std::shared_ptr<T>& resource)>;

  ComResource() = default;
  explicit ComResource(Generator generator) : generator_(std::move(generator)) {}

  // The resource, made first when there is none. Without a generator this is a logic error; a
  // generator that throws leaves the holder empty.
  T* createResource() {
    if (!resource_) {
      Generator generator = generator_;  // a copy: the generator may replace itself
      if (!generator) {
        const std::string place =
            std::string("Media::ComResource<struct ") + ComResourceName<T>::value + ">::createResource";
        throw System::makeException(place.c_str(), "resource generator not set.");
      }
      std::shared_ptr<T> made;
      generator(made);
      resource_ = std::move(made);
    }
    return resource_.get();
  }

  T* get() const { return resource_.get(); }
  const std::shared_ptr<T>& shared() const { return resource_; }
  explicit operator bool() const { return resource_ != nullptr; }

  // Replaces the held resource (for example a brush whose colour changed).
  void set(std::shared_ptr<T> resource) { resource_ = std::move(resource); }
  void reset() { resource_.reset(); }
  void setGenerator(Generator generator) { generator_ = std::move(generator); }

 private:
  std::shared_ptr<T> resource_;
  Generator generator_;
};

}  // namespace Media
