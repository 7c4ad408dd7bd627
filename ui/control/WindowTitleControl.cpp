/*
 * Builds and runs a caption bar with an icon button, a title text and a row of added buttons.
 * Whether the client floats decides what a press does: on a docked client it clicks at once, on a
 * floating one it waits in captionPress_ until a move, a release or a cancel settles it. Each
 * added button first widens the shared button area and is then laid out again together with the
 * earlier ones. Painting picks one background for the bar and passes it on to the icon and to the
 * bitmap and icon buttons.
 */
#include "ui/control/WindowTitleControl.h"

#include <cstdlib>

#include "foundation/SettingService.h"
#include "platform/window/Window.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/window/Icons.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

using Window::StyleBrushList;

WindowTitleControl::WindowTitleControl(Window::WindowControlList& parent, int32_t height, std::wstring text,
                                       Platform::Draw::Bitmap* icon, bool keepInOwnWindow)
    : WindowControlRenderTarget(parent, 0, 0, 0, height),
      title(std::move(text)),
      iconBitmap(icon),
      children(window, *parent.target, priority, &controlRect, &visibleRect),
      iconButton(children, 2, 2, height - 4, height - 4),
      titleText(children, height + 2, 0, 0, 0, L"", 0),
      buttonArea(children, -1, 2, 0, -2),
      client_(parent.owner),
      height_(height) {
  iconButton.bitmap = iconBitmap;
  iconButton.framed = false;
  iconButton.backgroundBrush = StyleBrushList::Background;
  // Floating is tested once here to choose the icon's menu and whether the caption is hidden; the
  // press handlers test it again each time.
  Window::WindowFloating* floating = client_ ? client_->floatingWindow() : nullptr;
  if (floating) {
    if (!keepInOwnWindow) {
      Control::hideOutOfReach(*this);
      Control::hideOutOfReach(iconButton);
      Control::hideOutOfReach(titleText);
    }
    iconButton.onClick = [this](Control::ButtonControl&) {
      // Looked up at the click, not captured, so a client that has stopped floating since then
      // opens no menu.
      Window::WindowFloating* own = client_->floatingWindow();
      if (!own) return;
      // The menu opens at the caption's lower left corner, which has to be converted because the
      // menu takes screen coordinates.
      const Platform::Point corner{controlRect.left, controlRect.top + controlRect.height};
      own->showSystemMenu(Platform::clientToScreen(window, corner));
    };
  } else if (client_) {
    iconButton.onClick = [this](Control::ButtonControl&) { Control::showClientWindowMenu(*client_, {}); };
  }
  updateTitle();
  WindowTitleControl::resize();
}

WindowTitleControl::~WindowTitleControl() {
  // The owner's buttons live in the button area and the child list: they go before both.
  checkButtons.clear();
  iconButtons.clear();
  bitmapButtons.clear();
}

void WindowTitleControl::resize() { WindowControl::layoutChildren(children); }

// Leaves the title member alone, which is how updateTitle can bring the window's own title back
// after setTitle. The caption and the floating window's name get the same translated text. Nothing
// is repainted here.
void WindowTitleControl::showTitle(const std::wstring& text, StyleBrushList::Index brush) {
  const std::wstring shown = Window::translateMenuText(text.c_str());
  if (client_ && client_->floatingWindow()) Platform::setWindowText(client_->floatingWindow()->window(), shown);
  titleText.text = shown;
  titleText.textBrush = brush;
}

void WindowTitleControl::setTitle(const std::wstring& text) { showTitle(text, StyleBrushList::Text); }

void WindowTitleControl::updateTitle() { showTitle(title, StyleBrushList::TextDisable); }

// Changes anchors only, so relayoutButtons must follow once the button exists. With a height of 24
// the third button moves the area's anchor from -48 to -72 and gets x = 48, while the earlier two
// keep 0 and 24 inside the area.
int32_t WindowTitleControl::nextButtonPlace() {
  const int32_t n = ++buttonCount;
  buttonArea.anchorX = -n * height_;
  buttonArea.anchorY = 2;
  buttonArea.anchorW = 0;
  buttonArea.anchorH = -2;
  return height_ * (n - 1);
}

void WindowTitleControl::relayoutButtons() {
  // The area goes first, because the buttons take their places from its rectangle.
  buttonArea.updateLayout();
  for (const auto& b : bitmapButtons) b->updateLayout();
  for (const auto& b : iconButtons) b->updateLayout();
  for (const auto& b : checkButtons) b->updateLayout();
}

// The returned pointer stays valid when more buttons are added, since the vector holds owning
// pointers and not the buttons themselves. It ends with the caption.
Control::BitmapButtonControl* WindowTitleControl::addBitmapButton(Platform::Draw::Bitmap* bitmap) {
  const int32_t x = nextButtonPlace();
  // Four less than the step of one height_ leaves a gap between neighbours.
  bitmapButtons.push_back(std::make_unique<Control::BitmapButtonControl>(buttonArea, x, 0, height_ - 4, 0));
  Control::BitmapButtonControl* button = bitmapButtons.back().get();
  button->bitmap = bitmap;
  button->framed = false;
  button->backgroundBrush = StyleBrushList::Background;
  relayoutButtons();
  return button;
}

Control::CheckBitmapButtonControl* WindowTitleControl::addCheckBitmapButton() {
  const int32_t x = nextButtonPlace();
  checkButtons.push_back(std::make_unique<Control::CheckBitmapButtonControl>(buttonArea, x, 0, height_ - 4, 0));
  Control::CheckBitmapButtonControl* button = checkButtons.back().get();
  button->framed = false;
  relayoutButtons();
  return button;
}

Control::IconButtonControl* WindowTitleControl::addIconButton(const Media::IconShape* icon) {
  const int32_t x = nextButtonPlace();
  iconButtons.push_back(std::make_unique<Control::IconButtonControl>(buttonArea, x, 0, height_ - 4, 0));
  Control::IconButtonControl* button = iconButtons.back().get();
  button->icon = icon;
  button->iconBrush = StyleBrushList::Text;
  relayoutButtons();
  return button;
}

Control::IconButtonControl* WindowTitleControl::addCloseButton(Window::WindowClient& client) {
  Control::IconButtonControl* button = addIconButton(&Media::Icons::Cross);
  // The client is captured by reference, so it must still exist whenever the button can be
  // clicked.
  button->onClick = [&client](Control::ButtonControl&) { Control::hideClient(client); };
  return button;
}

void WindowTitleControl::onLeftDown(int32_t x, int32_t y) {
  if (client_ && client_->floatingWindow()) {
    // The press waits: moved past the drag threshold it moves the window, released in place it clicks.
    if (service) service->beginDrag(x, y, service->defaultCursor);
    captionPress_ = true;
    return;
  }
  if (onClick) onClick(*this);
}

// x and y are distances from the press, and reaching either limit is enough. With both limits at
// 4, (3, -3) is still a click and (-4, 0) starts the move. Without a setting service 4 is used,
// and a setting below 1 counts as 1.
void WindowTitleControl::onDragMove(int32_t x, int32_t y) {
  if (!captionPress_) return;
  const Setting::SettingService* settings = Setting::SettingService::instance();
  const int32_t dragWidth = settings ? std::max(1, settings->dragWidth) : 4;
  const int32_t dragHeight = settings ? std::max(1, settings->dragHeight) : 4;
  if (std::abs(x) < dragWidth && std::abs(y) < dragHeight) return;
  // Cleared before the move starts, so a release that still arrives does not count as a click.
  captionPress_ = false;
  Window::WindowFloating* floating = client_ ? client_->floatingWindow() : nullptr;
  if (!floating || !service) return;
  // The desktop takes the pointer from here: the press is not kept.
  const Platform::Point screen = service->system().getCursorPos();
  // The capture has to be given up before the window move begins, or the pointer would stay with
  // this control.
  service->system().releaseCapture();
  (void)Platform::beginMoveDrag(floating->window(), screen);
}

void WindowTitleControl::onLeftUp(int32_t, int32_t) {
  // False for a docked client, whose click already ran on the press, and for a press that became a
  // window move.
  if (!captionPress_) return;
  captionPress_ = false;
  // The press state is reset before the handler runs, so the handler finds the caption released.
  pressed = false;
  if (onClick) onClick(*this);
}

void WindowTitleControl::onPressCancelled() { captionPress_ = false; }

void WindowTitleControl::onMouseEnter() {
  // Hover changes the background only when there is a click handler, so without one a repaint
  // would show nothing new.
  if (onClick) paint();
}

void WindowTitleControl::onMouseLeave() {
  if (onClick) paint();
}

void WindowTitleControl::onColorPicked(const uint8_t* rgb) {
  if (colorPickedHandler) colorPickedHandler(rgb);
}

void WindowTitleControl::paint() {
  if (!Control::canPaint(*this)) return;
  const StyleBrushList::Index background =
      hovered && onClick ? StyleBrushList::GroupingSelect : StyleBrushList::Grouping;
  {
    // The inner block ends this control's own painting before the children paint over the filled
    // background.
    Control::PaintScope scope(*this);
    Control::fillControl(*this, brushes[background]);
  }
  iconButton.backgroundBrush = background;
  for (const auto& b : bitmapButtons) b->backgroundBrush = background;
  for (const auto& b : iconButtons) b->backgroundBrush = background;
  paintChildren(children);
}

}  // namespace Component
