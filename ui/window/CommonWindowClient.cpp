#include "ui/window/CommonWindowClient.h"

#include "foundation/MessageBox.h"
#include "platform/window/Window.h"
#include "plugin/PluginGuard.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowFloating.h"
#include "ui/window/WindowService.h"

namespace Plugin {

CommonWindowClient::CommonWindowClient(CommonPlugin* owner, std::wstring clientName, std::string clientSection,
                                       void* widget)
    : CommonWindowClientParams(owner, std::move(clientName), std::move(clientSection), widget),
      WindowClientRenderTarget(CommonWindowClientParams::name.c_str(), section.c_str(), {},
                               Window::WindowKind::Detachable),
      controls_(*this),
      header_(controls_, name),
      control_(controls_, header_.anchorH, *this) {
  ensureEmbedded();
  // The entry is offered only when the plug-in had a config handle when its window was built; it
  // calls whichever handle the plug-in holds when it is chosen.
  if (plugin && plugin->configHandle) {
    if (Window::WindowFloating* floating = floatingWindow()) {
      floating->insertSystemMenuItem(
          L"設定", [this] { openConfig(); }, -1);
    } else {
      header_.onWindowMenu = [this](Window::PopupMenu& menu) {
        menu.insertSeparator();
        menu.insertItem(L"設定", [this] { openConfig(); });
      };
    }
  }
}

CommonWindowClient::~CommonWindowClient() {
  // Out of the layout before the plug-in may go; the plug-in's widget itself stays.
  if (widget()) Platform::releaseEmbeddedWidget(widget());
}

Platform::WindowHandle CommonWindowClient::hostWindow() const {
  if (const Window::WindowFloating* floating = floatingWindow()) return floating->window();
  return windowService.mainWindow();
}

bool CommonWindowClient::ensureEmbedded() {
  if (!widget()) return false;
  const Platform::WindowHandle host = hostWindow();
  if (!host) return false;
  if (Platform::embeddingWindow(widget()) == host) return true;
  if (!Platform::embedWidget(host, widget())) return false;
  // A widget moved to another window shows again at the next paint, placed there.
  shown_ = false;
  return true;
}

void CommonWindowClient::placeWidget() {
  const Window::MouseRect& r = control_.controlRect;
  Platform::placeEmbeddedWidget(widget(), {r.left, r.top, r.left + r.width, r.top + r.height});
}

void CommonWindowClient::paint() {
  if (hidden() || !getTarget()) return;
  if (ensureEmbedded() && !shown_) {
    shown_ = true;
    placeWidget();
    Platform::showEmbeddedWidget(widget(), true);
  }
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  fillArea(brushes[Window::StyleBrushList::Background]);
  Window::WindowControl::paintChildren(controls_);
}

void CommonWindowClient::resize() {
  ensureEmbedded();
  Window::WindowControl::layoutChildren(controls_);
}

void CommonWindowClient::setVisible(bool visible) {
  WindowClient::setVisible(visible);
  if (!visible && shown_) {
    Platform::showEmbeddedWidget(widget(), false);
    shown_ = false;
  }
}

void CommonWindowClient::recreateClient() {
  setVisible(false);
  if (widget()) Platform::releaseEmbeddedWidget(widget());
  const std::wstring clientName = name;
  // This client is destroyed by the call: nothing of it is touched afterwards.
  CommonWindowClientParams& rebuilt = CommonPluginService::get().recreateWindowClient(clientName);
  if (auto* client = dynamic_cast<CommonWindowClient*>(&rebuilt)) client->setVisible(true);
}

void CommonWindowClient::openConfig() {
  if (!plugin || !plugin->configHandle || !plugin->configHandle->callback) return;
  const auto callback = plugin->configHandle->callback;
  void* mainWindow = windowService.mainWindowHandle();
  void* module = plugin->moduleHandle();
  const std::wstring moduleName = CommonPluginService::moduleNameOf(reinterpret_cast<const void*>(callback));
  // As in the Setting menu's entries: a fault of the plug-in is shown, and the program goes on.
  try {
    callPluginGuarded([callback, mainWindow, module] { callback(mainWindow, module); }, "callback",
                      "Plugin::CommonWindowClient::openConfig", moduleName);
  } catch (const std::exception& e) {
    Dialog::showException(e);
  }
}

CommonWindowClient::Control::Control(Window::WindowControlList& list, int32_t top, CommonWindowClient& client)
    : WindowControl(list, 0, top, 0, 0), client_(client) {}

void CommonWindowClient::Control::resize() {
  if (client_.hidden() || controlRect.width <= 0 || controlRect.height <= 0) return;
  client_.placeWidget();
}

}  // namespace Plugin
