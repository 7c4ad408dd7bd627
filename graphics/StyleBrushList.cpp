/*
 * Builds a window's brushes on demand from one table that pairs each index with a settings key and
 * a way to turn that key into a brush. The constructor walks the table and installs a generator
 * per entry, in the solid or the gradient array, whichever isGradient picks. Lookups ask
 * isGradient again, so constructor and accessors must agree on it, and then let an empty entry run
 * its generator. The generators check target_ when they run, so the list can be constructed before
 * the canvas exists.
 */
#include "graphics/StyleBrushList.h"

#include "foundation/Exception.h"
#include "graphics/ResourceBrush.h"

namespace Window {

namespace Draw = Platform::Draw;

// The table is positional: row n describes Index n, as the trailing name on each row shows. A row
// added or moved here without the same change in Index shifts the keys of the rows after it. A
// missing row still compiles and leaves a last entry with a null key. Several indices may share a
// key and differ in kind: Border and BorderHalf both read "Border", the second at half its alpha.
const std::array<StyleBrushList::Definition, StyleBrushList::Count>& StyleBrushList::definitions() {
  static const std::array<Definition, Count> table = {{
      {"Background", Kind::Solid},               // Background
      {"WindowBorder", Kind::Solid},             // WindowBorder
      {"WindowSeparator", Kind::Solid},          // WindowSeparator
      {"Grouping", Kind::Solid},                 // Grouping
      {"GroupingHover", Kind::Solid},            // GroupingHover
      {"GroupingSelect", Kind::Solid},           // GroupingSelect
      {"Border", Kind::Solid},                   // Border
      {"BorderFocus", Kind::Solid},              // BorderFocus
      {"BorderSelect", Kind::Solid},             // BorderSelect
      {"Border", Kind::SolidHalfAlpha},          // BorderHalf
      {"Footer", Kind::Solid},                   // Footer
      {"FooterProgress", Kind::ListColor1},      // FooterProgress
      {"FooterProgress", Kind::ListColor2},      // FooterProgressBar
      {"TitleHeader", Kind::Solid},              // TitleHeader
      {"Text", Kind::Solid},                     // Text
      {"TextDisable", Kind::Solid},              // TextDisable
      {"TextSelect", Kind::Solid},               // TextSelect
      {"ButtonBody", Kind::Solid},               // ButtonBody
      {"ButtonBodyHover", Kind::Solid},          // ButtonBodyHover
      {"ButtonBodyPress", Kind::Solid},          // ButtonBodyPress
      {"ButtonBodyDisable", Kind::Solid},        // ButtonBodyDisable
      {"ButtonBodySelect", Kind::Solid},         // ButtonBodySelect
      {"SliderCursor", Kind::Solid},             // SliderCursor
      {"SliderThumbBody", Kind::Solid},          // SliderThumbBody
      {"SliderThumbBodyFocus", Kind::Solid},     // SliderThumbBodyFocus
      {"SliderThumbBorder", Kind::Solid},        // SliderThumbBorder
      {"TrackBarRange", Kind::Solid},            // TrackBarRange
      {"ZoomGauge", Kind::Solid},                // ZoomGauge
      {"ZoomGaugeHover", Kind::Solid},           // ZoomGaugeHover
      {"ZoomGaugeOff", Kind::Solid},             // ZoomGaugeOff
      {"ZoomGaugeOffHover", Kind::Solid},        // ZoomGaugeOffHover
      {"Layer", Kind::Solid},                    // Layer
      {"LayerHeader", Kind::Solid},              // LayerHeader
      {"LayerHover", Kind::Solid},               // LayerHover
      {"LayerDisable", Kind::Solid},             // LayerDisable
      {"LayerSelect", Kind::Solid},              // LayerSelect
      {"LayerRange", Kind::Solid},               // LayerRange
      {"LayerRangeFrame", Kind::Solid},          // LayerRangeFrame
      {"ObjectVideo", Kind::Gradient},           // ObjectVideo
      {"ObjectVideoSelect", Kind::Solid},        // ObjectVideoSelect
      {"ObjectVideoFilter", Kind::Gradient},     // ObjectVideoFilter
      {"ObjectVideoFilterSelect", Kind::Solid},  // ObjectVideoFilterSelect
      {"ObjectVideoEffect", Kind::Gradient},     // ObjectVideoEffect
      {"ObjectVideoEffectSelect", Kind::Solid},  // ObjectVideoEffectSelect
      {"ObjectAudio", Kind::Gradient},           // ObjectAudio
      {"ObjectAudioSelect", Kind::Solid},        // ObjectAudioSelect
      {"ObjectAudioFilter", Kind::Gradient},     // ObjectAudioFilter
      {"ObjectAudioFilterSelect", Kind::Solid},  // ObjectAudioFilterSelect
      {"ObjectAudioEffect", Kind::Gradient},     // ObjectAudioEffect
      {"ObjectAudioEffectSelect", Kind::Solid},  // ObjectAudioEffectSelect
      {"ObjectControl", Kind::Gradient},         // ObjectControl
      {"ObjectControlSelect", Kind::Solid},      // ObjectControlSelect
      {"ObjectAudio", Kind::Fade},               // ObjectAudioFade
      {"ObjectVideo", Kind::Fade},               // ObjectVideoFade
      {"ClippingObject", Kind::Fade},            // ClippingObjectFade
      {"ObjectTempBuffer", Kind::Fade},          // ObjectTempBufferFade
      {"ClippingObjectMask", Kind::Solid},       // ClippingObjectMask
      {"ObjectHover", Kind::Solid},              // ObjectHover
      {"ObjectSection", Kind::Solid},            // ObjectSection
      {"ObjectWaveform", Kind::ListColor1},      // ObjectWaveform
      {"ObjectWaveform", Kind::ListColor2},      // ObjectWaveformDim
      {"FrameRangeSelect", Kind::Solid},         // FrameRangeSelect
      {"FrameRangeOutside", Kind::Solid},        // FrameRangeOutside
      {"FrameCursor", Kind::Solid},              // FrameCursor
      {"FrameCursorWide", Kind::Solid},          // FrameCursorWide
      {"PlayerCursor", Kind::Solid},             // PlayerCursor
      {"GuideLine", Kind::Solid},                // GuideLine
      {"GridLine", Kind::Solid},                 // GridLine
      {"Anchor", Kind::Solid},                   // Anchor
      {"AnchorLine", Kind::Solid},               // AnchorLine
      {"AnchorIn", Kind::Solid},                 // AnchorIn
      {"AnchorOut", Kind::Solid},                // AnchorOut
      {"AnchorSelect", Kind::Solid},             // AnchorSelect
      {"AnchorHover", Kind::Solid},              // AnchorHover
      {"AnchorEdge", Kind::Solid},               // AnchorEdge
      {"HandleX", Kind::Solid},                  // HandleX
      {"HandleY", Kind::Solid},                  // HandleY
      {"HandleZ", Kind::Solid},                  // HandleZ
      {"HandleXHover", Kind::Solid},             // HandleXHover
      {"HandleYHover", Kind::Solid},             // HandleYHover
      {"HandleZHover", Kind::Solid},             // HandleZHover
      {"OutsideDisplay", Kind::Solid},           // OutsideDisplay
      {"LevelMeterRed", Kind::ListColor1},       // LevelMeterRed
      {"LevelMeterRed", Kind::ListColor2},       // LevelMeterRedDim
      {"LevelMeterYellow", Kind::ListColor1},    // LevelMeterYellow
      {"LevelMeterYellow", Kind::ListColor2},    // LevelMeterYellowDim
      {"LevelMeterGreen", Kind::ListColor1},     // LevelMeterGreen
      {"LevelMeterGreen", Kind::ListColor2},     // LevelMeterGreenDim
  }};
  return table;
}

// Fade counts as a gradient too, since both kinds make a LinearGradientBrush. index must be below
// Count: the table is read without a range check.
bool StyleBrushList::isGradient(Index index) {
  const Kind kind = definitions()[index].kind;
  return kind == Kind::Gradient || kind == Kind::Fade;
}

// Each index gets a generator in one array only; its slot in the other stays without one, which is
// why solid and gradient refuse an index of the wrong kind. The lambdas capture this, so the list
// must stay at its address; the deleted copy operations keep it from being copied or moved.
StyleBrushList::StyleBrushList() {
  for (size_t i = 0; i < Count; ++i) {
    const auto index = static_cast<Index>(i);
    if (isGradient(index)) {
      gradients_[i].setGenerator([this, index](std::shared_ptr<Draw::LinearGradientBrush>& brush) {
        // target_ is tested when the brush is made and is not passed on: it guards the order of
        // calls, setTarget before the first use.
        if (!target_) throw System::makeException("Resource::GradientBrush::create", "render target not created.");
        const Definition& d = definitions()[index];
        // Both kinds read the same key; Fade hands over an extra 0, so ObjectVideo and
        // ObjectVideoFade are two different brushes from the one "ObjectVideo" setting.
        brush = d.kind == Kind::Fade ? Resource::GradientBrush::createFromStyle(d.key, 0.0f)
                                     : Resource::GradientBrush::createFromStyle(d.key);
      });
    } else {
      solids_[i].setGenerator([this, index](std::shared_ptr<Draw::SolidColorBrush>& brush) {
        if (!target_) throw System::makeException("Resource::ColorBrush::create", "render target not created.");
        const Definition& d = definitions()[index];
        switch (d.kind) {
          case Kind::SolidHalfAlpha: {
            // The brush from the settings serves only to read the colour; a second brush is made
            // from the changed copy. A border colour with alpha 1 gives 0.5, one with 0.6 gives
            // 0.3.
            Draw::Color color = Resource::ColorBrush::create(d.key)->getColor();
            color.a *= 0.5f;
            brush = std::make_shared<Draw::SolidColorBrush>(color);
            break;
          }
          // 0 and 1 select from a setting that holds a list: with "1c3048,2c62a8" under the key
          // FooterProgress, the entry FooterProgress asks for 0 and FooterProgressBar for 1.
          case Kind::ListColor1: brush = Resource::ColorBrush::create(d.key, 0); break;
          case Kind::ListColor2: brush = Resource::ColorBrush::create(d.key, 1); break;
          default: brush = Resource::ColorBrush::create(d.key); break;
        }
      });
    }
  }
}

// Returns the base type, for callers that need not know how the entry is filled.
Draw::Brush& StyleBrushList::operator[](Index index) {
  if (isGradient(index)) return gradient(index);
  return solid(index);
}

Draw::SolidColorBrush& StyleBrushList::solid(Index index) {
  // Without this check the solid slot of a gradient entry, which has no generator, would be asked
  // for a brush it cannot make.
  if (isGradient(index)) throw System::makeException("Window::StyleBrushList::solid", "not a solid brush.");
  return *solids_[index].createResource();
}

Draw::LinearGradientBrush& StyleBrushList::gradient(Index index) {
  // The mirror case: the gradients_ slot of a solid entry has no generator. Background, for
  // example, raises here and is reached through solid.
  if (!isGradient(index)) throw System::makeException("Window::StyleBrushList::gradient", "not a gradient brush.");
  return *gradients_[index].createResource();
}

// Looks at the slot that the generator fills, without running it, so asking does not create the
// brush.
bool StyleBrushList::isMade(Index index) const {
  return isGradient(index) ? static_cast<bool>(gradients_[index]) : static_cast<bool>(solids_[index]);
}

}  // namespace Window
