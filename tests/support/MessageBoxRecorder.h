#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "foundation/MessageBox.h"

namespace TestSupport {

// Records the message boxes asked for while it exists and answers them with answer.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = 1) : answer_(answer) {
    previous_ = Dialog::setMessageBoxPresenter([this](const Dialog::MessageBoxRequest& r) {
      requests.push_back(r);
      if (onShow) onShow(r);
      return answer_;
    });
  }
  ~MessageBoxRecorder() { Dialog::setMessageBoxPresenter(std::move(previous_)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<Dialog::MessageBoxRequest> requests;
  std::function<void(const Dialog::MessageBoxRequest&)> onShow;

 private:
  int answer_;
  Dialog::MessageBoxPresenter previous_;
};

}  // namespace TestSupport
