#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/EventService.h"
#include "graphics/ComResource.h"
#include "graphics/ImageBuffer.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/TextControl.h"
#include "ui/preview/AnchorControl.h"

namespace Window {
class BaseMenu;
}

namespace Component {

class PreviewControl;

// A rendered frame handed from a render thread to the UI thread: 8-bit RGBA pixels (the histogram
// reads them too), written and read under the mutex.
struct FrameImage {
  Media::ImageBuffer image;
  std::mutex mutex;
};

// The picture itself: the frame drawn into the image rectangle over "OutsideDisplay", with the
// anchors and their mouse handling on top.
// UI thread only.
class PreviewVideoControl final : public Anchor::AnchorControl, public Event::EventInstance {
 public:
  PreviewVideoControl(Window::WindowControl& parent, PreviewControl& owner, Edit::EditService& edit,
                      Undo::UndoService& undo, int32_t w, int32_t h);
  void paint() override { procPaint(); }
  void procPaint();
  // The middle button pans the picture instead of dragging an anchor.
  void onMiddleDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onPressCancelled() override;

  PreviewControl& owner;

 private:
  bool panning_ = false;
};

// The picture area of a preview window: the last frame as a bitmap, zoomed by a percentage (0 fits
// it to the area), centred, or scrolled with two scroll bars and middle-button panning.
// UI thread only.
class PreviewControl : public Window::WindowControlRenderTarget {
 public:
  static constexpr std::array<int32_t, 18> kZoomTable = {10,  15,  20,  30,  50,   75,   100,  150,  200,
                                                         300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000};

  // zoom: the owning window's "DisplayZoom" (percent, 0 = fit), kept by pointer.
  PreviewControl(Window::WindowControlList& list, int32_t* zoom, int32_t x, int32_t y, int32_t w, int32_t h,
                 Edit::EditService& edit, Undo::UndoService& undo);
  ~PreviewControl() override;

  // A new frame and the anchors handed over with it (null: the scene preview, which has none).
  void updateFrame(FrameImage& frame, Anchor::AnchorList* anchors);
  // A playback frame: shown without anchors.
  void updateFrameWithoutAnchors(FrameImage& frame);
  void updateFrameWithoutAnchors(const Media::ImageBuffer& image);
  int32_t getFitZoom() const;
  void stepZoom(int32_t direction);
  // The zoom items of the windows' menus, from "PreviewZoom" of "system.conf".
  void addZoomMenu(Window::BaseMenu& menu);
  void scrollTo(int32_t horizontalPosition, int32_t verticalPosition);
  // Where the frame is drawn, in the video control's pixels; shows or hides the scroll bars.
  std::array<float, 4> getImageRect();

  void onMiddleDown(int32_t x, int32_t y) override { beginPan(x, y); }
  void onDragMove(int32_t x, int32_t y) override { pan(x, y); }
  void beginPan(int32_t x, int32_t y);
  void pan(int32_t dx, int32_t dy);
  void paint() override;
  void resize() override;

  int32_t zoom() const { return *zoom_; }
  void setZoom(int32_t zoom);
  bool scrollBarsShown() const { return barsShown_; }
  Platform::Draw::Bitmap* bitmap() const { return bitmap_.get(); }
  // The area the frame is fitted into (the container's size).
  int32_t areaWidth() const { return container.controlRect.width; }
  int32_t areaHeight() const { return container.controlRect.height; }

  Control::LayoutControl container;
  PreviewVideoControl video;
  Control::ScrollBarControl horizontal;
  Control::ScrollBarControl vertical;

 private:
  void takeBitmap(const Media::ImageBuffer& image);
  // Shows the bars with content sizes w x h, or hides them (w and h ignored).
  void updateScrollBars(bool show, int32_t contentWidth, int32_t contentHeight);
  void placeBars();

  int32_t* zoom_;
  Media::ComResource<Platform::Draw::Bitmap> bitmap_;
  bool barsShown_ = true;
  int32_t contentWidth_ = 0, contentHeight_ = 0;
  int32_t panStartX_ = 0, panStartY_ = 0;
};

}  // namespace Component
