#pragma once

#include <array>
#include <cstddef>

#include "graphics/ComResource.h"
#include "platform/draw/Brush.h"
#include "platform/draw/Canvas.h"

namespace Window {

// The 88 brushes that every control of a window paints with, in their fixed order, each made
// from the "Color" section of the style settings the first time something draws with it, and
// kept for the life of the window. Gradient brushes go from the left edge of what they fill
// (stop 0) to its right edge (the filling code places their points).
// UI thread only.
class StyleBrushList {
 public:
  enum Index : size_t {
    Background,
    WindowBorder,
    WindowSeparator,
    Grouping,
    GroupingHover,
    GroupingSelect,
    Border,
    BorderFocus,
    BorderSelect,
    BorderHalf,
    Footer,
    FooterProgress,
    FooterProgressBar,
    TitleHeader,
    Text,
    TextDisable,
    TextSelect,
    ButtonBody,
    ButtonBodyHover,
    ButtonBodyPress,
    ButtonBodyDisable,
    ButtonBodySelect,
    SliderCursor,
    SliderThumbBody,
    SliderThumbBodyFocus,
    SliderThumbBorder,
    TrackBarRange,
    ZoomGauge,
    ZoomGaugeHover,
    ZoomGaugeOff,
    ZoomGaugeOffHover,
    Layer,
    LayerHeader,
    LayerHover,
    LayerDisable,
    LayerSelect,
    LayerRange,
    LayerRangeFrame,
    ObjectVideo,
    ObjectVideoSelect,
    ObjectVideoFilter,
    ObjectVideoFilterSelect,
    ObjectVideoEffect,
    ObjectVideoEffectSelect,
    ObjectAudio,
    ObjectAudioSelect,
    ObjectAudioFilter,
    ObjectAudioFilterSelect,
    ObjectAudioEffect,
    ObjectAudioEffectSelect,
    ObjectControl,
    ObjectControlSelect,
    ObjectAudioFade,
    ObjectVideoFade,
    ClippingObjectFade,
    ObjectTempBufferFade,
    ClippingObjectMask,
    ObjectHover,
    ObjectSection,
    ObjectWaveform,
    ObjectWaveformDim,
    FrameRangeSelect,
    FrameRangeOutside,
    FrameCursor,
    FrameCursorWide,
    PlayerCursor,
    GuideLine,
    GridLine,
    Anchor,
    AnchorLine,
    AnchorIn,
    AnchorOut,
    AnchorSelect,
    AnchorHover,
    AnchorEdge,
    HandleX,
    HandleY,
    HandleZ,
    HandleXHover,
    HandleYHover,
    HandleZHover,
    OutsideDisplay,
    LevelMeterRed,
    LevelMeterRedDim,
    LevelMeterYellow,
    LevelMeterYellowDim,
    LevelMeterGreen,
    LevelMeterGreenDim,
    Count
  };

  // How an entry is made from its key.
  enum class Kind { Solid, SolidHalfAlpha, ListColor1, ListColor2, Gradient, Fade };
  struct Definition {
    const char* key;
    Kind kind;
  };
  static const std::array<Definition, Count>& definitions();
  static bool isGradient(Index index);

  StyleBrushList();
  StyleBrushList(const StyleBrushList&) = delete;
  StyleBrushList& operator=(const StyleBrushList&) = delete;

  // The canvas the brushes are made for; nothing can be made before it is set.
  void setTarget(Platform::Draw::Canvas* target) { target_ = target; }

  // The entry's brush, made first when it has none. A failure leaves the entry empty, so the next
  // use tries again.
  Platform::Draw::Brush& operator[](Index index);
  Platform::Draw::SolidColorBrush& solid(Index index);
  Platform::Draw::LinearGradientBrush& gradient(Index index);
  // Whether the entry has been made.
  bool isMade(Index index) const;

 private:
  Platform::Draw::Canvas* target_ = nullptr;
  std::array<Media::ComResource<Platform::Draw::SolidColorBrush>, Count> solids_;
  std::array<Media::ComResource<Platform::Draw::LinearGradientBrush>, Count> gradients_;
};

}  // namespace Window
