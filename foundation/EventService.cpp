/*
 * Carries events from any part of the program to the listeners and handlers. Work on the worker or
 * another thread ends in a post to the HandOffQueue, and processEventCommandMessage turns each
 * posted command into a listener call, a dialog, a task or a registered handler. Some commands
 * carry a heap object as a bare integer; that object belongs to the message once the post succeeds
 * and is deleted exactly once, by the dispatch or by releasePayload.
 */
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
  // Posted rather than shown or rethrown here, so the code that fired the event is not interrupted
  // by a dialog.
  Dialog::postException(e);
}

EventInstance::EventInstance() : eventService(EventService::instance()) {}

// Takes the owner out of the listener lists, so that no event calls into a destroyed object.
EventInstance::~EventInstance() {
  if (eventService) eventService->removeInstance(this);
}

EventService::EventService() { worker_.bound().setMax(16); }

// Stopped in the body, while the other members still exist, because members are destroyed only
// after it.
EventService::~EventService() { worker_.stop(); }

// Goes through the lists whichever ones the owner used. A new listener list needs its line here
// too, or its entries would outlive their owner.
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

void EventService::setCommandHandler(EventCommandType command, CommandHandler handler) {
  const auto index = static_cast<size_t>(command);
  // A command number beyond the table is ignored and its handler dropped.
  if (index < handlers_.size()) handlers_[index] = std::move(handler);
}

void EventService::postTask(EventCommandType command, std::function<void()> task) {
  // The worker's task key is the command's number.
  const auto key = static_cast<int32_t>(command);
  // Waiting tasks with the same key are dropped first, so of several quick requests for one
  // command the newest replaces those still queued.
  worker_.removeTasks(key);
  worker_.pushTask(key, [command, task = std::move(task)] {
    task();
    // Posted after the task has returned, so whoever handles the command finds the work done; a
    // task that throws posts nothing.
    HandOffQueue::instance().post(command, 0);
  });
}

bool EventService::runOnUiThread(std::function<void()> task) {
  auto payload = std::make_unique<std::function<void()>>(std::move(task));
  // When the post is refused, payload still owns the task and frees it on return; the task never
  // runs.
  if (!HandOffQueue::instance().post(EventCommandType::RunTask, reinterpret_cast<intptr_t>(payload.get()))) {
    return false;
  }
  // The UI thread may already have run and deleted the task, which does no harm: release only
  // forgets the pointer and does not touch the object.
  payload.release();  // the UI thread's now
  return true;
}

void EventService::processEventCommandMessage(int32_t command, intptr_t payload) {
  // Meaningful only for the rendered events; for the commands that carry a pointer this narrowed
  // value goes unused.
  const auto frame = static_cast<int32_t>(payload);
  const auto editKind = static_cast<Render::RenderTaskType>(1);
  const auto sceneKind = static_cast<Render::RenderTaskType>(2);
  switch (static_cast<EventCommandType>(command)) {
    case EventCommandType::EditVideoRendered: videoRenderedListeners.fire(editKind, frame); break;
    case EventCommandType::EditAudioRendered: audioRenderedListeners.fire(editKind, frame); break;
    case EventCommandType::SceneVideoRendered: videoRenderedListeners.fire(sceneKind, frame); break;
    case EventCommandType::SceneAudioRendered: audioRenderedListeners.fire(sceneKind, frame); break;
    case EventCommandType::WaveformLoaded: waveformListeners.fire(); break;
    case EventCommandType::RethrowException: {
      // The unique_ptr takes the posted error over and frees it as the throw unwinds. The new
      // exception copies the text first, and only the text: a more derived type is not carried
      // across.
      std::unique_ptr<System::Error> error(reinterpret_cast<System::Error*>(payload));
      throw System::Error(error->what());
    }
    case EventCommandType::ShowException: {
      std::unique_ptr<System::Error> error(reinterpret_cast<System::Error*>(payload));
      Dialog::showException(*error);
      break;
    }
    case EventCommandType::ShowNotice: {
      // Shown as posted: the text was formatted once already and may hold '%'.
      std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(payload));
      Dialog::showError(L"%ls", text->c_str());
      break;
    }
    case EventCommandType::RunTask: {
      // Owned before it is called, so the function object is freed even when the task throws.
      std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(payload));
      (*task)();
      break;
    }
    case EventCommandType::SetClipboardImage: {
      // The image was posted with its pixels; it goes once the clipboard has its copy.
      std::unique_ptr<System::Clipboard::Image> image(reinterpret_cast<System::Clipboard::Image*>(payload));
      // setImage reports its own failure to the user, so the result is not used.
      if (image) System::Clipboard::setImage(*image);
      break;
    }
    case EventCommandType::CallEditSection:
    case EventCommandType::CallEditSectionParam:
    case EventCommandType::UpdateLayout:
    case EventCommandType::OutputFileEnd:
    case EventCommandType::RestartApplication:
    case EventCommandType::UpdateHistogram:
      // These commands belong to whoever registered with setCommandHandler; without a handler the
      // message does nothing. The payload is passed on as it came and is not freed here.
      if (handlers_[command]) handlers_[command](payload);
      break;
    default: System::Log::warn("Event::EventService::processEventCommandMessage", "unknown EventCommandType."); break;
  }
}

// Frees the payload of a message that will not be dispatched. Its cases must match the commands
// whose payload processEventCommandMessage takes over, each with the same type; a new command that
// carries a heap object needs a case in both. Calling both for one message would delete the object
// twice.
void EventService::releasePayload(EventCommandType command, intptr_t payload) {
  switch (command) {
    case EventCommandType::RethrowException:
    case EventCommandType::ShowException: delete reinterpret_cast<System::Error*>(payload); break;
    case EventCommandType::ShowNotice: delete reinterpret_cast<std::wstring*>(payload); break;
    case EventCommandType::RunTask: delete reinterpret_cast<std::function<void()>*>(payload); break;
    case EventCommandType::SetClipboardImage: delete reinterpret_cast<System::Clipboard::Image*>(payload); break;
    // The other commands carry a plain number or a handler's own value, so nothing is deleted for
    // them.
    default: break;
  }
}

}  // namespace Event
