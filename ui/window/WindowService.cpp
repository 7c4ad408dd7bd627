#include "ui/window/WindowService.h"

#include "foundation/Application.h"
#include "foundation/EventService.h"
#include "foundation/HandOffQueue.h"
#include "foundation/MessageBox.h"
#include "platform/window/MainLoop.h"
#include "platform/window/TopLevelWindow.h"

namespace Window {

WindowService::WindowService() : mainWindow_(std::make_unique<Platform::TopLevelWindow>("Kinelo Cutlay2")) {
  mainWindow_->setCloseHandler([] { Platform::MainLoop::quit(); });

  Event::HandOffQueue& queue = Event::HandOffQueue::instance();
  Platform::MainLoop::setWakeHandler([&queue] { queue.drain(); });
  queue.open([](int32_t command, intptr_t payload) {
               Event::EventService::instance()->processEventCommandMessage(command, payload);
             },
             [] { Platform::MainLoop::wake(); });
  if (auto* events = Event::EventService::instance()) {
    events->setCommandHandler(Event::EventCommandUpdateLayout, [this](intptr_t) { updateLayout(); });
  }
  Dialog::setMessageBoxOwner(mainWindow_->handle());
}

WindowService::~WindowService() {
  Dialog::setMessageBoxOwner(nullptr);
  if (auto* events = Event::EventService::instance()) {
    events->setCommandHandler(Event::EventCommandUpdateLayout, nullptr);
  }
  Event::HandOffQueue::instance().close(&Event::EventService::releasePayload);
  Platform::MainLoop::setWakeHandler(nullptr);
  if (System::Application::abortFlag() || System::Application::restartFlag()) {
    // After a fatal error or for a restart the window is left to the end of the process rather
    // than destroyed with whatever state its contents are in.
    static_cast<void>(mainWindow_.release());
  }
}

void WindowService::processMessage() { Platform::MainLoop::run(); }

void WindowService::updateLayout() { mainWindow_->show(); }

void* WindowService::mainWindowHandle() const { return mainWindow_->handle(); }

}  // namespace Window
