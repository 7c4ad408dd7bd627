#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "graphics/ComResource.h"
#include "graphics/ImageBuffer.h"
#include "project/EditService.h"
#include "ui/control/TextControl.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Component {

struct FrameImage;

// The counts of one channel of an RGBA picture: 256 bins that sum to 8192, and the minimum,
// maximum, average and median in percent of 255.
struct HistogramCounts {
  std::array<float, 256> bins{};
  float minimum = 0, maximum = 0, average = 0, median = 0;
};

// Counts whole pixels of a format-28 picture (rows `pitch` bytes apart): the red, green or blue
// byte, or with all three selected the luminance lroundf(0.587 G + 0.299 R + 0.114 B). A bin is
// count x 8192 / pixels; the median is the first value whose running count reaches half the pixels.
void computeHistogram(const uint8_t* pixels, uint32_t width, int32_t height, int32_t pitch,
                      const std::array<uint8_t, 3>& selector, HistogramCounts& out);

// One band of the histogram window: the bars of one channel as a 256 x 256 picture, drawn over
// guide lines. The worker fills the picture and the figures, the UI thread turns them into a
// bitmap; the mutex guards the picture, the bitmap and the figures between the two.
class HistogramControl final : public Window::WindowControlRenderTarget {
 public:
  template <class Parent>
  HistogramControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h, std::array<uint8_t, 3> selector)
      : WindowControlRenderTarget(parent, x, y, w, h), selector(selector) {
    image.format = 28;
    image.resize(256, 256, 1024);
  }

  void paint() override;
  // Worker thread: counts the picture and draws the bars.
  void renderBars(const Media::ImageBuffer& frame);
  // UI thread: the bitmap from the bars, and the figures as text.
  std::wstring takeStatistics();

  std::mutex mutex;
  Media::ImageBuffer image;
  Media::ComResource<Platform::Draw::Bitmap> bitmap;
  float minimum = 0, maximum = 0, average = 0, median = 0;
  const std::array<uint8_t, 3> selector;

 private:
  HistogramCounts counts_;  // the worker's scratch
};

// The window "ヒストグラム": luminance, red, green and blue of the frame last shown in the edit
// preview, counted on the event service's worker.
// One instance (System::Singleton); updateHistogram and the refresh on the UI thread.
class HistogramComponent final : public Window::WindowClientRenderTarget,
                                 public Edit::EditInstance,
                                 public Event::EventInstance {
 public:
  HistogramComponent();
  ~HistogramComponent() override;
  HistogramComponent(const HistogramComponent&) = delete;
  HistogramComponent& operator=(const HistogramComponent&) = delete;

  static HistogramComponent* instance() { return System::Singleton<HistogramComponent>::instance(); }
  static HistogramComponent& get() { return System::Singleton<HistogramComponent>::get(); }

  // A frame of the edit preview: copied and counted on the worker, only the newest one queued.
  void updateHistogram(FrameImage& frame);
  // The figures and bitmaps of the last count; repaints.
  void refresh();
  // The widest label and ": 100.0", plus 10.
  int32_t measureStatisticsWidth();

  void paint() override;
  void resize() override;
  void recreateClient() override;

  Window::WindowControlList controls;
  Control::TitleHeaderControl title;
  Control::LayoutControl area;
  std::array<std::unique_ptr<Control::LayoutControl>, 4> rows;
  std::array<std::unique_ptr<HistogramControl>, 4> bands;
  std::array<std::unique_ptr<Control::TextControl>, 4> texts;
};

}  // namespace Component
