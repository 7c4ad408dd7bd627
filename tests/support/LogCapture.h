#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace TestSupport {

// Records every log line (from any thread) while it exists.
class LogCapture {
 public:
  struct Line {
    std::string type;
    std::string place;
    std::string text;
  };

  LogCapture() {
    System::Log::setSink([this](const System::Log::Type& type, const char* place, const char* text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({type.name, place, text});
    });
  }
  ~LogCapture() { System::Log::setSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines of one type and place.
  std::vector<std::string> texts(const std::string& type, const std::string& place) const {
    std::vector<std::string> out;
    for (const Line& l : lines()) {
      if (l.type == type && l.place == place) out.push_back(l.text);
    }
    return out;
  }
  // How many lines have the type (and, when given, the place and the text).
  size_t count(const std::string& type) const {
    size_t n = 0;
    for (const Line& l : lines()) n += l.type == type;
    return n;
  }
  size_t count(const std::string& type, const std::string& place, const std::string& text) const {
    size_t n = 0;
    for (const Line& l : lines()) n += l.type == type && l.place == place && l.text == text;
    return n;
  }
  // The last line; the capture must hold one.
  Line last() const {
    std::lock_guard lock(mutex_);
    return lines_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace TestSupport
