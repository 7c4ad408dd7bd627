#pragma once

#include <cstdint>
#include <string>

#include "graphics/RenderTarget.h"
#include "graphics/RenderTargetWindow.h"
#include "graphics/ResourceText.h"

namespace Window {

// The size the main window lays its docked clients out in (see WindowService).
struct DockingArea {
  int32_t width = 0;
  int32_t height = 0;
};

// The band at the bottom of the main window: two status texts, or while a long operation runs a
// progress text over a growing bar (and the wait cursor). It draws itself at once whenever what it
// shows changes, also while the program is busy and no paint comes. The progress on the desktop's
// task bar has no counterpart here: only its percentage is kept.
// UI thread only.
class WindowFooter {
 public:
  // window: the main window's render target; layout: its docking area, kept current by its owner.
  WindowFooter(Media::RenderTargetWindow& window, const DockingArea& layout);
  WindowFooter(const WindowFooter&) = delete;
  WindowFooter& operator=(const WindowFooter&) = delete;

  // Null keeps a text. Draws when a text changed.
  void setStatusText(const std::wstring* left, const std::wstring* right);
  // An empty label ends the progress. The label goes through the "Message" translations; the
  // detail follows it after a blank.
  void setProgress(const std::wstring& label, const std::wstring* detail, float ratio);
  void setTaskbarProgress();
  void draw();

  const std::wstring& leftText() const { return leftText_; }
  const std::wstring& rightText() const { return rightText_; }
  const std::wstring& progressText() const { return progressText_; }
  float progressRatio() const { return ratio_; }
  // The percentage last given to the task bar; -1 for none.
  int32_t taskbarPercentage() const { return taskbarPercentage_; }
  // The band in client pixels: left, top, right, bottom.
  void bandRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;

 private:
  Media::RenderTargetWindow& window_;
  Media::RenderTarget view_;
  const DockingArea& layout_;
  Resource::TextFormatList fonts_;
  std::wstring leftText_;
  std::wstring rightText_;
  std::wstring progressText_;
  std::wstring spareText_;
  float ratio_ = 0;
  int32_t taskbarPercentage_ = -1;
};

}  // namespace Window
