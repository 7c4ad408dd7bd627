#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/MessageBox.h"

namespace TestSupport {

// Records the message boxes asked for while it exists and answers them with the answers scripted
// in order, then with answer.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = 1) : answer_(answer) {
    previous_ = Dialog::setMessageBoxPresenter([this](const Dialog::MessageBoxRequest& r) {
      requests.push_back(r);
      if (onShow) onShow(r);
      if (script.empty()) return answer_;
      const int next = script.front();
      script.pop_front();
      return next;
    });
  }
  ~MessageBoxRecorder() { Dialog::setMessageBoxPresenter(std::move(previous_)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<Dialog::MessageBoxRequest> requests;
  std::function<void(const Dialog::MessageBoxRequest&)> onShow;
  std::deque<int> script;

 private:
  int answer_;
  Dialog::MessageBoxPresenter previous_;
};

}  // namespace TestSupport
