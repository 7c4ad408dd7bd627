#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ResourceText.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/TextControl.h"

namespace Window {
class PopupMenu;
class WindowClient;
}  // namespace Window

namespace Control {

// Opens the window menu of a client at the pointer; extend (may be empty) adds items first.
void showClientWindowMenu(Window::WindowClient& client, const std::function<void(Window::PopupMenu&)>& extend);
// Hides a shown client; a hidden one stays as it is.
void hideClient(Window::WindowClient& client);

// The header band of the list-like tool windows: the title, a window-menu button at the left, a
// close button at the right and the owner's icon buttons before it. It is there only while its
// client is docked; the band itself takes no input.
class TitleHeaderControl : public Window::WindowControlRenderTarget, public ControlFont {
 public:
  TitleHeaderControl(Window::WindowControlList& parent, std::wstring title);
  ~TitleHeaderControl() override = default;

  void paint() override;
  // The band's height while it is shown.
  static int32_t headerHeight();
  // What the band takes from the top of its client: nothing on a floating client, where it is not shown.
  int32_t height() const { return visible ? headerHeight() : 0; }
  // A new button in front of the earlier ones, owned by the header; the owner sets its click.
  IconButtonControl* addIconButton(const Media::IconShape* icon);

  std::wstring title;
  std::wstring subtitle;
  std::function<void(Window::PopupMenu&)> onWindowMenu;
  IconButtonControl menuButton;
  IconButtonControl closeButton;
  LayoutControl buttonArea;
  std::vector<std::unique_ptr<IconButtonControl>> buttons;
  int32_t buttonCount = 0;

 private:
  void relayoutButtons();

  TextLayoutCache titleLayout_, subtitleLayout_;
};

}  // namespace Control
