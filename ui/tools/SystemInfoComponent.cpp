/*
 * Shows processor, memory and GPU figures as text, gathered anew by a timer that runs while the
 * view can be seen. Both the window's setVisible() and the view's resize() go through
 * updateLive(), which arms or clears that timer. A tick fills a SystemFigures, formats it into
 * text_ and paints. Painting draws the stored text and queries nothing.
 */
#include "ui/tools/SystemInfoComponent.h"

#include <cerrno>
#include <cmath>

#include "foundation/Exception.h"
#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "graphics/Direct3DService.h"
#include "graphics/ResourceText.h"
#include "platform/system/SystemInfo.h"

namespace Component {

namespace {

constexpr wchar_t kTitle[] = L"システム情報";
// A double, so that dividing byte counts keeps the fraction: 1572864 bytes give 1.5.
constexpr double kMegabyte = 1024.0 * 1024.0;

// Rounds to the nearest: 16310 MB is 15.93 and becomes 16, where truncation would give 15.
int32_t wholeGigabytes(int32_t megabytes) { return static_cast<int32_t>(std::lround(megabytes / 1024.0)); }

void query(int result, const char* call) {
  if (result == 0) return;
  // The exception builder is passed no code, so the result travels to it through errno.
  errno = result;
  throw System::makeLastErrorException(call, "Component::SystemInfoControl::updateTimerEvent");
}

}  // namespace

std::wstring formatSystemFigures(const SystemFigures& f) {
  // The byte counts are unsigned: without the comparison a usage above the budget would wrap round
  // to a huge number.
  const uint64_t left = f.gpuBudgetBytes > f.gpuUsageBytes ? f.gpuBudgetBytes - f.gpuUsageBytes : 0;
  // The arguments must keep the order and types of the placeholders: the quotients are doubles
  // because kMegabyte is one, and the whole gigabytes are int32_t for %d.
  return System::formatString(L"CPU: %ls\nMEM: %1.1lfMB / %1.1fMB / %dGB\n\nGPU: %ls\nMEM: %1.1lfMB / %1.1fMB / %dGB",
                              f.cpuName.c_str(), f.workingSetBytes / kMegabyte, f.availableBytes / kMegabyte,
                              wholeGigabytes(f.memoryMegabytes), f.gpuName.c_str(), f.gpuUsageBytes / kMegabyte,
                              left / kMegabyte, wholeGigabytes(f.gpuMemoryMegabytes));
}

// ---- the view ----

SystemInfoControl::SystemInfoControl(Window::WindowControlList& list, Window::WindowClient& owner, int32_t x, int32_t y)
    : WindowControlRenderTarget(list, x, y, 0, 0), owner_(owner) {}

// A new size can make the view empty or end its emptiness, and both decide whether the timer runs.
void SystemInfoControl::resize() { updateLive(); }

void SystemInfoControl::updateLive() {
  const bool live = !owner_.hidden() && controlRect.width > 0 && controlRect.height > 0;
  // An unchanged state leaves the timer alone, so a run of resizes does not set it anew each time.
  if (live == timer_.armed()) return;
  if (live) {
    timer_.set(kRefreshMilliseconds, [this] { updateTimerEvent(); });
  } else {
    // text_ is kept, so a view shown again has its last figures until the next tick.
    timer_.clear();
  }
}

void SystemInfoControl::updateTimerEvent() {
  try {
    SystemFigures f;
    const Setting::SettingService& settings = Setting::SettingService::get();
    f.cpuName = settings.cpuName;
    f.memoryMegabytes = settings.memoryMegabytes;
    const Media::Direct3DService& d3d = Media::Direct3DService::Get();
    f.gpuName = d3d.gpuName;
    f.gpuMemoryMegabytes = d3d.gpuMemory;
    // Without a device the usage and budget stay at 0, and the text shows 0.0MB for both.
    if (d3d.device) {
      const Platform::Gpu::VideoMemoryInfo memory = d3d.device->queryVideoMemoryInfo();
      f.gpuUsageBytes = memory.usage;
      f.gpuBudgetBytes = memory.budget;
    }
    query(Platform::SystemInfo::residentMemoryBytes(f.workingSetBytes), "GetProcessMemoryInfo");
    query(Platform::SystemInfo::availableMemoryBytes(f.availableBytes), "GlobalMemoryStatusEx");
    // Reached when both queries succeeded, so the text never mixes new figures with missing ones.
    text_ = formatSystemFigures(f);
  } catch (const System::Error&) {
    // Logged where it was built; the next second tries again.
    text_.clear();
  }
  // Runs after a failure too, which wipes the old figures from the view.
  paint();
}

void SystemInfoControl::paint() {
  if (!Control::canPaint(*this)) return;
  Control::PaintScope scope(*this);
  // Filled before the test for empty text, so that an empty view still covers what was drawn
  // earlier.
  fillArea(brushes[Window::StyleBrushList::Background]);
  if (text_.empty()) return;
  Platform::Draw::TextFormat& format = *fontEntry(kEditControl).get();
  const auto layout = Resource::TextLayout::create(format, text_.c_str(), static_cast<uint32_t>(text_.size()));
  drawTextLayout(4.0f, 2.0f, *layout, brushes[Window::StyleBrushList::Text]);
}

// ---- the window ----

SystemInfoComponent::SystemInfoComponent()
    : WindowClientRenderTarget(kTitle, "Window.system.info", {0.0f, 0.7f, 1.0f, 1.0f, 4, false},
                               Window::WindowKind::Detachable),
      controls(*this),
      title(controls, kTitle),
      view(controls, *this, 0, Setting::Style::TitleHeaderHeight + 2) {}

SystemInfoComponent::~SystemInfoComponent() = default;

void SystemInfoComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  Window::WindowControl::paintChildren(controls);
}

void SystemInfoComponent::resize() { Window::WindowControl::layoutChildren(controls); }

void SystemInfoComponent::setVisible(bool visible) {
  // The base class goes first, because updateLive() asks the window whether it is hidden.
  WindowClientRenderTarget::setVisible(visible);
  view.updateLive();
}

void SystemInfoComponent::recreateClient() {
  System::Singleton<SystemInfoComponent>::recreateInstance();
  get().setVisible(true);
}

}  // namespace Component
