/*
 * Turns the frame shown in the edit preview into four bar charts, for luminance, red, green and
 * blue, with a minimum, maximum, average and median beside each. A frame arrives through the
 * preview's hook, is copied under its lock and goes as a task to the event service's worker, where
 * each band counts the copy and draws bars into its own picture. The handler of the
 * UpdateHistogram command lets the UI thread turn picture and figures into a bitmap and text. A
 * mutex in each band guards what the two threads share.
 */
#include "ui/tools/HistogramComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/HandOffQueue.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "graphics/ResourceText.h"
#include "ui/control/ControlPaint.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/PreviewEditComponent.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"ヒストグラム";
constexpr const wchar_t* kLabels[] = {L"最小", L"最大", L"平均", L"中央"};
// One selector per band, from top to bottom: three non-zero entries mean luminance, a single one
// picks that channel. renderBars derives the bar colour from the same entries.
constexpr std::array<std::array<uint8_t, 3>, 4> kSelectors = {{{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
// The bins of a picture add up to this. Spread evenly over 256 values, each bar would be 8192 /
// 256 = 32 rows high; a value held by 1/32 of the pixels already fills all 256 rows.
constexpr float kBarUnits = 8192.0f;

std::wstring label(size_t i) {
  if (!Translate::TranslateService::isActive()) return kLabels[i];
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Name, kLabels[i]);
}

// lroundf(0.587 G + 0.299 R + 0.114 B) within 0..255, without the float sum for nearly every pixel:
// in thousandths the weighted sum is a whole number, and the float sum's error is far below half a
// thousandth, so both round alike unless the sum lies exactly halfway between two values. There
// the float sum's own error decides, so it is taken as it always was.
inline uint32_t luminanceOf(const uint8_t* p) {
  // Pure blue 250 gives 114 x 250 = 28500, exactly between 28 and 29: adding 500 makes 29000, a
  // whole multiple of 1000, so the float sum decides. White gives 255000, and 255500 is no such
  // multiple, so 255 is returned at once.
  const uint32_t thousandths = 587u * p[1] + 299u * p[0] + 114u * p[2];
  const uint32_t rounded = (thousandths + 500u) / 1000u;
  if (rounded * 1000u != thousandths + 500u) return rounded;
  const long l = std::lroundf(0.587f * p[1] + 0.299f * p[0] + 0.114f * p[2]);
  return static_cast<uint32_t>(std::clamp(l, 0L, 255L));
}

}  // namespace

void computeHistogram(const uint8_t* pixels, uint32_t width, int32_t height, int32_t pitch,
                      const std::array<uint8_t, 3>& selector, HistogramCounts& out) {
  const uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(std::max(height, 0));
  // Cleared before the size check, so an empty picture leaves zeros and not the figures of the
  // previous count, and the divisions by total below are not reached.
  out = HistogramCounts{};
  if (total == 0) return;
  const bool luminance = selector[0] != 0 && selector[1] != 0 && selector[2] != 0;
  const size_t channel = selector[0] ? 0 : selector[1] ? 1 : 2;
  // Four partial counts taken in turn: runs of one value (flat areas) would otherwise make each
  // increment wait for the one before it. Extremes and sum come from the counts afterwards.
  std::array<std::array<uint32_t, 256>, 4> partial{};
  // valueOf is a template parameter, so the choice between luminance and a single channel is made
  // once per picture and not for each pixel.
  const auto countRows = [&](auto valueOf) {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* p = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      uint32_t x = 0;
      // A row of 10 pixels takes two rounds of four; pixels 8 and 9 fall to the loop after it.
      // Padding between width x 4 and pitch is not counted.
      for (; x + 4 <= width; x += 4, p += 16) {
        ++partial[0][valueOf(p)];
        ++partial[1][valueOf(p + 4)];
        ++partial[2][valueOf(p + 8)];
        ++partial[3][valueOf(p + 12)];
      }
      for (; x < width; ++x, p += 4) ++partial[0][valueOf(p)];
    }
  };
  if (luminance) {
    countRows([](const uint8_t* p) { return luminanceOf(p); });
  } else {
    countRows([channel](const uint8_t* p) { return static_cast<uint32_t>(p[channel]); });
  }
  std::array<uint32_t, 256> counts{};
  // At least one count is non-zero here because total is, so both starting values get replaced.
  // The values are visited in ascending order, hence the last one present is the maximum.
  uint32_t minimum = 255, maximum = 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    counts[i] = partial[0][i] + partial[1][i] + partial[2][i] + partial[3][i];
    if (counts[i] == 0) continue;
    minimum = std::min(minimum, i);
    maximum = i;
    sum += static_cast<uint64_t>(i) * counts[i];
  }
  uint64_t running = 0;
  int32_t median = 255;
  bool found = false;
  for (size_t i = 0; i < 256; ++i) {
    out.bins[i] = static_cast<float>(static_cast<double>(counts[i]) * kBarUnits / static_cast<double>(total));
    running += counts[i];
    // Doubling the running count avoids halving an odd total. Values 10, 20, 30, 40 give 2 x 2 >=
    // 4 at 20, so the lower of the two middle values is taken; with a fifth pixel of 50, 2 x 3 >=
    // 5 gives 30.
    if (!found && 2 * running >= total) {
      median = static_cast<int32_t>(i);
      found = true;
    }
  }
  out.minimum = static_cast<float>(minimum) * 100.0f / 255.0f;
  out.maximum = static_cast<float>(maximum) * 100.0f / 255.0f;
  out.average = static_cast<float>(static_cast<double>(sum) * 100.0 / (static_cast<double>(total) * 255.0));
  out.median = static_cast<float>(median) * 100.0f / 255.0f;
}

// ---- one band ----

void HistogramControl::renderBars(const Media::ImageBuffer& frame) {
  // Counted before the mutex is taken, so the UI thread does not wait for a whole frame; the lock
  // covers just the figures and the drawing of the bars.
  computeHistogram(frame.data(), frame.width, frame.height, frame.pitch, selector, counts_);
  // The 0x60 lifts the unselected channels from 0 to 96, so the red band's bars are (255, 96, 96),
  // while 255 stays 255.
  const uint8_t colour[4] = {static_cast<uint8_t>(selector[0] | 0x60), static_cast<uint8_t>(selector[1] | 0x60),
                             static_cast<uint8_t>(selector[2] | 0x60), 255};
  std::lock_guard lock(mutex);
  minimum = counts_.minimum;
  maximum = counts_.maximum;
  average = counts_.average;
  median = counts_.median;
  uint8_t* rows = image.data();
  // Zero bytes are fully transparent, which lets the guide lines show wherever no bar is drawn.
  for (int32_t y = 0; y < 256; ++y) std::memset(rows + static_cast<size_t>(y) * 1024, 0, 1024);
  for (size_t i = 0; i < 256; ++i) {
    // The cut at 256 keeps the row index 255 - k from going below 0. Bars grow upwards from the
    // bottom row, and a bin under 0.5 draws nothing.
    const long n = std::min(std::lroundf(counts_.bins[i]), 256L);
    for (long k = 0; k < n; ++k) std::memcpy(rows + static_cast<size_t>(255 - k) * 1024 + i * 4, colour, 4);
  }
}

// Takes the bitmap and the four figures under one lock, so that both come from the same count even
// if the worker is about to store the next one.
std::wstring HistogramControl::takeStatistics() {
  std::lock_guard lock(mutex);
  bitmap = image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
  return System::formatString(L"%ls: %5.1f\n%ls: %5.1f\n%ls: %5.1f\n%ls: %5.1f", label(0).c_str(),
                              static_cast<double>(minimum), label(1).c_str(), static_cast<double>(maximum),
                              label(2).c_str(), static_cast<double>(average), label(3).c_str(),
                              static_cast<double>(median));
}

void HistogramControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height;
  static Platform::Draw::SolidColorBrush back({48 / 255.0f, 48 / 255.0f, 48 / 255.0f, 1.0f});
  static Platform::Draw::SolidColorBrush middle({80 / 255.0f, 80 / 255.0f, 80 / 255.0f, 1.0f});
  static Platform::Draw::SolidColorBrush quarter({64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f});
  fillArea(back);
  const auto vertical = [&](int32_t x, Platform::Draw::Brush& brush) {
    drawLine(static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(x) + 0.5f, static_cast<float>(h), brush, 1.0f);
  };
  // For a width of 200 the lines stand at 100, 50 and 149; the two quarter lines are equally far
  // from the left and right edges.
  vertical(w / 2, middle);
  vertical((w + 2) / 4, quarter);
  vertical((3 * w - 2) / 4, quarter);
  {
    std::lock_guard lock(mutex);
    // The bitmap is empty until the first takeStatistics, and the band then shows its guide lines
    // alone.
    if (Platform::Draw::Bitmap* b = bitmap.get()) {
      drawBitmap(*b, 1.0f, 1.0f, static_cast<float>(w - 1), static_cast<float>(h - 1), 1.0f,
                 Platform::Draw::Interpolation::NearestNeighbor);
    }
  }
  drawRectangle(0, 0, w, h, brushes[Window::StyleBrushList::Border], 1.0f);
}

// ---- the window ----

HistogramComponent::HistogramComponent()
    : WindowClientRenderTarget(kTitle, "Window.graph.histogram", {0.8f, 0.0f, 1.0f, 0.3f, 1, false},
                               Window::WindowKind::Detachable),
      controls(*this),
      title(controls, kTitle),
      area(controls, 0, Setting::Style::TitleHeaderHeight + 2, 0, 0) {
  // The bands end this far from the right edge and the texts fill the strip that is left, so the
  // width has to be known before the rows are built.
  const int32_t w = measureStatisticsWidth();
  for (size_t i = 0; i < 4; ++i) {
    rows[i] = std::make_unique<Control::LayoutControl>(area, 0, 0, 0, 0);
    rows[i]->fractionTop = static_cast<float>(i) * 0.25f;
    rows[i]->fractionBottom = static_cast<float>(i + 1) * 0.25f;
    bands[i] = std::make_unique<HistogramControl>(*rows[i], 0, 0, -w, 0, kSelectors[i]);
    texts[i] = std::make_unique<Control::TextControl>(*rows[i], -w, 0, 0, 0, L"", 3);
    texts[i]->textFormat = Control::ControlFont::kEditControl;
    texts[i]->backgroundBrush = Window::StyleBrushList::Grouping;
    texts[i]->borderBrush = Window::StyleBrushList::Border;
  }
  // The hook and the command handler both hold this object's address, which is why the destructor
  // resets them.
  PreviewEditComponent::histogramHook() = [this](FrameImage& frame) { updateHistogram(frame); };
  eventService->setCommandHandler(Event::EventCommandType::UpdateHistogram, [this](intptr_t) { refresh(); });
}

HistogramComponent::~HistogramComponent() {
  // Hook and handler go first: a frame arriving after the queue is emptied would otherwise post a
  // new task for bands about to be destroyed.
  PreviewEditComponent::histogramHook() = nullptr;
  eventService->setCommandHandler(Event::EventCommandType::UpdateHistogram, nullptr);
  // A count still queued or running holds the bands: let it finish before they go.
  eventService->worker().removeTasks(static_cast<int32_t>(Event::EventCommandType::UpdateHistogram));
  eventService->worker().waitTasks();
}

// Measures with the font the texts use. The figures are percentages of at most 100.0, so they fit
// the width of the sample.
int32_t HistogramComponent::measureStatisticsWidth() {
  Platform::Draw::TextFormat& format = *Control::ControlFont{}.fontEntry(Control::ControlFont::kEditControl).get();
  int32_t widest = 0;
  for (size_t i = 0; i < 4; ++i) widest = std::max(widest, Resource::TextLayout::getSize(format, label(i)));
  return widest + Resource::TextLayout::getSize(format, L": 100.0") + 10;
}

void HistogramComponent::updateHistogram(FrameImage& frame) {
  if (hidden()) return;
  std::shared_ptr<Media::ImageBuffer> copy;
  {
    std::lock_guard lock(frame.mutex);
    const Media::ImageBuffer& image = frame.image;
    // A frame in another format or without pixels is dropped, and the last histogram stays on
    // display.
    if (image.format != 28 || image.width == 0 || image.height <= 0) return;
    // Keeping the source's pitch allows a single memcpy of all rows, padding included, which keeps
    // the time under the frame's lock short.
    copy = Media::ImageBuffer::create(image.format, image.width, image.height, image.pitch);
    std::memcpy(copy->data(), image.data(), static_cast<size_t>(image.pitch) * static_cast<size_t>(image.height));
  }
  // The lambda shares ownership of the copy, so the preview may overwrite its frame during the
  // count. The same command type names the task here, the handler in the constructor and the
  // removal in the destructor.
  eventService->postTask(Event::EventCommandType::UpdateHistogram, [this, copy] {
    for (const auto& band : bands) band->renderBars(*copy);
  });
}

void HistogramComponent::refresh() {
  if (hidden()) return;
  for (size_t i = 0; i < 4; ++i) texts[i]->text = bands[i]->takeStatistics();
  paint();
}

void HistogramComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  Window::WindowControl::paintChildren(controls);
}

void HistogramComponent::resize() { Window::WindowControl::layoutChildren(controls); }

void HistogramComponent::recreateClient() {
  // The singleton is replaced by this call, so the new window is reached through get() and no
  // member of this object may be used afterwards.
  System::Singleton<HistogramComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
