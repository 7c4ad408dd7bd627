#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/HandOffQueue.h"

namespace TestSupport {

// Stands in for the main window: makes the calling thread the UI thread of the hand-off queue
// while it exists. Commands go to the given dispatch (by default the event service); the test
// drains them itself.
class HandOffReceiver {
 public:
  using Dispatch = Event::HandOffQueue::Dispatch;

  explicit HandOffReceiver(Dispatch dispatch = {}) : dispatch_(std::move(dispatch)) {
    Event::HandOffQueue::instance().open(
        [this](Event::EventCommandType command, intptr_t payload) {
          if (dispatch_) {
            dispatch_(command, payload);
          } else {
            Event::EventService::get().processEventCommandMessage(command, payload);
          }
        },
        [] {});
  }
  ~HandOffReceiver() { Event::HandOffQueue::instance().close(&Event::EventService::releasePayload); }
  HandOffReceiver(const HandOffReceiver&) = delete;
  HandOffReceiver& operator=(const HandOffReceiver&) = delete;

  void drain() { Event::HandOffQueue::instance().drain(); }

 private:
  Dispatch dispatch_;
};

}  // namespace TestSupport
