#pragma once

#include <cstdint>
#include <string>

#include "platform/draw/FontCollection.h"

struct _PangoFontDescription;

namespace Platform::Draw {

class TextFactory;

enum class WordWrapping { Wrap, NoWrap };
enum class TextAlignment { Leading, Trailing, Center };

// How text is set: the family, weight, style, stretch and size (pixels) of its font, wrapping and
// alignment. Text layouts copy what they need when they are made.
// Made on any thread; the setters are for the thread that made it.
class TextFormat {
 public:
  TextFormat(const TextFactory& factory, std::wstring family, int32_t weight, FontStyle style, int32_t stretch,
             float size, std::wstring locale);
  ~TextFormat();
  TextFormat(const TextFormat&) = delete;
  TextFormat& operator=(const TextFormat&) = delete;

  // The family as it was asked for (even when another family stands in for it).
  const std::wstring& getFontFamilyName() const { return family_; }
  float getFontSize() const { return size_; }
  int32_t getFontWeight() const { return weight_; }
  FontStyle getFontStyle() const { return style_; }
  const std::wstring& getLocaleName() const { return locale_; }

  void setWordWrapping(WordWrapping wrapping) { wrapping_ = wrapping; }
  WordWrapping getWordWrapping() const { return wrapping_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  TextAlignment getTextAlignment() const { return alignment_; }

  // Layer internal.
  const _PangoFontDescription* description() const { return description_; }

 private:
  std::wstring family_;
  std::wstring locale_;
  int32_t weight_;
  FontStyle style_;
  float size_;
  WordWrapping wrapping_ = WordWrapping::Wrap;
  TextAlignment alignment_ = TextAlignment::Leading;
  _PangoFontDescription* description_ = nullptr;
};

// The sign a trimmed line ends with ("…").
class EllipsisTrimmingSign {
 public:
  explicit EllipsisTrimmingSign(const TextFormat& format) : size_(format.getFontSize()) {}
  float fontSize() const { return size_; }

 private:
  float size_;
};

}  // namespace Platform::Draw
