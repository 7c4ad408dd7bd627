#pragma once

namespace TestSupport {
// Whether the leak checker of an address-sanitizer build skips this process at exit: it does once
// the process has opened the JIT engine's library (tests/support/TestMain.cpp).
bool leakCheckSkipped();
}  // namespace TestSupport
