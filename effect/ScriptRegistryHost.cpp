/*
 * Keeps one registry host and one trust checker, both unowned and null until installed; the plain
 * pointers need installing before other threads read them.
 */
#include "effect/ScriptRegistryHost.h"

namespace Effect {

namespace {
ScriptRegistryHost* g_host = nullptr;
TrustChecker* g_checker = nullptr;
}  // namespace

void ScriptRegistryHost::install(ScriptRegistryHost* host) { g_host = host; }
ScriptRegistryHost* ScriptRegistryHost::current() { return g_host; }

void TrustChecker::install(TrustChecker* checker) { g_checker = checker; }
TrustChecker* TrustChecker::current() { return g_checker; }

}  // namespace Effect
