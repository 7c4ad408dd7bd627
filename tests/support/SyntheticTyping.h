#pragma once

#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/window/SyntheticInput.h"

// Keys typed through XTest on the US layout the X server starts with.
namespace TestSupport {

inline void tapKey(uint32_t keysym) {
  Platform::SyntheticInput::key(keysym, true);
  Platform::SyntheticInput::key(keysym, false);
}

// Printable ASCII, with Shift held for capitals and the shifted symbols; pauseMs between keys.
inline void typeAscii(const std::string& text, int pauseMs = 0) {
  static const std::string plain = "`1234567890-=[]\\;',./", shifted = "~!@#$%^&*()_+{}|:\"<>?";
  constexpr uint32_t kShift = 0xffe1;
  for (char c : text) {
    uint32_t keysym = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t k = shifted.find(c);
    if (k != std::string::npos) keysym = static_cast<unsigned char>(plain[k]);
    const bool shift = std::isupper(static_cast<unsigned char>(c)) || k != std::string::npos;
    if (shift) Platform::SyntheticInput::key(kShift, true);
    tapKey(keysym);
    if (shift) Platform::SyntheticInput::key(kShift, false);
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
}

}  // namespace TestSupport
