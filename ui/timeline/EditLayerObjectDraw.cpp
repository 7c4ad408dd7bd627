// The object area's painting: rows, objects, waveforms, section marks, layer ranges, the tempo grid,
// the hover and focus marks, the frame cursor and the band.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "effect/EffectBase.h"
#include "effect/EffectContext.h"
#include "effect/EffectTimePosition.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ObjectBrush.h"
#include "graphics/ResourceText.h"
#include "platform/draw/CoverageMask.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/timeline/TempoGrid.h"

namespace Component {

using Window::StyleBrushList;
namespace Draw = Platform::Draw;

namespace {

constexpr size_t kDashStyle = 1;   // the standard dash
constexpr size_t kCustomDash = 0;  // 3 on, 3 off
constexpr size_t kNameCacheLimit = 4096;
constexpr size_t kMarkCacheLimit = 256;

bool isInput(const Effect::EffectBase& e) { return e.kind == Effect::EffectKind::Input; }

// Whether the object shows as enabled: for a chain that starts with a filter any enabled effect
// counts, else its first effect.
bool isEnabled(const Edit::Object& object) {
  if (object.effects.empty()) return false;
  if (object.effects.front()->kind != Effect::EffectKind::Filter) return !object.effects.front()->disabled;
  return std::any_of(object.effects.begin(), object.effects.end(), [](const auto& e) { return !e->disabled; });
}

// A movie whose output plays video and sound, and whose input has sound.
bool isMovieWithSound(const Edit::Object& object) {
  const auto& e = object.effects;
  return e.size() >= 2 && isInput(*e[0]) && e[0]->media == Effect::EffectMedia::VideoAudio &&
         e[1]->media == Effect::EffectMedia::VideoAudio && e[0]->getTrackInfo(0) != 0;
}

// Wider than isMovieWithSound: a sound input counts without a second effect, and for a movie input
// it is enough that the second effect's media includes audio.
bool carriesSound(const Edit::Object& object) {
  const auto& e = object.effects;
  if (e.empty() || !isInput(*e[0])) return false;
  if (e[0]->media == Effect::EffectMedia::Audio) return true;
  return e.size() >= 2 && e[0]->media == Effect::EffectMedia::VideoAudio && Effect::hasAudio(e[1]->media) &&
         e[0]->getTrackInfo(0) != 0;
}

}  // namespace

// The object's own name comes first. A chain led by the filter object is shown by the effect
// behind it, as the leading entry would read the same for all such objects. Without a name and
// effects the text is empty.
std::wstring objectDisplayText(const Edit::Object& object) {
  if (!object.name.empty()) return object.name;
  if (object.effects.empty()) return {};
  if (object.effects.size() >= 2 && std::wstring_view(object.effects[0]->name) == L"フィルタオブジェクト") {
    return object.effects[1]->getDisplayName();
  }
  return object.effects[0]->getDisplayName();
}

const EditLayerObjectControl::Name& EditLayerObjectControl::name(const std::wstring& text) {
  const Draw::TextFormat& format = *fontEntry(kObjectNameFont).get();
  // The layouts are built from one font format, so another format makes all of them stale. A full
  // cache is emptied as a whole, which means that a returned reference must not be kept beyond the
  // next call.
  if (namesFormat_ != &format || names_.size() > kNameCacheLimit) {
    names_.clear();
    namesFormat_ = &format;
  }
  Name& entry = names_[text];
  if (!entry.layout) {
    entry.layout = Resource::TextLayout::create(format, text.c_str(), 0);
    entry.glyphs = Draw::CoverageMask::text(*entry.layout);
  }
  return entry;
}

// Marks are built around x = 0 and moved into place when drawn, so the cache key is just how far
// the object reaches left and right of the point. As in name, the reference holds until the next
// call, which may empty the cache.
const Draw::CoverageMask& EditLayerObjectControl::sectionMark(int32_t left, int32_t right) {
  if (sectionMarks_.size() > kMarkCacheLimit) sectionMarks_.clear();
  std::shared_ptr<Draw::CoverageMask>& mask = sectionMarks_[{left, right}];
  if (!mask) {
    std::vector<Draw::Point> corners;
    appendSectionMark(corners, 0, left, right);
    std::shared_ptr<Draw::PathGeometry> path = Direct2D.factory->createPathGeometry();
    if (Draw::PathGeometry::Sink* sink = path->open()) {
      sink->beginFigure(corners[0], Draw::FigureBegin::Filled);
      sink->addLine(corners[1]);
      sink->addLine(corners[2]);
      sink->endFigure(Draw::FigureEnd::Closed);
      sink->close();
    }
    mask = Draw::CoverageMask::fill(*path, {});
  }
  return *mask;
}

std::pair<int32_t, int32_t> EditLayerObjectControl::objectColumns(const Edit::Object& object) const {
  const int32_t left = xOf(object.start);
  // At least one column wide, so that a short object at a small zoom can still be outlined. The
  // end is inclusive, hence the + 1, made in 64 bits against overflow.
  return {left, std::max(xOf(static_cast<int64_t>(object.end) + 1), left + 1)};
}

int32_t EditLayerObjectControl::sectionPointX(int64_t frame) const {
  const Edit::Scene* s = currentScene();
  if (!owner_.DisplayFrameCursorWide || !s) return xOf(frame);
  // The middle of the frame's columns, in whole numbers: at zoom 100000 a frame is 10 pixels wide,
  // and the frame 3 after the first shown gives 7 * 100000 / 20000 = 35, halfway between 30 and
  // 40. Without the wide cursor a mark stands at the frame's left border.
  const int64_t column = ((frame - s->displayFrame) * 2 + 1) * s->zoom.value / 20000;
  return static_cast<int32_t>(std::clamp<int64_t>(column, INT32_MIN, INT32_MAX));
}

void EditLayerObjectControl::paint() {
  // Cleared before the early returns, so a paint that could not run leaves no plan that a scroll
  // would take for the picture on the screen.
  shown_.valid = false;
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = currentScene();
  if (!s) return;
  owner_.ensureLayers();
  {
    Control::PaintScope scope(*this);
    const int32_t rows = owner_.visibleLayers();
    noteShownView(*s);
    shown_.rows.resize(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t i = 0; i < rows; ++i) {
      // The placements are kept per row in shown_, not just used for this paint, and drawLayer
      // later refreshes a single one of them.
      std::vector<Placement>& plan = shown_.rows[static_cast<size_t>(i)];
      placeRow(*s, s->displayLayer + i, plan);
      paintRow(*s, s->displayLayer + i, i * rowHeight_, plan, 0, controlRect.width);
    }
    const int64_t covered = static_cast<int64_t>(rows) * rowHeight_;
    // The space below the last whole set of rows belongs to no layer and would otherwise keep old
    // pixels.
    if (covered < controlRect.height) {
      fillRectangle(0, static_cast<float>(covered), static_cast<float>(controlRect.width),
                    static_cast<float>(controlRect.height), brushes[StyleBrushList::Layer]);
    }
    // The band lies over the rows: a scroll must not move it along.
    shown_.valid = !bandActive();
    if (bandActive()) paintBand();
  }
  if (dropGuide_) drawGuideLine(*dropGuide_);
}

void EditLayerObjectControl::paintBand() {
  drawRectangle(drag_.bandLeft, drag_.bandTop, drag_.bandRight, drag_.bandBottom, brushes[StyleBrushList::BorderSelect],
                2.0f, strokeStyleList->get(kDashStyle));
}

void EditLayerObjectControl::drawLayer(int32_t layer) {
  if (!Control::canPaint(*this)) return;
  const Edit::Scene* s = currentScene();
  // Rows outside the view are skipped, so callers may pass any layer, even a negative one.
  if (!s || layer < 0 || layer < s->displayLayer || layer >= s->displayLayer + owner_.visibleLayers()) return;
  {
    Control::PaintScope scope(*this);
    const auto row = static_cast<size_t>(layer - s->displayLayer);
    // A marker or guide line left in the other rows, or rows of another view, are not what a
    // scroll may move.
    if (overlaySaved_ || !showsViewOf(*s) || s->displayFrame != shown_.firstFrame || row >= shown_.rows.size()) {
      shown_.valid = false;
    }
    // While the shown view is still valid, the stored plan of this row is replaced along with its
    // pixels. Otherwise the scratch plan_ is used, so that rows of different views do not mix in
    // shown_.
    std::vector<Placement>& plan = shown_.valid ? shown_.rows[row] : plan_;
    placeRow(*s, layer, plan);
    paintRow(*s, layer, (layer - s->displayLayer) * rowHeight_, plan, 0, controlRect.width);
  }
  if (dropGuide_) drawGuideLine(*dropGuide_);
}

void EditLayerObjectControl::placeRow(const Edit::Scene& scene, int32_t layer, std::vector<Placement>& plan) const {
  plan.clear();
  const Edit::LayerEntry& entry = scene.layerEntry(layer);
  const int32_t firstFrame = scene.displayFrame;
  const int32_t lastFrame =
      static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(firstFrame) + owner_.visibleFrames(), INT32_MAX));
  // freeX is the first column not yet taken by an object squeezed to one pixel. Take three objects
  // at columns 0-0, 0-0 and 0-2: the first is widened to 0-1, the second has no room and is
  // skipped, the third starts at 1. Crowded rows thus cost about one object per column.
  int32_t freeX = -100000;
  for (auto it = entry.lowerBoundObjectEnd(firstFrame); it != entry.objects.end() && (*it)->start <= lastFrame; ++it) {
    const Edit::Object& object = **it;
    // Inside an open scope the list may still hold an object that moved away.
    if (object.layer != layer) continue;
    int32_t left = xOf(object.start), right = xOf(static_cast<int64_t>(object.end) + 1);
    if (left < freeX) {
      if (right <= freeX) continue;
      left = freeX;
    }
    if (right == left) {
      right = left + 1;
      freeX = right;
    }
    plan.push_back({&object, object.start, object.end, left, right});
  }
}

void EditLayerObjectControl::paintRow(const Edit::Scene& scene, int32_t layer, int32_t top,
                                      const std::vector<Placement>& plan, int32_t from, int32_t to) {
  const Window::MouseRect& r = controlRect;
  const Window::MouseRect& v = visibleRect;
  // from and to limit the painted columns so that a strip of a row can be redrawn. Rows or strips
  // outside the visible part return before any drawing state is touched.
  const int32_t rowTop = std::max(r.top + top, v.top), rowBottom = std::min(r.top + top + rowHeight_, v.top + v.height);
  const int32_t clipLeft = std::max(v.left, r.left + from), clipRight = std::min(v.left + v.width, r.left + to);
  if (rowBottom <= rowTop || clipRight <= clipLeft) return;
  // Row coordinates: the origin at the row's unclipped corner, clipped to the row, the area and
  // the columns asked for.
  DrawScope row(*this, clipLeft, rowTop, clipRight, rowBottom, true);
  originX = r.left;
  originY = r.top + top;
  const int32_t w = r.width, h = rowHeight_;
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Edit::LayerEntry& entry = scene.layerEntry(layer);
  const bool hiddenLayer = entry.layer->hide;
  const bool cursorLayer = layer == scene.cursorLayer;

  // The first match decides: the hovered header row, then the cursor's row, then a hidden layer.
  StyleBrushList::Index background = StyleBrushList::Layer;
  if (layer == owner_.layerHeader.hoverLayer()) {
    background = StyleBrushList::LayerHover;
  } else if (cursorLayer) {
    background = StyleBrushList::LayerSelect;
  } else if (hiddenLayer) {
    background = StyleBrushList::LayerDisable;
  }
  fillRectangle(0, 0, fw, fh, brushes[background]);

  const int32_t firstFrame = scene.displayFrame;
  const int32_t lastFrame =
      static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(firstFrame) + owner_.visibleFrames(), INT32_MAX));
  if (owner_.DisplayLayerRange) {
    Draw::Brush& fill = brushes[StyleBrushList::LayerRange];
    Draw::Brush& frame = brushes[StyleBrushList::LayerRangeFrame];
    // The range's frames are inclusive, and its right border is held at the last visible frame.
    // The bottom line is drawn just in the layer reported as last, so a range over several layers
    // reads as one box.
    scene.forEachLayerRangeCovering(layer, firstFrame, lastFrame, [&](int32_t start, int32_t end, bool last) {
      const auto xs = static_cast<float>(xOf(start));
      const auto xe = static_cast<float>(xOf(std::min<int64_t>(static_cast<int64_t>(end) + 1, lastFrame)));
      fillRectangle(xs, 0, xe, fh, fill);
      // Lines two pixels wide centred on xs + 1 and xe - 1.
      fillRectangle(xs, 0, xs + 2, fh, frame);
      fillRectangle(xe - 2, 0, xe, fh, frame);
      if (last) fillRectangle(xs + 1, fh - 2, xe - 1, fh, frame);
    });
  }
  if (owner_.TempoGrid) paintTempoGrid(scene, h);

  // Everything after the scene's last frame is shaded, and a one pixel line marks the border. This
  // is painted before the objects, which may lie beyond the end.
  const int32_t sceneEnd = xOf(static_cast<int64_t>(scene.lastFrame) + 1);
  if (sceneEnd <= w) {
    fillRectangle(static_cast<float>(sceneEnd), 0, fw, fh,
                  brushes[cursorLayer ? StyleBrushList::LayerSelect : StyleBrushList::LayerDisable]);
    fillRectangle(static_cast<float>(sceneEnd), 0, static_cast<float>(sceneEnd + 1), fh,
                  brushes[StyleBrushList::GuideLine]);
  }
  fillRectangle(-1, 0, fw + 1, 1, brushes[StyleBrushList::Border]);

  // The plan holds the drawn objects in the list's order.
  size_t next = 0;
  // The plan's plain pointers are compared with the list and not followed; the list supplies the
  // shared pointer that paintObject needs. Objects that placeRow left out are passed over, which
  // works because both are in the same order.
  for (auto it = entry.lowerBoundObjectEnd(firstFrame); next < plan.size() && it != entry.objects.end(); ++it) {
    if (it->get() != plan[next].object) continue;
    const Placement& p = plan[next++];
    // An outline reaches a pixel past the object's columns.
    if (p.right + 1 <= from || p.left - 1 >= to) continue;
    paintObject(scene, *it, hiddenLayer, p.left, p.right, from, to);
  }

  // Drawn after all objects of the row, so that the neighbours cannot cover the marks. The frame
  // cursor comes last and lies over everything in the row.
  paintHoverTarget(scene, layer);
  paintFocusTarget(scene, layer);

  const int32_t c0 = xOf(scene.cursorFrame), c1 = xOf(static_cast<int64_t>(scene.cursorFrame) + 1);
  if (c1 >= 0 && c0 < w) {
    // The wide cursor needs a frame of at least two columns; below that, or with the option off, a
    // one pixel line marks the frame's left border.
    if (c1 - c0 > 1 && owner_.DisplayFrameCursorWide) {
      fillRectangle(static_cast<float>(c0), 1, static_cast<float>(c1), fh, brushes[StyleBrushList::FrameCursorWide]);
    } else {
      fillRectangle(static_cast<float>(c0), 0, static_cast<float>(c0 + 1), fh, brushes[StyleBrushList::FrameCursor]);
    }
  }
  // The row is new: a strip saved under an overlay would put old pixels back.
  overlaySaved_ = false;
}

void EditLayerObjectControl::paintObject(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& shared,
                                         bool hiddenLayer, int32_t left, int32_t right, int32_t from, int32_t to) {
  const Edit::Object& object = *shared;
  const int32_t h = rowHeight_;
  const auto fl = static_cast<float>(left), fr = static_cast<float>(right), fh = static_cast<float>(h);
  const int32_t type = object.getObjectType();
  const auto bodyTop = static_cast<float>(barTop_ + 1);
  // A selected object gets a flat fill and none of the fades below, so the selection colour stays
  // uniform.
  if (object.selected) {
    fillRectangle(fl, bodyTop, fr, fh, Resource::getObjectSelectBrush(brushes, type, object.layerRange));
  } else {
    fillRectangleGradient(fl, bodyTop, fr, fh, brushes.gradient(Resource::objectBrushIndex(type, object.layerRange)));
    const auto& e = object.effects;
    // The heights at which the fades begin: with a row of 40 and barTop_ 10 the body starts at 11,
    // half is 26 and quarter is 38. The chain below draws at most one fade, the first whose
    // condition holds.
    const auto half = static_cast<float>((h + barTop_) / 2 + 1);
    const auto quarter = static_cast<float>((h + barTop_) * 3 / 4 + 1);
    if (isMovieWithSound(object)) {
      fillRectangleGradientVertical(fl, half, fr, fh, brushes.gradient(StyleBrushList::ObjectAudioFade));
    } else if (object.layerRange && !e.empty() && isInput(*e[0]) && e[0]->media == Effect::EffectMedia::Video) {
      fillRectangleGradientVertical(fl, half, fr, fh, brushes.gradient(StyleBrushList::ObjectVideoFade));
    } else if (object.clipping) {
      fillRectangleGradientVertical(fl, quarter, fr, fh, brushes.gradient(StyleBrushList::ClippingObjectFade));
    } else if (e.size() >= 2 && isInput(*e[0]) && std::wstring_view(e[1]->name) == L"仮想バッファ出力") {
      fillRectangleGradientVertical(fl, quarter, fr, fh, brushes.gradient(StyleBrushList::ObjectTempBufferFade));
    }
  }

  // An object of five columns or fewer shows its colour alone, which also saves the waveform
  // lookup for crowded rows.
  if (right - left > 5) {
    const bool enabled = isEnabled(object);
    const bool isHovered = hover_.object.get() == &object;
    const bool nameHiddenByWave = owner_.HideObjectNameWaveform || isHovered;
    bool waveform = false;
    if (owner_.DisplayWaveform && carriesSound(object) && !hiddenLayer && enabled) {
      waveform = paintWaveform(scene, shared, left, right, from, to, nameHiddenByWave);
    }
    // The name gives way only to a waveform that was really available: paintWaveform returns false
    // without data, and then the name is drawn even when the setting or the hover would hide it.
    if (!(waveform && nameHiddenByWave)) {
      // With the option on, the name of an object that begins left of the view stays readable: for
      // left = -50 it starts at column 1 instead of -46.
      const int32_t textLeft = owner_.DisplayObjectNameFromHead ? std::max(1, left + 4) : left + 4;
      if (textLeft < right && textLeft < to && right > from) {
        // A name of its own is looked up as it stands, without a copy.
        std::wstring shown;
        if (object.name.empty()) shown = objectDisplayText(object);
        const std::wstring& text = object.name.empty() ? shown : object.name;
        if (!text.empty()) {
          // The name is cut at the object's right end.
          fillMask(*name(text).glyphs, textLeft, textTop_,
                   brushes[!hiddenLayer && enabled ? StyleBrushList::Text : StyleBrushList::TextDisable],
                   {textLeft, textTop_, right, h});
        }
      }
    }
  }
  if (right - left >= sectionSize_ && !object.sectionOffsets.empty()) {
    // Each mark from its own coverage: a mark looks the same wherever the view begins and
    // whichever clip cuts the row.
    Draw::Brush& brush = brushes[StyleBrushList::ObjectSection];
    for (const int32_t offset : object.sectionOffsets) {
      const int32_t x = sectionPointX(static_cast<int64_t>(object.start) + offset);
      // Cuts the mark at the object's borders. With sectionSize_ 6, an object at columns 100 to
      // 200 and a point at 103, the arguments are -3 and 7; a point far from both borders gives -6
      // and 7, so all uncut marks share one cached mask.
      fillMask(sectionMark(std::max(left - x, -sectionSize_), std::min(right - x, sectionSize_ + 1)), x, 0, brush);
    }
  }
}

void EditLayerObjectControl::appendSectionMark(std::vector<Draw::Point>& points, int32_t x, int32_t left,
                                               int32_t right) const {
  // A triangle pointing down: two corners on the line y = 2 and the tip below, at the middle of
  // column x. The limits cut the upper corners and leave the tip in place.
  points.push_back({static_cast<float>(std::max(left, x - sectionSize_)), 2.0f});
  points.push_back({static_cast<float>(std::min(x + sectionSize_ + 1, right)), 2.0f});
  points.push_back({static_cast<float>(x) + 0.5f, static_cast<float>(sectionSize_ + 2)});
}

bool EditLayerObjectControl::paintWaveform(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& shared,
                                           int32_t left, int32_t right, int32_t from, int32_t to, bool nameHidden) {
  const Edit::Object& object = *shared;
  Effect::EffectBase& input = *object.effects.front();
  Effect::EffectContext context;
  // The effects read the scene through the context and change nothing in it.
  context.scene = const_cast<Edit::Scene*>(&scene);
  context.layer = object.layer;
  context.object = shared;
  const std::shared_ptr<Media::WaveformBuffer> wave = input.getWaveform(context);
  // False tells paintObject that there is nothing to show, so the name is drawn instead.
  if (!wave || wave->pairCount <= 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(wave->data.data());
  // The smaller of the stated pair count and the pairs the data can hold, so point cannot read
  // past the end even when the two disagree.
  const int64_t count = std::min<int64_t>(wave->pairCount, static_cast<int64_t>(wave->data.size() / 2));
  const auto point = [&](int64_t i) -> std::pair<int32_t, int32_t> {  // (maximum, minimum)
    if (i < 0 || i >= count) return {0, 0};
    return {bytes[i * 2 + 1], bytes[i * 2]};
  };
  const int32_t zoom = scene.zoom.value;
  double shift = 0;
  if (drag_.mode == MoveStartEdges && scene.selection.objects.size() == 1 &&
      scene.selection.objects.front().get() == &object && !drag_.edgeFrames.empty()) {
    shift = static_cast<double>(drag_.edgeFrames.front()) - object.start;
  }
  // The column's frame from one integer numerator, so that a column shows the same frame however
  // far the view has scrolled by whole pixels.
  const int64_t viewStart = static_cast<int64_t>(scene.displayFrame) * zoom;
  const auto positionAt = [&](int32_t x) {
    const double frame = static_cast<double>(static_cast<int64_t>(x) * 10000 + viewStart) / zoom + shift;
    const double whole = std::floor(frame);
    // The context is shared by all calls and rewritten for each column: frame holds the whole
    // frame, while time and the position keep the fraction.
    context.frame = static_cast<int32_t>(std::clamp<double>(whole, INT32_MIN, INT32_MAX));
    context.time = frame;
    context.position = Effect::EffectTimePosition::atTime(object, context.frame, frame);
    return static_cast<double>(input.getWaveformPosition(context));
  };
  const int32_t h = rowHeight_;
  const double scale = static_cast<double>(h - barTop_ - 1) / 256.0;
  Draw::Brush& brush = brushes[nameHidden ? StyleBrushList::ObjectWaveform : StyleBrushList::ObjectWaveformDim];
  const int32_t first = std::max({left, 0, from}), last = std::min({right, controlRect.width, to});
  // One box per column (neighbours of the same extent joined), written at once.
  waveBoxes_.clear();
  // b is the position at the column's right border and becomes the next column's a, so
  // neighbouring columns meet exactly and each position is asked for once.
  double b = first < last ? positionAt(first) : 0;
  for (int32_t x = first; x < last; ++x) {
    const double a = b;
    b = positionAt(x + 1);
    // Written as a negation so that a NaN position is skipped too. A column with either end
    // outside the data stays empty.
    if (!(a >= 0 && a < count && b >= 0 && b < count)) continue;
    const auto ia = static_cast<int64_t>(a);
    int32_t high = 0, low = 0;
    // A column spanning one pair or more takes four samples: from 10 to 18 these are 10, 12, 14
    // and 16, while 18 belongs to the next column. The steps are signed, so a wave running
    // backwards works as well. Peaks between the samples can be missed, which bounds the cost per
    // column.
    if (std::fabs(a - b) >= 1) {
      std::tie(high, low) = point(ia);
      for (int k = 1; k <= 3; ++k) {
        const auto [mx, mn] = point(ia + std::lround(k * (b - a) / 4));
        high = std::max(high, mx);
        low = std::min(low, mn);
      }
    } else {
      const auto [mx0, mn0] = point(ia);
      const auto [mx1, mn1] = point(ia + 1);
      // Zoomed in beyond one pair per column, the values are interpolated: at 10.25, maxima of 100
      // and 140 give 110. Beyond the last pair point returns zeros, so the final stretch runs
      // towards 0.
      const double t = a - std::floor(a);
      high = static_cast<int32_t>(mx0 + (mx1 - mx0) * t);
      low = static_cast<int32_t>(mn0 + (mn1 - mn0) * t);
    }
    if (owner_.DisplayAbsoluteWaveform) {
      // 128 is the middle of the byte range. A maximum of 160 and a minimum of 100 lie 32 and 28
      // away from it; the larger, doubled, gives 64, drawn upwards from the bottom of the row.
      high = std::max(2 * std::max(std::abs(high - 128), std::abs(low - 128)), 0);
      low = 0;
    }
    // A minimum above the maximum (damaged data) still fills the span between them.
    auto top = static_cast<int32_t>(std::lround(h - high * scale));
    auto bottom = static_cast<int32_t>(std::lround(h - low * scale));
    if (top > bottom) std::swap(top, bottom);
    if (top == bottom) continue;
    if (!waveBoxes_.empty()) {
      Draw::PixelArea& last = waveBoxes_.back();
      // A column of the same height directly to the right widens the last box. A skipped column
      // breaks the run, because last.right no longer equals x.
      if (last.right == x && last.top == top && last.bottom == bottom) {
        last.right = x + 1;
        continue;
      }
    }
    waveBoxes_.push_back({x, top, x + 1, bottom});
  }
  fillBoxes(waveBoxes_, brush);
  // True means that wave data exists, even if no column here produced a box.
  return true;
}

void EditLayerObjectControl::paintTempoGrid(const Edit::Scene& scene, int32_t rowBottom) {
  const std::optional<TempoGrid> grid = TempoGrid::of(scene);
  if (!grid) return;
  const int64_t first = scene.displayFrame, last = first + owner_.visibleFrames();
  const int64_t from = grid->firstIndex(first), to = grid->firstIndex(last);
  const Draw::StrokeStyle* dash = strokeStyleList->get(kDashStyle);
  Draw::Brush& bar = brushes[StyleBrushList::Border];
  Draw::Brush& beat = brushes[StyleBrushList::GuideLine];
  // A grid never has more lines than the view has columns (they lie more than 5 pixels apart).
  for (int64_t i = from; i <= to; ++i) {
    const std::optional<int32_t> frame = grid->lineFrame(i);
    // An index may have no frame to draw; it is passed over and the following lines are still
    // drawn.
    if (!frame) continue;
    // Half a pixel in, so that a line of width 1 fills one column instead of spreading over two.
    const float x = static_cast<float>(xOf(*frame)) + 0.5f;
    drawLine(x, 1, x, static_cast<float>(rowBottom), grid->isBarLine(i) ? bar : beat, 1.0f, dash);
  }
}

void EditLayerObjectControl::paintHoverTarget(const Edit::Scene& scene, int32_t layer) {
  const Edit::Object* object = hover_.object.get();
  // paintRow calls this for each row it paints, and just the row holding the hovered object goes
  // on.
  if (!object || object->layer != layer) return;
  const auto [left, right] = objectColumns(*object);
  const int32_t w = controlRect.width, h = rowHeight_;
  if (right < 0 || left >= w) return;
  Draw::Brush& select = brushes[StyleBrushList::BorderSelect];
  const auto top = static_cast<float>(barTop_ + 1), fh = static_cast<float>(h);
  const auto verticalLine = [&](int32_t x) {
    fillRectangle(static_cast<float>(x - 1), top, static_cast<float>(x + 1), fh, select);
  };
  // A selected object already stands out by its fill, so it gets no outline but a two pixel line
  // at the edge being dragged. The max keeps the end's line from falling left of an object one
  // column wide.
  if (object->selected) {
    if (drag_.mode == MoveStartEdges) verticalLine(left);
    if (drag_.mode == MoveEndEdges) verticalLine(std::max(left, right - 1));
  } else {
    drawRectangle(left, barTop_ + 1, right, h, brushes[StyleBrushList::ObjectHover], 2.0f);
  }
  // The index is checked against the current offsets, since the object may have lost points after
  // the hover was recorded.
  if (hover_.part == SectionPoint && right - left >= sectionSize_ && hover_.index >= 1 &&
      hover_.index <= static_cast<int32_t>(object->sectionOffsets.size())) {
    const int32_t x = sectionPointX(object->sectionStart(hover_.index));
    std::vector<Draw::Point> mark;
    appendSectionMark(mark, x, left, right);
    fillPath(mark.data(), select);
    if (object->selected && drag_.mode == MoveSectionPoints) verticalLine(x);
  }
  static_cast<void>(scene);
}

void EditLayerObjectControl::paintFocusTarget(const Edit::Scene& scene, int32_t layer) {
  const Edit::Object* object = focus_.object.get();
  if (!object || object->layer != layer) return;
  const int32_t left = xOf(object->start), drawnRight = xOf(static_cast<int64_t>(object->end) + 1);
  const int32_t w = controlRect.width, h = rowHeight_;
  if (drawnRight < 0 || left >= w) return;
  // The dashed frame is left out for a selected object, while the section box below is drawn
  // either way.
  if (!object->selected) {
    const int32_t right = drawnRight > left ? drawnRight : left + 1;
    drawRectangle(left, barTop_ + 1, right, h, brushes[StyleBrushList::BorderSelect], 2.0f,
                  strokeStyleList->get(kCustomDash));
  }
  const int32_t n = static_cast<int32_t>(object->sectionOffsets.size());
  const int32_t s = focus_.index;
  if (n == 0 || s == -1) return;
  // The box lies between the marks of the focused section's two points. With sectionSize_ 6 and
  // points at columns 100 and 200 it runs from 107 to 194. The first section begins at the
  // object's left border and the last one ends at its right border.
  const int32_t lx = s <= 0 ? left : sectionPointX(object->sectionStart(s)) + sectionSize_ + 1;
  const int32_t rx = s + 1 > n ? drawnRight : sectionPointX(object->sectionStart(s + 1)) - sectionSize_;
  if (lx >= rx) return;
  const float bottom = static_cast<float>(barTop_) - 0.5f;
  // In low rows the strip above the body has no height left for the box, which is then omitted.
  if (bottom <= 2.5f) return;
  // This call goes straight to the draw target, so the row's origin is added by hand; the drawing
  // helpers used elsewhere take row coordinates.
  const auto ox = static_cast<float>(originX), oy = static_cast<float>(originY);
  getTarget()->drawRoundedRectangle(
      {lx + ox, 2.5f + oy, rx + ox, bottom + oy}, 2.0f, 2.0f,
      Resource::getObjectSelectBrush(brushes, object->getObjectType(), object->layerRange), 1.0f);
  static_cast<void>(scene);
}

}  // namespace Component
