#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/HandOffQueue.h"
#include "foundation/ListenerList.h"
#include "foundation/Singleton.h"
#include "foundation/WorkerThread.h"

namespace Edit {
class Object;
}
namespace Render {
// The render request kind (1 edit-preview frame, 2 scene-preview frame, 3 playback of the edited
// scene, 4 playback of the scene preview, 5 one-off frame for output); defined with the renderer.
enum class RenderTaskType : int32_t;
}  // namespace Render

namespace Event {

class EventService;

// The base of every object that listens to the event service. All subscriptions of an instance are
// keyed by its address and removed when it is destroyed.
class EventInstance {
 public:
  EventInstance(const EventInstance&) = delete;
  EventInstance& operator=(const EventInstance&) = delete;

 protected:
  EventInstance();
  ~EventInstance();

  EventService* eventService;
};

// The process-wide hub through which the parts of the program notify each other (21 listener lists)
// and through which other threads hand work to the UI thread (the event commands, run by
// processEventCommandMessage). It owns the worker "EventTaskWorker" for background computations
// of the user interface.
// Threads: the lists are used on the UI thread only. postTask may be called from any thread.
class EventService {
 public:
  using ObjectRef = const std::shared_ptr<Edit::Object>&;
  using CommandHandler = std::function<void(intptr_t payload)>;

  EventService();
  ~EventService();
  EventService(const EventService&) = delete;
  EventService& operator=(const EventService&) = delete;

  static EventService* instance() { return System::Singleton<EventService>::instance(); }
  // Throws when the service does not exist.
  static EventService& get() { return System::Singleton<EventService>::get(); }

  void removeInstance(const EventInstance* owner);

  // Runs an event command on the UI thread (the main window hands over the number its message
  // carries; an unknown number is logged and ignored).
  void processEventCommandMessage(int32_t command, intptr_t payload);
  void processEventCommandMessage(EventCommandType command, intptr_t payload) {
    processEventCommandMessage(static_cast<int32_t>(command), payload);
  }
  // Frees the heap payload of a posted command that will not run (the main window went away).
  static void releasePayload(EventCommandType command, intptr_t payload);

  // The services that run CallEditSection, CallEditSectionParam, UpdateLayout, OutputFileEnd,
  // RestartApplication and UpdateHistogram fill these in while they exist; a command without a
  // handler does nothing.
  void setCommandHandler(EventCommandType command, CommandHandler handler);

  // Runs task on "EventTaskWorker" and then posts the command (payload 0). Tasks of the same
  // command still queued are dropped first, so that only the newest request waits.
  void postTask(EventCommandType command, std::function<void()> task);
  Worker::WorkerThread& worker() { return worker_; }
  // Hands task to the UI thread (command RunTask), from any thread; false, with the task dropped,
  // while no main window takes commands.
  static bool runOnUiThread(std::function<void()> task);

  // The listener lists, in their numbered order.
  ListenerList<int32_t> cursorFrameListeners;                            // 0: frame
  ListenerList<int32_t, int32_t> timelineRangeListeners;                 // 1: start frame, visible frames
  ListenerList<int32_t, int32_t> frameSelectionListeners;                // 2: start frame, end frame
  ListenerList<ObjectRef> focusObjectListeners;                          // 3: focus object
  ListenerList<int32_t> focusLayerListeners;                             // 4: layer
  ListenerList<int32_t> sectionEditListeners;                            // 5: section index edited
  ListenerList<int32_t> sectionShowListeners;                            // 6: section index shown
  ListenerList<int32_t> sceneListeners;                                  // 7: scene id
  ListenerList<bool> modifiedListeners;                                  // 8: modified
  ListenerList<Render::RenderTaskType, int32_t> videoRenderedListeners;  // 9: kind, frame
  ListenerList<Render::RenderTaskType, int32_t> audioRenderedListeners;  // 10: kind, frame
  ListenerList<> waveformListeners;                                      // 11
  ListenerList<ObjectRef> objectListeners;                               // 12: object
  ListenerList<> projectListeners;                                       // 13
  ListenerList<> selectionListeners;                                     // 14
  ListenerList<> bookmarkListeners;                                      // 15
  ListenerList<Render::RenderTaskType, bool> playbackListeners;          // 16: kind, playing
  ListenerList<> applicationBeginListeners;                              // 17
  ListenerList<> applicationEndListeners;                                // 18
  ListenerList<> projectLoadListeners;                                   // 19
  ListenerList<> projectSaveListeners;                                   // 20

 private:
  // Stopped first by the destructor, so that no task runs while the lists are freed.
  Worker::WorkerThread worker_{"EventTaskWorker"};
  std::array<CommandHandler, 15> handlers_;
};

}  // namespace Event
