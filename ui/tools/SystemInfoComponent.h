#pragma once

#include <cstdint>
#include <string>

#include "foundation/Singleton.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/tools/ViewTimer.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Component {

// What the system window shows, gathered once a second.
struct SystemFigures {
  std::wstring cpuName;
  uint64_t workingSetBytes = 0;
  uint64_t availableBytes = 0;
  int32_t memoryMegabytes = 0;
  std::wstring gpuName;
  uint64_t gpuUsageBytes = 0;
  uint64_t gpuBudgetBytes = 0;
  int32_t gpuMemoryMegabytes = 0;
};

// The figures as the window's text; megabytes of installed memory become whole gigabytes
// (1536 MB: 2GB), and a GPU usage beyond the budget leaves 0 MB.
std::wstring formatSystemFigures(const SystemFigures& figures);

// The text view of the system window: empty until its timer first runs, one second after it
// became visible with a size; the queries stop while it cannot be seen.
// UI thread only.
class SystemInfoControl final : public Window::WindowControlRenderTarget, public Control::ControlFont {
 public:
  static constexpr uint32_t kRefreshMilliseconds = 1000;

  SystemInfoControl(Window::WindowControlList& list, Window::WindowClient& owner, int32_t x, int32_t y);
  ~SystemInfoControl() override = default;

  void paint() override;
  void resize() override;
  void updateLive();
  // Queries the figures; any failure leaves the text empty until the next second.
  void updateTimerEvent();
  bool live() const { return timer_.armed(); }
  const std::wstring& text() const { return text_; }

 private:
  Window::WindowClient& owner_;
  ViewTimer timer_;
  std::wstring text_;
};

// The window "システム情報".
// One instance (System::Singleton), UI thread only.
class SystemInfoComponent final : public Window::WindowClientRenderTarget {
 public:
  SystemInfoComponent();
  ~SystemInfoComponent() override;
  SystemInfoComponent(const SystemInfoComponent&) = delete;
  SystemInfoComponent& operator=(const SystemInfoComponent&) = delete;

  static SystemInfoComponent* instance() { return System::Singleton<SystemInfoComponent>::instance(); }
  static SystemInfoComponent& get() { return System::Singleton<SystemInfoComponent>::get(); }

  void paint() override;
  void resize() override;
  void setVisible(bool visible) override;
  void recreateClient() override;

  Window::WindowControlList controls;
  Control::TitleHeaderControl title;
  SystemInfoControl view;
};

}  // namespace Component
