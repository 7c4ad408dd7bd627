#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "script/LuaEngine.h"

namespace {

constexpr const char* kLoop = "local n = 0 for i = 1, 10000000 do n = n + i % 7 end return n";

// A 10^7-iteration loop on a trusted state: with the time-limit hook or without it, with LuaJIT's
// compiler on or off (the other engine has no compiler).
template <typename Engine>
void loop(benchmark::State& state) {
  const bool hook = state.range(0) != 0;
  const bool compiler = state.range(1) != 0;
  Plugin::LuaLock lock;
  Engine engine(lock);
  std::lock_guard guard(lock);
  Plugin::LuaBase::Lease lease(engine, Plugin::ScriptOrigin::TrustedFile);
  if (!hook) engine.lua_sethook(lease.state(), nullptr, 0, 0);
  if (engine.luaJIT_setmode) {
    engine.luaJIT_setmode(lease.state(), 0, Plugin::Lua::JitModeEngine | (compiler ? Plugin::Lua::JitModeOn : 0));
  }
  for (auto _ : state) {
    lease.run(kLoop, 1, "ScriptBench", L"loop");
    benchmark::DoNotOptimize(engine.lua_tonumber(lease.state(), -1));
    engine.lua_settop(lease.state(), 0);
  }
}

BENCHMARK(loop<Plugin::LuaJitScript>)->ArgNames({"hook", "compiler"})->Args({0, 0})->Args({1, 0})->Args({0, 1})
    ->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(loop<Plugin::LuaScript>)->ArgNames({"hook", "compiler"})->Args({0, 0})->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// Taking a pooled restricted state and running an empty chunk on it: the fixed cost of a project block.
void emptyProjectBlock(benchmark::State& state) {
  Plugin::LuaLock lock;
  Plugin::LuaJitScript engine(lock);
  std::lock_guard guard(lock);
  for (auto _ : state) {
    Plugin::LuaBase::Lease lease(engine, Plugin::ScriptOrigin::ProjectBlock);
    lease.run("", 0, "ScriptBench", L"empty");
  }
}
BENCHMARK(emptyProjectBlock);

}  // namespace
