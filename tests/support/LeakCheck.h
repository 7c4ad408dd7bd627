#pragma once

#include <string>

namespace TestSupport {
// Whether the leak checker of an address-sanitizer build skips this process at exit: it does once
// the process has opened the JIT engine's library (tests/support/TestMain.cpp).
bool leakCheckSkipped();
// Whether this process has opened the JIT engine's library (in every build).
bool openedLuaJit();
// The script engine the program was started with (--script-engine=<key>) for the scripts of the
// tests that name none, so that they run with the leak check; null: the program's own default.
const std::string* scriptEngine();
}  // namespace TestSupport
