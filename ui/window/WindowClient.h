#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Config.h"
#include "graphics/RenderTarget.h"
#include "graphics/RenderTargetWindow.h"
#include "ui/window/DockingLayout.h"
#include "ui/window/WindowMouse.h"

namespace Window {

class BaseMenu;
class WindowFloating;
class WindowService;
namespace WindowGroupTab {
class Holder;
}

// Where a window client may live: docked only, or also in a floating window of its own, with or
// without a caption bar there.
enum class WindowKind : int32_t { Docked = 0, Detachable = 1, DetachableBare = 2 };

// A component's default place: fractions of the docking area, its area and whether it shows.
struct DefaultLayout {
  float left = 0, top = 0, right = 1, bottom = 1;
  int32_t area = 4;
  bool visible = true;
};

// The base of every window component: a rectangle of the main window (docked) or the whole client
// area of its floating window. It keeps its layout settings in its own section of the user
// settings file (read when built, written when destroyed), takes its place in the docking layout,
// carries the group-tab strip while grouped and offers the window menu "ウィンドウ配置".
// UI thread only.
class WindowClient : public WindowMouse {
 public:
  static constexpr int32_t kPriority = 100;

  // title: kept by pointer (the component keeps it alive); also the key of the registry.
  WindowClient(const wchar_t* title, const char* section, const DefaultLayout& defaults, WindowKind kind);
  ~WindowClient() override;

  void onContextMenu(int32_t x, int32_t y) override;

  virtual void paint() = 0;
  // The client rectangle changed (or a forced update): lay out the controls.
  virtual void resize() {}
  virtual void appendWindowMenu(BaseMenu& menu);
  // The parts of the window menu: the five areas, the move sub-menu (a visible docked client
  // only), and the detach and grouping items.
  void appendAreaItems(BaseMenu& menu);
  void appendMoveMenu(BaseMenu& menu);
  void appendDetachAndGroupItems(BaseMenu& menu);
  virtual std::wstring getTitle() const;
  virtual std::wstring getTabTitle() const { return getTitle(); }
  virtual void setVisible(bool visible);
  // Destroys this instance and builds a new one of the same class, shown.
  virtual void recreateClient() = 0;

  // Computes the client rectangle again; resizes and repaints when it changed or when forced.
  void updateWindowRect(bool force);
  void setArea(int32_t area);
  void setFloating(bool floating);
  // Paints the client and its group tabs (a visible client only).
  void paintWithTabs();

  // The render target of the window that holds the client, with its brushes and bitmaps.
  Media::RenderTargetWindow& targetWindow();
  WindowFloating* floatingWindow() const { return floating_.get(); }
  WindowGroupTab::Holder* groupTab() const { return groupTab_.get(); }
  bool hidden() const { return layout.hide != 0; }
  bool isFloating() const { return layout.floating != 0; }
  const MouseRect& rect() const { return rect_; }
  const wchar_t* title() const { return title_; }
  // The section of its layout settings ("Window." and its name).
  const char* settingsSection() const { return config_.section; }

  WindowService& windowService;
  ClientLayout layout;
  const WindowKind kind;

 private:
  MouseRect rect_;
  const wchar_t* title_;
  System::Config config_;
  System::Config::Float leftParameter_, topParameter_, rightParameter_, bottomParameter_;
  System::Config::Int areaParameter_, hideParameter_, groupParameter_, floatingParameter_;
  System::Config::Int xParameter_, yParameter_, wParameter_, hParameter_, zoomParameter_;
  std::unique_ptr<System::Config::Binding> binding_;
  std::unique_ptr<WindowFloating> floating_;
  std::unique_ptr<WindowGroupTab::Holder> groupTab_;
};

// A window client that draws on the target of its window with that window's style brushes and
// bitmaps. Every component derives from it.
class WindowClientRenderTarget : public WindowClient, public Media::RenderTarget {
 public:
  WindowClientRenderTarget(const wchar_t* title, const char* section, const DefaultLayout& defaults, WindowKind kind);

  StyleBrushList& brushes;
  StyleBitmapList& bitmaps;
};

}  // namespace Window
