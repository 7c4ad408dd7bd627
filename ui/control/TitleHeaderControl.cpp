/*
 * Draws a window's title strip and connects its menu and close buttons to the client that owns the
 * control list. The owner can add further icon buttons, which sit in an area left of the close
 * button that grows with each one. In a floating window the header and its two fixed buttons are
 * put out of reach and get no click handlers.
 */
#include "ui/control/TitleHeaderControl.h"

#include "foundation/StyleValues.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowService.h"

namespace Control {

using Window::StyleBrushList;

void showClientWindowMenu(Window::WindowClient& client, const std::function<void(Window::PopupMenu&)>& extend) {
  Window::PopupMenu menu;
  client.appendWindowMenu(menu);
  if (extend) extend(menu);
  menu.show();
}

// The call below switches between shown and hidden, so without this test an already hidden client
// would be shown again.
void hideClient(Window::WindowClient& client) {
  if (client.layout.hide == 0) client.windowService.switchClientVisible(&client);
}

// The 2 extra pixels are the strip that paint() fills with the window background below the title.
int32_t TitleHeaderControl::headerHeight() { return Setting::Style::TitleHeaderHeight + 2; }

TitleHeaderControl::TitleHeaderControl(Window::WindowControlList& parent, std::wstring text)
    : WindowControlRenderTarget(parent, 0, 0, 0, headerHeight()),
      title(std::move(text)),
      menuButton(*this, 2, 2, headerHeight() - 4, headerHeight() - 4),
      closeButton(*this, -headerHeight(), 2, headerHeight() - 4, headerHeight() - 4),
      buttonArea(*this, -1, 2, 0, -2) {
  removeFromMouse(*this);
  menuButton.icon = &Media::Icons::Grid;
  closeButton.icon = &Media::Icons::Cross;
  Window::WindowClient* client = parent.owner;
  if (client && client->floatingWindow()) {
    for (Window::WindowControl* c :
         {static_cast<Window::WindowControl*>(this), static_cast<Window::WindowControl*>(&menuButton),
          static_cast<Window::WindowControl*>(&closeButton)}) {
      Control::hideOutOfReach(*c);
    }
    return;
  }
  for (IconButtonControl* button : {&menuButton, &closeButton}) {
    button->iconBrush = StyleBrushList::Text;
    button->backgroundBrush = StyleBrushList::TitleHeader;
  }
  if (!client) return;
  // onWindowMenu is read at the click, so the owner may set it after construction. The client is
  // held as a plain pointer and has to outlive these handlers.
  menuButton.onClick = [this, client](ButtonControl&) { showClientWindowMenu(*client, onWindowMenu); };
  closeButton.onClick = [client](ButtonControl&) { hideClient(*client); };
}

void TitleHeaderControl::relayoutButtons() {
  buttonArea.updateLayout();
  for (const auto& button : buttons) {
    button->updateLayout();
    button->resize();
  }
}

// With a header height of 32, the second button widens the area to run from 96 to 32 pixels before
// the right edge, and sits 32 pixels into it, 28 wide. The header owns the button; the returned
// pointer survives later additions, as the vector holds only pointers.
IconButtonControl* TitleHeaderControl::addIconButton(const Media::IconShape* icon) {
  const int32_t h = headerHeight();
  const int32_t n = ++buttonCount;
  buttonArea.anchorX = -(n + 1) * h;
  buttonArea.anchorY = 2;
  buttonArea.anchorW = -h;
  buttonArea.anchorH = -2;
  buttons.push_back(std::make_unique<IconButtonControl>(buttonArea, h * (n - 1), 0, h - 4, 0));
  IconButtonControl* button = buttons.back().get();
  button->icon = icon;
  button->iconBrush = StyleBrushList::Text;
  button->backgroundBrush = StyleBrushList::TitleHeader;
  // The area's left edge has moved, so the earlier buttons need a new place too; the area is laid
  // out before them because they are anchored in it.
  relayoutButtons();
  return button;
}

void TitleHeaderControl::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  const int32_t w = controlRect.width, h = controlRect.height, top = Setting::Style::TitleHeaderHeight;
  fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(top), brushes[StyleBrushList::TitleHeader]);
  fillRectangle(0, static_cast<float>(top), static_cast<float>(w), static_cast<float>(h),
                brushes[StyleBrushList::Background]);
  Resource::TextFormat& format = fontEntry(kControlSmall);
  Platform::Draw::Brush& text = brushes[StyleBrushList::Text];
  const Platform::Draw::TextLayout& layout = titleLayout_.get(format, Window::translateMenuText(title.c_str()));
  const TextSize size = textSize(layout);
  drawTextLayout(static_cast<float>(h + 2), static_cast<float>((top - size.height) / 2 + 1), layout, text);
  if (subtitle.empty()) return;
  const Platform::Draw::TextLayout& second = subtitleLayout_.get(format, subtitle);
  drawTextLayout(static_cast<float>(h + 2 + size.width + 9),
                 static_cast<float>((top - textSize(second).height) / 2 + 1), second, text);
}

}  // namespace Control
