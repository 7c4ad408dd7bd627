#include "foundation/EventService.h"

#include <string>

#include "foundation/Clipboard.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"

namespace Event {

void reportListenerFailure(const std::exception& e) {
  // Without a main window the report could not be shown later; the log keeps it.
  if (!HandOffQueue::instance().isOpen()) System::Log::error("Event::ListenerList::fire", "%s", e.what());
  Dialog::postException(e);
}

EventInstance::EventInstance() : eventService(EventService::instance()) {}

EventInstance::~EventInstance() {
  if (eventService) eventService->removeInstance(this);
}

EventService::EventService() { worker_.bound().setMax(16); }

EventService::~EventService() { worker_.stop(); }

void EventService::removeInstance(const EventInstance* owner) {
  cursorFrameListeners.remove(owner);
  timelineRangeListeners.remove(owner);
  frameSelectionListeners.remove(owner);
  focusObjectListeners.remove(owner);
  focusLayerListeners.remove(owner);
  sectionEditListeners.remove(owner);
  sectionShowListeners.remove(owner);
  sceneListeners.remove(owner);
  modifiedListeners.remove(owner);
  videoRenderedListeners.remove(owner);
  audioRenderedListeners.remove(owner);
  waveformListeners.remove(owner);
  objectListeners.remove(owner);
  projectListeners.remove(owner);
  selectionListeners.remove(owner);
  bookmarkListeners.remove(owner);
  playbackListeners.remove(owner);
  applicationBeginListeners.remove(owner);
  applicationEndListeners.remove(owner);
  projectLoadListeners.remove(owner);
  projectSaveListeners.remove(owner);
}

void EventService::setCommandHandler(int32_t command, CommandHandler handler) {
  if (command >= 0 && command < static_cast<int32_t>(handlers_.size())) handlers_[command] = std::move(handler);
}

void EventService::postTask(int32_t command, std::function<void()> task) {
  worker_.removeTasks(command);
  worker_.pushTask(command, [command, task = std::move(task)] {
    task();
    HandOffQueue::instance().post(command, 0);
  });
}

void EventService::processEventCommandMessage(int32_t command, intptr_t payload) {
  const auto frame = static_cast<int32_t>(payload);
  const auto editKind = static_cast<Render::RenderTaskType>(1);
  const auto sceneKind = static_cast<Render::RenderTaskType>(2);
  switch (command) {
    case EventCommandEditVideoRendered:
      videoRenderedListeners.fire(editKind, frame);
      break;
    case EventCommandEditAudioRendered:
      audioRenderedListeners.fire(editKind, frame);
      break;
    case EventCommandSceneVideoRendered:
      videoRenderedListeners.fire(sceneKind, frame);
      break;
    case EventCommandSceneAudioRendered:
      audioRenderedListeners.fire(sceneKind, frame);
      break;
    case EventCommandWaveformLoaded:
      waveformListeners.fire();
      break;
    case EventCommandRethrowException: {
      std::unique_ptr<System::Error> error(reinterpret_cast<System::Error*>(payload));
      throw System::Error(error->what());
    }
    case EventCommandShowException: {
      std::unique_ptr<System::Error> error(reinterpret_cast<System::Error*>(payload));
      Dialog::showException(*error);
      break;
    }
    case EventCommandShowNotice: {
      // Shown as posted: the text was formatted once already and may hold '%'.
      std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(payload));
      Dialog::showError(L"%ls", text->c_str());
      break;
    }
    case EventCommandSetClipboardImage:
      System::Clipboard::setImage(*reinterpret_cast<const System::Clipboard::Image*>(payload));
      break;
    case EventCommandCallEditSection:
    case EventCommandCallEditSectionParam:
    case EventCommandUpdateLayout:
    case EventCommandOutputFileEnd:
    case EventCommandRestartApplication:
    case EventCommandUpdateHistogram:
      if (handlers_[command]) handlers_[command](payload);
      break;
    default:
      System::Log::warn("Event::EventService::processEventCommandMessage", "unknown EventCommandType.");
      break;
  }
}

void EventService::releasePayload(int32_t command, intptr_t payload) {
  switch (command) {
    case EventCommandRethrowException:
    case EventCommandShowException:
      delete reinterpret_cast<System::Error*>(payload);
      break;
    case EventCommandShowNotice:
      delete reinterpret_cast<std::wstring*>(payload);
      break;
    default:
      break;
  }
}

}  // namespace Event
