#pragma once

#include <cstdint>
#include <string>

#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"

namespace Window {
class WindowService;
}

namespace Component {

// The two texts of the main window's footer, expanded from the "FooterLeft" and "FooterRight"
// templates of the style's "Format" section, and the main window's title, which follows the
// project file's name and its modified flag. It has no window of its own.
// One instance (System::Singleton), UI thread only.
class StatusComponent final : public Edit::EditInstance, public Event::EventInstance {
 public:
  StatusComponent();
  ~StatusComponent();
  StatusComponent(const StatusComponent&) = delete;
  StatusComponent& operator=(const StatusComponent&) = delete;

  static StatusComponent* instance() { return System::Singleton<StatusComponent>::instance(); }

  // The ready text of a variable; an unknown name logs a warning and gives the empty text.
  std::wstring expandStatusVariable(const std::wstring& name) const;

  void updateSceneTexts();
  void updateTimeTexts();
  void updateFooterTexts();
  void updateWindowTitle();

  const std::wstring& leftText() const { return left_; }
  const std::wstring& rightText() const { return right_; }

 private:
  // The cursor or the scene's length moved since the time texts were made.
  void followFrames();

  Window::WindowService& windowService_;
  std::wstring leftTemplate_, rightTemplate_;
  std::wstring left_, right_;
  std::wstring projectName_, sceneName_, resolution_, frameRate_, samplingRate_;
  std::wstring currentTime_, totalTime_, currentFrame_, totalFrame_;
  int32_t cursorFrame_ = -1;
  int32_t lastFrame_ = -1;
  bool modified_ = false;
};

}  // namespace Component
