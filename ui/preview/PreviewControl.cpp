/*
 * Shows rendered frames in a scrollable, zoomable area with anchors drawn on top. A new frame is
 * copied into a bitmap kept here, then the video control paints: it asks getImageRect where the
 * picture goes, draws it and lays the anchors out again if that rectangle moved. getImageRect also
 * shows, hides and sizes the scroll bars, so painting can change the layout. Zooming, scrolling
 * and panning only change the zoom value or the bars' view range and repaint the video, which
 * derives everything else from them.
 */
#include "ui/preview/PreviewControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "platform/window/Menu.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace Component {

namespace {

int32_t barSize() { return Setting::Style::ScrollBarSize; }

// The control must also be a Media::RenderTarget: the reference cast throws std::bad_cast for any
// other.
bool canPaint(const Window::WindowControl& control) {
  return control.visible && control.controlRect.width > 0 && control.controlRect.height > 0 &&
         dynamic_cast<const Media::RenderTarget&>(control).getTarget();
}

// Keeps the whole page inside the content: for 0 ... 800 and a page of 300, a value of 600 becomes
// 500. The inner max covers a page larger than the content, where the upper bound would otherwise
// fall below the lower one.
int32_t clampPosition(const Control::ScrollBarControl& bar, int32_t value) {
  const int32_t page = bar.viewEnd - bar.viewStart;
  return std::clamp(value, bar.minimum, std::max(bar.minimum, bar.maximum - page));
}

}  // namespace

// ---- the picture ----

PreviewVideoControl::PreviewVideoControl(Window::WindowControl& parent, PreviewControl& owner, Edit::EditService& edit,
                                         Undo::UndoService& undo, int32_t w, int32_t h)
    : AnchorControl(parent, 0, 0, w, h, edit, undo), owner(owner) {
  wantsMiddleButton = true;
}

void PreviewVideoControl::procPaint() {
  if (!canPaint(*this)) return;
  // Must come before the draw scope: it can show or hide the bars, which changes this control's
  // own rectangle, and the scope below is built from that rectangle.
  const std::array<float, 4> r = owner.getImageRect();
  {
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    fillArea(brushes[Window::StyleBrushList::OutsideDisplay]);
    Platform::Draw::Bitmap* frame = owner.bitmap();
    if (frame && frame->width() > 0 && frame->height() > 0) {
      // Magnified frames keep hard pixel edges; shrunk ones are averaged.
      const auto filter = owner.zoom() >= 100 ? Platform::Draw::Interpolation::NearestNeighbor
                                              : Platform::Draw::Interpolation::MultiSampleLinear;
      drawBitmap(*frame, r[0], r[1], r[2], r[3], 1.0f, filter);
    }
  }
  // Stored before layoutAnchors runs, so the anchors are placed for the rectangle just drawn. An
  // unchanged rectangle needs no new layout.
  if (r != imageRect) {
    imageRect = r;
    layoutAnchors();
  }
  // Last, so that the anchors lie over the picture.
  drawAnchors();
}

void PreviewVideoControl::onMiddleDown(int32_t x, int32_t y) {
  // A pan cannot start during another drag, since onDragMove sends all movement to the pan once
  // panning_ is set.
  if (dragMode() != 0) return;
  panning_ = true;
  owner.beginPan(x, y);
}

void PreviewVideoControl::onDragMove(int32_t x, int32_t y) {
  if (panning_) {
    owner.pan(x, y);
  } else {
    drag(x, y);
  }
}

void PreviewVideoControl::onPressCancelled() {
  // A flag left set would turn the next anchor drag into a pan.
  panning_ = false;
  AnchorControl::onPressCancelled();
}

// ---- the area ----

PreviewControl::PreviewControl(Window::WindowControlList& list, int32_t* zoom, int32_t x, int32_t y, int32_t w,
                               int32_t h, Edit::EditService& edit, Undo::UndoService& undo)
    : WindowControlRenderTarget(list, x, y, w, h),
      container(*this, 0, 0, 0, 0),
      video(container, *this, edit, undo, -barSize(), -barSize()),
      horizontal(container, 0, -barSize(), -barSize(), barSize()),
      vertical(container, -barSize(), 0, barSize(), -barSize()),
      zoom_(zoom) {
  // Each bar passes the other's current start, which scrollTo recognises as unchanged and skips.
  horizontal.onScroll = [this](Control::ScrollBarControl&, int32_t start) { scrollTo(start, vertical.viewStart); };
  vertical.onScroll = [this](Control::ScrollBarControl&, int32_t start) { scrollTo(horizontal.viewStart, start); };
}

PreviewControl::~PreviewControl() = default;

// An empty image, or one whose format is not 28, is ignored and the previous bitmap stays. The
// first image and any change of size create a new bitmap; otherwise the pixels are overwritten in
// place.
void PreviewControl::takeBitmap(const Media::ImageBuffer& image) {
  if (image.width == 0 || image.height <= 0 || image.format != 28) return;
  Platform::Draw::Bitmap* current = bitmap_.get();
  if (!current || current->width() != static_cast<int32_t>(image.width) || current->height() != image.height) {
    bitmap_ = image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
    return;
  }
  // A frame of the size shown goes into the same bitmap: the rendered pixels are premultiplied
  // already, so only red and blue change places, four pixels a step.
  using Pixels4 = uint32_t __attribute__((vector_size(16)));
  Platform::Draw::Surface& surface = current->surface();
  const uint32_t width = image.width;
  for (int32_t y = 0; y < image.height; ++y) {
    // Source and destination rows can have different byte lengths, so each row's start is computed
    // from its own pitch or stride.
    const uint8_t* src = image.data() + static_cast<size_t>(y) * image.pitch;
    uint8_t* dst = surface.data() + static_cast<size_t>(y) * surface.stride();
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      Pixels4 v;
      // memcpy makes no demand on the alignment of the row data.
      std::memcpy(&v, src + x * 4, sizeof v);
      // Bytes 1 and 3 stay while bytes 0 and 2 trade places: 0x80402010 becomes 0x80102040.
      v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
      std::memcpy(dst + x * 4, &v, sizeof v);
    }
    // The up to three pixels left over when the width is not a multiple of four: at width 1022 the
    // loop above stops at 1020 and this one does two.
    for (; x < width; ++x) {
      uint32_t v;
      std::memcpy(&v, src + x * 4, sizeof v);
      v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
      std::memcpy(dst + x * 4, &v, sizeof v);
    }
  }
  // The pixels were written straight into the surface's memory, so the change has to be reported
  // to it.
  surface.markDirty();
}

void PreviewControl::updateFrame(FrameImage& frame, Anchor::AnchorList* anchors) {
  {
    // Held only for the copy, so whoever fills the frame is not kept waiting by the painting
    // below.
    std::lock_guard lock(frame.mutex);
    takeBitmap(frame.image);
  }
  if (anchors) {
    std::lock_guard lock(anchors->mutex);
    // Without a change the items already shown stay. Resetting the flag under the same lock means
    // that a later change is not lost.
    if (anchors->changed) {
      // The shown items go back to the list and die with its clear.
      if (&anchors->items != &video.items) std::swap(anchors->items, video.items);
      anchors->clear();
      anchors->changed = false;
    }
  }
  // New items are laid out before the paint because procPaint does so only when the picture's
  // rectangle changes.
  video.layoutAnchors();
  video.paint();
}

void PreviewControl::updateFrameWithoutAnchors(FrameImage& frame) {
  {
    std::lock_guard lock(frame.mutex);
    takeBitmap(frame.image);
  }
  video.items.clear();
  video.layoutAnchors();
  video.paint();
}

// Takes no lock, so the caller must keep the image unchanged during the call.
void PreviewControl::updateFrameWithoutAnchors(const Media::ImageBuffer& image) {
  takeBitmap(image);
  video.items.clear();
  video.layoutAnchors();
  video.paint();
}

// Returns left, top, right and bottom in the video's coordinates and brings the scroll bars in
// line with the result. A zoom below 1 fits the picture to the area; otherwise it is a percentage.
std::array<float, 4> PreviewControl::getImageRect() {
  const Platform::Draw::Bitmap* frame = bitmap_.get();
  if (!frame) {
    updateScrollBars(false, 0, 0);
    return {0, 0, 0, 0};
  }
  const auto aw = static_cast<uint32_t>(std::max(0, areaWidth()));
  const auto ah = static_cast<uint32_t>(std::max(0, areaHeight()));
  const auto iw = static_cast<uint32_t>(frame->width());
  const auto ih = static_cast<uint32_t>(frame->height());
  const int32_t z = *zoom_;
  if (z < 1) {
    updateScrollBars(false, 0, 0);
    if (iw == 0 || ih == 0) return {0, 0, 0, 0};
    // Compares the two aspect ratios by cross-multiplying. A 1920 x 1080 picture in an 800 x 600
    // area gives 864000 < 1152000, so the width is filled: h = 864000 / 1920 = 450 and top = 75.
    // In the other case the height is filled and the picture is centred sideways.
    if (aw * ih < ah * iw) {
      const float h = static_cast<float>(aw * ih) / static_cast<float>(iw);
      const float top = (static_cast<float>(ah) - h) / 2;
      return {0, top, static_cast<float>(aw), top + h};
    }
    const float w = static_cast<float>(ah * iw) / static_cast<float>(ih);
    const float left = (static_cast<float>(aw) - w) / 2;
    return {left, 0, left + w, static_cast<float>(ah)};
  }
  const float w = static_cast<float>(z) * static_cast<float>(iw) * 0.01f;
  const float h = static_cast<float>(z) * static_cast<float>(ih) * 0.01f;
  // Negative when the picture is wider than the area. The division rounds towards zero, so an
  // excess of one pixel still counts as fitting.
  int32_t left = (static_cast<int32_t>(aw) - static_cast<int32_t>(std::floor(w))) / 2;
  int32_t top = (static_cast<int32_t>(ah) - static_cast<int32_t>(std::floor(h))) / 2;
  if (left >= 0 && top >= 0) {
    updateScrollBars(false, 0, 0);
  } else {
    // Must precede the two lines below, which read the view starts it sets. Both bars appear even
    // if one direction fits: 960 x 540 in 800 x 600 gives left = -80 and top = 30, so left follows
    // its bar and top stays centred.
    updateScrollBars(true, static_cast<int32_t>(std::lround(w)), static_cast<int32_t>(std::lround(h)));
    if (left < 0) left = -horizontal.viewStart;
    if (top < 0) top = -vertical.viewStart;
  }
  const auto l = static_cast<float>(left), t = static_cast<float>(top);
  return {l, t, l + w, t + h};
}

// Reads barsShown_, so callers set the flag first. The video gives up a strip at the right and
// bottom for the bars, or takes the full area without them.
void PreviewControl::placeBars() {
  const int32_t s = barSize();
  video.anchorW = barsShown_ ? -s : 0;
  video.anchorH = barsShown_ ? -s : 0;
  horizontal.visible = barsShown_;
  vertical.visible = barsShown_;
  for (Window::WindowControl* control :
       {static_cast<Window::WindowControl*>(&video), static_cast<Window::WindowControl*>(&horizontal),
        static_cast<Window::WindowControl*>(&vertical)}) {
    control->updateLayout();
    control->resize();
  }
}

// Runs on every paint through getImageRect, so it returns early when nothing has changed. The
// content sizes are the zoomed picture's and are ignored when show is false.
void PreviewControl::updateScrollBars(bool show, int32_t contentWidth, int32_t contentHeight) {
  if (!show) {
    if (!barsShown_) return;
    barsShown_ = false;
    placeBars();
    return;
  }
  // Bars that have just appeared start at the middle of the picture.
  float ratioX = 0.5f, ratioY = 0.5f;
  if (barsShown_) {
    const int32_t s = barSize();
    const int32_t pageX = std::max(0, areaWidth() - s), pageY = std::max(0, areaHeight() - s);
    if (contentWidth == contentWidth_ && contentHeight == contentHeight_ &&
        horizontal.viewEnd - horizontal.viewStart == pageX && vertical.viewEnd - vertical.viewStart == pageY) {
      return;
    }
    // The point in the middle of the view stays there.
    const auto centre = [](const Control::ScrollBarControl& bar) {
      const float page = static_cast<float>(bar.viewEnd - bar.viewStart);
      return (static_cast<float>(bar.viewStart) + page / 2 + 0.5f - static_cast<float>(bar.minimum)) /
             static_cast<float>(bar.maximum - bar.minimum + 1);
    };
    ratioX = centre(horizontal);
    ratioY = centre(vertical);
  } else {
    barsShown_ = true;
    placeBars();
  }
  contentWidth_ = contentWidth;
  contentHeight_ = contentHeight;
  const auto place = [](Control::ScrollBarControl& bar, int32_t content, int32_t page, float ratio) {
    bar.minimum = 0;
    bar.maximum = content;
    // A page larger than the content shrinks to it, which leaves 0 as the only possible start.
    page = std::clamp(page, 0, content);
    // The inverse of the centre above.
    const auto start = static_cast<int32_t>(
        std::lround(ratio * static_cast<float>(content + 1) - static_cast<float>(page) / 2 - 0.5f));
    const int32_t clamped = std::clamp(start, 0, content - page);
    bar.setViewRange(clamped, clamped + page);
    bar.paint();
  };
  // The video's rectangle already excludes the bars at this point, as placeBars has laid it out
  // again if they were hidden before.
  place(horizontal, contentWidth, video.controlRect.width, ratioX);
  place(vertical, contentHeight, video.controlRect.height, ratioY);
}

void PreviewControl::scrollTo(int32_t horizontalPosition, int32_t verticalPosition) {
  bool moved = false;
  for (auto [bar, value] : {std::pair{&horizontal, horizontalPosition}, std::pair{&vertical, verticalPosition}}) {
    if (value == bar->viewStart) continue;
    const int32_t page = bar->viewEnd - bar->viewStart;
    const int32_t start = clampPosition(*bar, value);
    bar->setViewRange(start, start + page);
    bar->paint();
    moved = true;
  }
  // One repaint serves both directions; getImageRect then picks up the new view starts.
  if (moved) video.paint();
}

void PreviewControl::beginPan(int32_t x, int32_t y) {
  if (service) service->beginDrag(x, y, service->defaultCursor);
  // pan receives the total offset since this moment, so these starts stay fixed for the whole drag
  // and rounding or clamping does not add up.
  panStartX_ = horizontal.viewStart;
  panStartY_ = vertical.viewStart;
}

// Subtracted so that the picture follows the pointer: from a start of 400, moving 30 to the right
// gives 370, which shifts the picture 30 to the right.
void PreviewControl::pan(int32_t dx, int32_t dy) { scrollTo(panStartX_ - dx, panStartY_ - dy); }

int32_t PreviewControl::getFitZoom() const {
  const Platform::Draw::Bitmap* frame = bitmap_.get();
  if (!frame || frame->width() <= 0 || frame->height() <= 0) return 100;
  const int32_t aw = std::max(0, areaWidth()), ah = std::max(0, areaHeight());
  // The tighter direction decides, rounded down: 1920 x 1080 in 800 x 600 gives min(55, 41) = 41.
  return std::min(ah * 100 / frame->height(), aw * 100 / frame->width());
}

// Stores the value unchecked in the caller's variable, which must outlive this control. The
// repaint works out the new rectangle and bars.
void PreviewControl::setZoom(int32_t zoom) {
  *zoom_ = zoom;
  video.paint();
}

void PreviewControl::stepZoom(int32_t direction) {
  // When fitted to the window, stepping starts from the percentage the fit amounts to.
  const int32_t base = *zoom_ != 0 ? *zoom_ : getFitZoom();
  // The table must be ascending. lower_bound finds the first entry not below base, so one before
  // it is the next smaller; upper_bound finds the next larger. With entries 50, 100 and 200, a
  // base of 100 steps to 50 or 200, and 120 steps to 100 or 200.
  const auto first = std::lower_bound(kZoomTable.begin(), kZoomTable.end(), base);
  auto index = static_cast<int32_t>(first - kZoomTable.begin());
  if (direction < 0) {
    index -= 1;
  } else {
    index = static_cast<int32_t>(std::upper_bound(kZoomTable.begin(), kZoomTable.end(), base) - kZoomTable.begin());
  }
  // Past either end of the table the step stays on the outermost entry.
  index = std::clamp(index, 0, static_cast<int32_t>(kZoomTable.size()) - 1);
  setZoom(std::clamp(kZoomTable[static_cast<size_t>(index)], 10, 4000));
  // The hint belongs to the main window; without one there is nothing to show it on.
  if (Window::WindowService::instance()) {
    Window::ToolTips::showAtCursor(std::to_wstring(*zoom_) + L"%", Window::ToolTips::kBelowWindowTimeout);
  }
}

// Builds one item per entry of the comma-separated setting, in its order. Empty and negative
// entries are skipped, and 0 stands for fitting to the window.
void PreviewControl::addZoomMenu(Window::BaseMenu& menu) {
  Setting::SettingService& settings = Setting::SettingService::get();
  const System::IniFile::VALUE& value = settings.systemConf.getOrAddValue("Config", "PreviewZoom");
  for (const System::IniFile::VALUE& entry : value.split(",")) {
    if (entry.text.empty()) continue;
    const std::optional<int32_t> parsed = System::NumberText::parseInt32(entry.text.c_str());
    if (!parsed) {
      // A typing error in the settings file costs one entry, not the menu.
      System::Log::warn("Component::PreviewControl::addZoomMenu", "PreviewZoom entry is not a number: %s",
                        entry.text.c_str());
      continue;
    }
    const int32_t z = *parsed;
    if (z < 0) continue;
    wchar_t text[32];
    if (z == 0) {
      std::swprintf(text, 32, L"WindowSize");
    } else {
      std::swprintf(text, 32, L"%d%%", z);
    }
    const Window::MenuItem item = menu.insertItem(text, [this, z] { setZoom(z); });
    // Only an exact match is ticked, so a zoom that is not in the setting leaves all items
    // unticked.
    if (z == *zoom_) Platform::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
  }
}

void PreviewControl::paint() {
  if (!canPaint(*this)) return;
  DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                  controlRect.top + controlRect.height, true);
  video.paint();
  // Tested after the video has painted, because that paint may have just shown or hidden the bars.
  if (barsShown_) {
    horizontal.paint();
    vertical.paint();
  }
}

// Nothing to update here: getImageRect reads the area's size again at each paint.
void PreviewControl::resize() {}

}  // namespace Component
