#include "ui/window/WindowService.h"

#include <algorithm>

#include "foundation/Application.h"
#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "foundation/MessageBox.h"
#include "foundation/SettingService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ImageResource.h"
#include "platform/system/Process.h"
#include "platform/window/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/window/ListBox.h"
#include "ui/window/ToolTips.h"
#include "ui/window/TrayNotification.h"
#include "ui/window/WindowMouseService.h"

namespace Window {

namespace {

constexpr int32_t kIconResource = 107;

Event::EventService& requireEvents() {
  Event::EventService* events = Event::EventService::instance();
  if (!events) throw System::makeException("Window::WindowService::WindowService", "event service not created.");
  return *events;
}

System::IniFile& userSettings() {
  Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) throw System::makeException("Window::WindowService::WindowService", "setting service not created.");
  return settings->userSettings();
}

}  // namespace

WindowService::SharedDrawResources::SharedDrawResources() {
  if (!Resource::FontResource().textFormatList && !Resource::SharedTextFormats::list()) {
    Resource::SharedTextFormats::setList(&fonts_);
    ownFonts_ = true;
  }
  if (!Resource::StrokeStyleResource().strokeStyleList) {
    Resource::StrokeStyleResource::setList(&strokeStyles_);
    ownStrokeStyles_ = true;
  }
}

WindowService::SharedDrawResources::~SharedDrawResources() {
  if (ownFonts_ && Resource::SharedTextFormats::list() == &fonts_) Resource::SharedTextFormats::setList(nullptr);
  if (ownStrokeStyles_ && Resource::StrokeStyleResource().strokeStyleList == &strokeStyles_) {
    Resource::StrokeStyleResource::setList(nullptr);
  }
}

WindowService::WindowService()
    : WindowMouse(nullptr, &mouseArea_, 0),
      uiThread_(Platform::Process::currentThreadId()),
      title_(kDefaultTitle),
      events_(requireEvents()) {
  binding_ = std::make_unique<System::Config::Binding>(config_, userSettings());
  try {
    registerClass();
    createWindowManager();
  } catch (...) {
    // Nothing stays half-built: the window goes without reaching this half-made object.
    if (mainWindow_) {
      Platform::setUserData(mainWindow_, nullptr);
      const bool quitBefore = Platform::MainLoop::quitRequested();
      Platform::destroyWindow(mainWindow_);
      if (!quitBefore) Platform::MainLoop::cancelQuit();
    }
    Platform::unregisterWindowClass(kClassName);
    throw;
  }

  // Other threads' event commands reach the UI thread through the main window's procedure.
  Event::HandOffQueue& queue = Event::HandOffQueue::instance();
  Platform::MainLoop::setWakeHandler([&queue] { queue.drain(); });
  queue.open(
      [this](Event::EventCommandType command, intptr_t payload) {
        Platform::sendMessage(mainWindow_, Platform::Message::User, static_cast<uintptr_t>(command), payload);
      },
      [] { Platform::MainLoop::wake(); });
  events_.setCommandHandler(Event::EventCommandType::UpdateLayout, [this](intptr_t) {
    // Rebuilds asked for by menu commands run here, after the handlers have returned.
    std::vector<std::function<void()>> rebuilds = std::move(rebuilds_);
    rebuilds_.clear();
    for (const auto& rebuild : rebuilds) rebuild();
    updateLayout();
  });
  // The picture changes under a resting pointer: what its hint named may be gone.
  events_.playbackListeners.add(this, [](Render::RenderTaskType, bool playing) {
    if (playing) ToolTips::hideHover();
  });
  Dialog::setMessageBoxOwner(mainWindowHandle());
}

WindowService::~WindowService() {
  events_.playbackListeners.remove(this);
  Dialog::setMessageBoxOwner(nullptr);
  events_.setCommandHandler(Event::EventCommandType::UpdateLayout, nullptr);
  Event::HandOffQueue::instance().close(&Event::EventService::releasePayload);
  Platform::MainLoop::setWakeHandler(nullptr);
  // The popups are owned by the main window and are windows of its class.
  ToolTips::release();
  ListBox::release();
  releaseTrayNotification();
  popupList = {};
  if (WindowMouseService* mouse = WindowMouseService::instance(); mouse && mouse->mainWindow == mainWindow_) {
    mouse->mainWindow = nullptr;
    mouse->hooks.hideTooltip = nullptr;
    mouse->hooks.hideTooltipWithNegativeTimeout = nullptr;
    mouse->hooks.restingOn = nullptr;
    mouse->hooks.hideHoverTooltip = nullptr;
  }
  if (System::Application::abortFlag() || System::Application::restartFlag()) {
    // After a fatal error or for a restart the window is left to the end of the process rather
    // than destroyed with whatever state its contents are in; its procedure no longer reaches
    // this object.
    if (Platform::isWindow(mainWindow_)) Platform::setUserData(mainWindow_, nullptr);
    return;
  }
  if (Platform::isWindow(mainWindow_)) {
    Platform::setUserData(mainWindow_, nullptr);
    // The quit that the window's end posts belongs to no loop any more.
    const bool quitBefore = Platform::MainLoop::quitRequested();
    Platform::destroyWindow(mainWindow_);
    if (!quitBefore) Platform::MainLoop::cancelQuit();
  }
  Platform::unregisterWindowClass(kClassName);
}

void WindowService::registerClass() {
  const Media::ImageResource::EmbeddedImage* icon = Media::ImageResource::find(kIconResource);
  if (!Platform::registerWindowClass(kClassName, &WindowService::commonWindowProc, icon ? icon->data : nullptr,
                                     icon ? icon->size : 0)) {
    throw System::makeLastErrorException("RegisterClassExW", "Window::WindowService::registerClass");
  }
}

void WindowService::createWindowManager() {
  mainWindow_ = Platform::createWindow(kClassName, title_, Platform::StyleOverlapped, x, y, w, h, nullptr);
  if (!mainWindow_)
    throw System::makeLastErrorException("CreateWindowExW", "Window::WindowService::createWindowManager");
  Platform::setUserData(mainWindow_, static_cast<WindowProcHook*>(this));
  fitToVirtualScreen(mainWindow_);
  if (WindowMouseService* mouse = WindowMouseService::instance()) {
    mouse->mainWindow = mainWindow_;
    mouse->defaultCursor = &WindowMouseService::CursorArrow;
    mouse->requestedCursor = &WindowMouseService::CursorArrow;
    mouse->hooks.hideTooltip = &ToolTips::hide;
    mouse->hooks.hideTooltipWithNegativeTimeout = &ToolTips::hideOnMove;
    mouse->hooks.restingOn = &ToolTips::setResting;
    mouse->hooks.hideHoverTooltip = [](const WindowMouse* owner) {
      if (owner) {
        ToolTips::hideHoverOf(owner);
      } else {
        ToolTips::hideHover();
      }
    };
  }
  popupList.isOpen = &ListBox::isOpen;
  popupList.close = &ListBox::close;
  // The main window takes no typed text itself; text controls attach the input method.
  Platform::setImeEnabled(mainWindow_, false);
  createRenderTarget(*Platform::windowSurface(mainWindow_));
  footer_ = std::make_unique<WindowFooter>(*this, dockingArea_);
  window = mainWindow_;
  setWindowMenu(mainWindow_);
  Platform::showWindow(mainWindow_, zoom != 0 ? Platform::ShowCommand::Maximize : Platform::ShowCommand::Show);
  Platform::updateWindow(mainWindow_);
}

void WindowService::fitToVirtualScreen(Platform::WindowHandle window) {
  const Platform::Rect r = Platform::getWindowRect(window);
  const Platform::Rect screen = Platform::getVirtualScreen();
  const bool intersects =
      r.left < screen.right && r.right > screen.left && r.top < screen.bottom && r.bottom > screen.top;
  if (intersects || screen.width() <= 0) return;
  const int32_t nx = std::min(std::max(r.left, screen.left), screen.right - r.width());
  const int32_t ny = std::min(std::max(r.top, screen.top), screen.bottom - r.height());
  Platform::setWindowPosition(window, nx, ny);
}

void* WindowService::mainWindowHandle() const { return Platform::toolkitWindow(mainWindow_); }

void WindowService::setTitleText(const std::wstring& text) {
  const std::wstring wanted = text.empty() ? std::wstring(kDefaultTitle) : text;
  if (wanted == title_) return;
  title_ = wanted;
  Platform::setWindowText(mainWindow_, title_);
}

// ---- the loop ----

void WindowService::processOneMessage() {
  if (waitHandles_.empty()) {
    Platform::MainLoop::iterate(true);
    return;
  }
  // Copies, so that a callback may unregister its own handle or others.
  std::vector<Platform::WaitHandle> handles;
  std::vector<std::function<void()>> callbacks;
  handles.reserve(waitHandles_.size());
  callbacks.reserve(waitHandles_.size());
  for (const auto& [handle, callback] : waitHandles_) {
    handles.push_back(handle);
    callbacks.push_back(callback);
  }
  const int result = Platform::MainLoop::waitMessageOrHandle(handles.data(), handles.size());
  if (result < 0) {
    throw System::makeLastErrorException("MsgWaitForMultipleObjects", "Window::WindowService::processMessage");
  }
  if (static_cast<size_t>(result) < handles.size()) callbacks[static_cast<size_t>(result)]();
}

void WindowService::processMessage() {
  try {
    while (!Platform::MainLoop::quitRequested()) processOneMessage();
  } catch (...) {
    Platform::MainLoop::cancelQuit();
    throw;
  }
  Platform::MainLoop::finishRun();
}

void WindowService::registerWaitHandle(Platform::WaitHandle handle, std::function<void()> callback) {
  waitHandles_.emplace(handle, std::move(callback));
}

void WindowService::unregisterWaitHandle(Platform::WaitHandle handle) { waitHandles_.erase(handle); }

// ---- clients ----

void WindowService::addClient(WindowClient* client, const std::wstring& title) {
  auto it = clients_.find(title);
  if (it != clients_.end()) {
    it->second.client = client;
    return;
  }
  const auto order = static_cast<int32_t>(clients_.size());
  clients_.emplace(title, WindowClientReference{client, order});
}

void WindowService::removeClient(WindowClient* client) {
  for (auto& [title, reference] : clients_) {
    if (reference.client == client) reference.client = nullptr;
  }
  std::erase(dockedClients, client);
  // A client that goes ends any separator drag.
  docking_.selection.clear();
  separatorDrag_ = false;
}

const WindowService::WindowClientReference* WindowService::findClient(const std::wstring& title) const {
  auto it = clients_.find(title);
  return it == clients_.end() ? nullptr : &it->second;
}

void WindowService::updateLayout() {
  const Platform::Rect client = Platform::getClientRect(mainWindow_);
  resizeLayout(client.width(), client.height());
  updateFloatingWindows();
}

}  // namespace Window
