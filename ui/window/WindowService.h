#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "graphics/RenderTargetWindow.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/ResourceText.h"
#include "platform/system/WaitHandle.h"
#include "platform/window/WindowTypes.h"
#include "ui/window/DockingLayout.h"
#include "ui/window/WindowFooter.h"
#include "ui/window/WindowMenuManager.h"
#include "ui/window/WindowMouse.h"
#include "ui/window/WindowProcHook.h"

namespace Window {

class WindowClient;

// The frame of the user interface: the one window class of the program and its procedures, the
// main window ("Kinelo Cutlay2") with its menu bar, docking area and footer, the registry of the
// window clients, and the UI thread's message loop with its table of wait handles. While it exists
// the main window takes the event commands of other threads (in order, through its procedure) and
// owns the program's message boxes. The main window's position, size and maximized state are the
// settings of section "Window", read when the service is built and written when it goes.
// Threads: UI thread only (the thread that built it). Built after the event service and the mouse
// service, destroyed before them.
class WindowService : public Media::RenderTargetWindow,
                      public WindowMouse,
                      public WindowMenuManager,
                      public WindowProcHook,
                      public Event::EventInstance {
 public:
  static constexpr const wchar_t* kDefaultTitle = L"Kinelo Cutlay2";
  static constexpr const char* kClassName = "kinelo2Manager";

  struct WindowClientReference {
    WindowClient* client = nullptr;
    int32_t order = 0;  // the number of entries when the title was first registered
  };

  // The popup list box while it exists: whether it is open, and closing it.
  struct PopupListHooks {
    std::function<bool()> isOpen;
    std::function<void()> close;
  };

  WindowService();
  ~WindowService();
  WindowService(const WindowService&) = delete;
  WindowService& operator=(const WindowService&) = delete;

  static WindowService* instance() { return System::Singleton<WindowService>::instance(); }
  // Throws when the service does not exist.
  static WindowService& get() { return System::Singleton<WindowService>::get(); }

  // Runs the message loop until the quit message. An exception of a handler or a wait-handle
  // callback leaves it.
  void processMessage();
  // One pass of that loop: the ready messages, or the callback of one signalled handle. Nested
  // loops (a popup menu) run it so that wait handles and hand-offs go on meanwhile.
  void processOneMessage();
  // Lays out and repaints the main window, then shows or hides the clients' floating windows.
  void updateLayout();

  // ---- docking (WindowDocking.cpp) ----
  // Normalises the docked clients' fractions, lays them out and repaints them.
  void relayoutClients();
  void normalizeLayout();
  void paintClients();
  // Whether every docked client is hidden (also when there are none).
  bool allClientsHidden() const;
  // Shows or hides each floating window as its client is shown or hidden.
  void updateFloatingWindows();
  // The one way to show or hide a client.
  void switchClientVisible(WindowClient* client);
  void setClientGroup(WindowClient& client, bool grouped);
  void setClientArea(WindowClient& client, int32_t area);
  void leaveGroup(WindowClient& client);
  void joinArea(WindowClient& client);
  void takeGroupPlace(WindowClient& client);
  void moveClient(WindowClient& client, void (DockingLayout::*step)(ClientLayout&));
  bool findSeparator(int32_t x, int32_t y);
  bool collectSeparatorChain();
  void dragSeparator(int32_t offset);
  // The client rectangle of a docked client from its fractions.
  MouseRect dockedRect(const ClientLayout& layout) const;
  std::vector<ClientLayout*> visibleInArea(int32_t area);
  // Every registered client in registration order.
  std::vector<WindowClient*> clientsInOrder() const;
  // Runs a client's rebuild after the handler that asked for it has returned, then lays out.
  void postRebuild(std::function<void()> rebuild);
  // The docking rules over the docked clients, kept in step with them before each use.
  DockingLayout& docking();
  bool separatorDragging() const { return separatorDrag_ && !docking_.selection.empty(); }

  void onMouseMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  // An empty text stands for the default title.
  void setTitleText(const std::wstring& text);
  const std::wstring& titleText() const { return title_; }

  // The callback runs on the UI thread whenever the loop finds the handle signalled (once a pass
  // while it stays so). A handle already registered keeps its first callback. Unregistering is
  // allowed from inside a callback; an unknown handle is ignored.
  void registerWaitHandle(Platform::WaitHandle handle, std::function<void()> callback);
  void unregisterWaitHandle(Platform::WaitHandle handle);
  size_t waitHandleCount() const { return waitHandles_.size(); }

  // Called by the window clients when they are built and destroyed.
  void addClient(WindowClient* client, const std::wstring& title);
  void removeClient(WindowClient* client);
  const WindowClientReference* findClient(const std::wstring& title) const;

  // Moves a window that lies entirely outside every monitor back inside the screen.
  static void fitToVirtualScreen(Platform::WindowHandle window);

  void resizeLayout(int32_t width, int32_t height);
  void paint();
  void paintEmptyArea();
  void paintFooter();
  void paintSeparators();

  // The procedure of every window of the program's class.
  static intptr_t commonWindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  static intptr_t defaultWindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  intptr_t procManagerWindow(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  intptr_t windowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    return procManagerWindow(window, message, wParam, lParam);
  }

  Platform::WindowHandle mainWindow() const { return mainWindow_; }
  // The main window's toolkit widget: the owner of message boxes.
  void* mainWindowHandle() const;
  WindowFooter& footer() { return *footer_; }
  const DockingArea& dockingArea() const { return dockingArea_; }

  PopupListHooks popupList;
  std::vector<WindowClient*> dockedClients;

  // "Window" settings.
  int32_t x = 0, y = 0, w = 1280, h = 720, zoom = 0;

 private:
  // The text formats and stroke styles the controls draw with while there is no graphics registry
  // (nor another owner), installed for as long as the service lives.
  class SharedDrawResources {
   public:
    SharedDrawResources();
    ~SharedDrawResources();
    SharedDrawResources(const SharedDrawResources&) = delete;
    SharedDrawResources& operator=(const SharedDrawResources&) = delete;

   private:
    Resource::TextFormatList fonts_;
    Resource::StrokeStyleList strokeStyles_;
    bool ownFonts_ = false, ownStrokeStyles_ = false;
  };

  static void registerClass();
  // What follows the clients in every paint: the empty area, the footer, the separators.
  void paintFrame();
  void createWindowManager();

  SharedDrawResources drawResources_;
  uint64_t uiThread_;
  Platform::WindowHandle mainWindow_ = nullptr;
  std::wstring title_;
  Event::EventService& events_;
  int32_t targetWidth_ = 0;
  int32_t targetHeight_ = 0;
  DockingArea dockingArea_;
  MouseRect mouseArea_;
  std::unordered_map<std::wstring, WindowClientReference> clients_;
  std::unordered_map<Platform::WaitHandle, std::function<void()>> waitHandles_;

  System::Config config_{"Window"};
  System::Config::Int xParameter_{config_, "x", &x, 0};
  System::Config::Int yParameter_{config_, "y", &y, 0};
  System::Config::Int wParameter_{config_, "w", &w, 1280};
  System::Config::Int hParameter_{config_, "h", &h, 720};
  System::Config::Int zoomParameter_{config_, "zoom", &zoom, 0};
  std::unique_ptr<System::Config::Binding> binding_;

  std::unique_ptr<WindowFooter> footer_;
  DockingLayout docking_;
  std::vector<std::function<void()>> rebuilds_;
  bool separatorDrag_ = false;
};

}  // namespace Window
