#pragma once

#include <string>

#include "plugin/CommonPluginService.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Plugin {

// A general plug-in's window in the program's layout: a title header with the window's name above
// the plug-in's widget, which always fills the rest of the client. It docks, groups and floats like
// the built-in tool windows; the widget moves with it into its floating window and back. The widget
// is hidden until the first paint of a visible client and whenever the client is hidden; the client
// never destroys it, and gives it back when it goes.
// UI thread only.
class CommonWindowClient final : public CommonWindowClientParams, public Window::WindowClientRenderTarget {
 public:
  CommonWindowClient(CommonPlugin* plugin, std::wstring name, std::string section, void* window);
  ~CommonWindowClient() override;

  void paint() override;
  void resize() override;
  void setVisible(bool visible) override;
  // Gives the widget up, has the service build a new client for it and shows that one.
  void recreateClient() override;

  // The rectangle below the header that the widget fills; it places the widget when it moves.
  class Control final : public Window::WindowControl {
   public:
    Control(Window::WindowControlList& list, int32_t top, CommonWindowClient& client);
    void paint() override {}
    void resize() override;

   private:
    CommonWindowClient& client_;
  };

  bool widgetShown() const { return shown_; }
  // The plug-in's GtkWidget*.
  void* widget() const { return CommonWindowClientParams::window; }
  // Where the widget is, in the client coordinates of the window that holds it.
  const Window::MouseRect& widgetRect() const { return control_.controlRect; }
  const Window::WindowControlList& controls() const { return controls_; }
  ::Control::TitleHeaderControl& header() { return header_; }

 private:
  // The window the widget lives in now: the floating window when there is one, else the main window.
  Platform::WindowHandle hostWindow() const;
  // Moves the widget into the host window when the client changed windows; true when it is there.
  bool ensureEmbedded();
  void placeWidget();
  void openConfig();

  Window::WindowControlList controls_;
  ::Control::TitleHeaderControl header_;
  Control control_;
  bool shown_ = false;
};

}  // namespace Plugin
