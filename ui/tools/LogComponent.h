#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "platform/draw/Brush.h"
#include "ui/control/ControlPaint.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/tools/ViewTimer.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Component {

class LogComponent;

// The drawing area of the log window: the lines of the log service's view ring, newest at the
// bottom, each in its type's colour. While it can be seen it follows the log on a 200-ms timer,
// except while the player plays.
// UI thread only.
class LogViewControl final : public Window::WindowControlRenderTarget, public Control::ControlFont {
 public:
  static constexpr uint32_t kRefreshMilliseconds = 200;

  LogViewControl(Window::WindowControlList& list, LogComponent& owner, int32_t x, int32_t y, int32_t w, int32_t h);
  ~LogViewControl() override = default;

  void paint() override;
  void resize() override;
  // Arms or clears the timer when the view became visible with a size, or stopped being so.
  void updateLive();
  // The timer's work: scroll to the newest line when the log changed.
  void refresh();
  bool live() const { return timer_.armed(); }

 private:
  LogComponent& owner_;
  ViewTimer timer_;
  int32_t seenCounter_ = 0;
  // The lines of the last paint, kept so that their storage is reused.
  std::vector<std::pair<const System::Log::Type*, std::string>> lines_;
  std::wstring wide_;
  Platform::Draw::SolidColorBrush lineBrush_{Platform::Draw::Color{}};
};

// The window "ログ表示": the log's view lines with scroll bars, a pan drag on the right button and
// a menu to copy or clear the lines and open the log settings.
// One instance (System::Singleton), UI thread only.
class LogComponent final : public Window::WindowClientRenderTarget, public Control::ControlFont {
 public:
  LogComponent();
  ~LogComponent() override;
  LogComponent(const LogComponent&) = delete;
  LogComponent& operator=(const LogComponent&) = delete;

  static LogComponent* instance() { return System::Singleton<LogComponent>::instance(); }
  static LogComponent& get() { return System::Singleton<LogComponent>::get(); }

  // "<lambda...>::operator ()" of a place becomes "<lambda>".
  static std::wstring shortenLambdaName(const std::string& text);
  // Every line from the newest to the oldest, shortened, each followed by "\r\n".
  static std::wstring copyText();

  void paint() override;
  void resize() override;
  void setVisible(bool visible) override;
  void recreateClient() override;
  void onRightDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override;

  // Clamps the position and sets both bars from the line count, the visible lines and the width.
  void updateScrollBars();
  // Scrolls to the newest line (after the log changed).
  void followNewest(int32_t lineCount);
  // Empties the log's view ring and repaints.
  void clearLog();

  // The scroll state: the horizontal offset in pixels, the number of older lines above the top
  // visible line (negative when all lines fit), the visible lines, the lines, the line height.
  int32_t scrollX = 0;
  int32_t first = 0;
  int32_t visibleLines = 0;
  int32_t lineCount = 0;
  int32_t lineHeight = 1;

  Window::WindowControlList controls;
  Control::TitleHeaderControl title;
  Control::ScrollBarControl verticalBar;
  Control::ScrollBarControl horizontalBar;
  LogViewControl view;

 private:
  int32_t dragFirst_ = 0;
  int32_t dragX_ = 0;
};

}  // namespace Component
