#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ResourceText.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/TextControl.h"

namespace Window {
class WindowClient;
}

namespace Component {

// The caption of the setting windows and the scene preview: the window's icon as a button, the
// title and the owner's buttons at the right end. Pressing the caption of a floating window and
// moving it past the drag threshold moves the window; a press released in place is a click.
class WindowTitleControl : public Window::WindowControlRenderTarget, public Control::ControlFont {
 public:
  // keepInOwnWindow: the caption stays when the client floats in a window of its own.
  WindowTitleControl(Window::WindowControlList& parent, int32_t height, std::wstring title,
                     Platform::Draw::Bitmap* iconBitmap, bool keepInOwnWindow);
  ~WindowTitleControl() override;

  void paint() override;
  void resize() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onColorPicked(const uint8_t* rgb) override;

  // Shows a text of the window's content as the title (and as the floating window's name).
  void setTitle(const std::wstring& text);
  // Shows the window's own title again, dimmed.
  void updateTitle();
  Control::BitmapButtonControl* addBitmapButton(Platform::Draw::Bitmap* bitmap);
  Control::IconButtonControl* addIconButton(const Media::IconShape* icon);
  // A toggle with two pictures (set by the owner), unframed, before the earlier buttons.
  Control::CheckBitmapButtonControl* addCheckBitmapButton();
  // A cross that hides the client.
  Control::IconButtonControl* addCloseButton(Window::WindowClient& client);

  std::wstring title;
  Platform::Draw::Bitmap* iconBitmap;
  std::function<void(WindowTitleControl&)> onClick;
  std::function<void(const uint8_t* rgb)> colorPickedHandler;
  Window::WindowControlList children;
  Control::BitmapButtonControl iconButton;
  Control::TextControl titleText;
  Control::LayoutControl buttonArea;
  std::vector<std::unique_ptr<Control::BitmapButtonControl>> bitmapButtons;
  std::vector<std::unique_ptr<Control::IconButtonControl>> iconButtons;
  std::vector<std::unique_ptr<Control::CheckBitmapButtonControl>> checkButtons;
  int32_t buttonCount = 0;

 private:
  void showTitle(const std::wstring& text, Window::StyleBrushList::Index brush);
  // Makes room for one more button and returns its anchors' x inside the button area.
  int32_t nextButtonPlace();
  void relayoutButtons();

  Window::WindowClient* client_;
  int32_t height_;
  // A press on a floating window's caption that has not moved it (yet).
  bool captionPress_ = false;
};

}  // namespace Component
