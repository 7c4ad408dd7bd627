#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/LuaBounds.h"
#include "script/LuaEngine.h"
#include "script/LuaInstance.h"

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

BENCHMARK(loop<Plugin::LuaJitScript>)
    ->ArgNames({"hook", "compiler"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(loop<Plugin::LuaScript>)
    ->ArgNames({"hook", "compiler"})
    ->Args({0, 0})
    ->Args({1, 0})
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

// A 300-line script run again on its pooled state: the compiled chunk is reused.
void longScriptRun(benchmark::State& state) {
  std::string script = "local v = 0\n";
  for (int i = 1; i < 300; ++i) script += "v = v + " + std::to_string(i) + " * 2 -- line " + std::to_string(i) + "\n";
  Plugin::LuaLock lock;
  Plugin::LuaJitScript engine(lock);
  std::lock_guard guard(lock);
  Plugin::LuaBase::Lease lease(engine, Plugin::ScriptOrigin::TrustedFile);
  for (auto _ : state) lease.run(script, 0, "ScriptBench", L"long");
}
BENCHMARK(longScriptRun)->Unit(benchmark::kMicrosecond);

class BenchEffect : public Effect::EffectBase {
 public:
  BenchEffect()
      : EffectBase(L"bench", Effect::EffectKind::Filter, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
};

// A trusted script effect with 20 number parameters.
class BenchSource : public Plugin::ScriptSource {
 public:
  BenchSource() {
    for (int i = 0; i < 20; ++i) {
      keys.push_back("@local value" + std::to_string(i));
      numbers.push_back(
          std::make_unique<Effect::EffectItemNumber>(list, L"value" + std::to_wstring(i), i, -100, 100, 1));
    }
  }
  const Plugin::ScriptRecord& scriptRecord() const override { return record; }
  size_t itemCount() const override { return keys.size(); }
  const std::string& itemKey(size_t index) const override { return keys[index]; }
  const Effect::EffectItem& item(size_t index) const override { return *numbers[index]; }
  const Effect::EffectBase& effect() const override { return effect_; }

  Plugin::ScriptRecord record{L"bench.anm2", L"", "", "", false, Plugin::ScriptOrigin::TrustedFile};
  std::vector<std::string> keys;
  Effect::EffectItemList list;
  std::vector<std::unique_ptr<Effect::EffectItemNumber>> numbers;
  BenchEffect effect_;
};

// A render object of an object with the bench script effect, and its engine.
struct EffectRunSetup {
  EffectRunSetup() {
    object->end = 100;
    context.scene = &scene;
    context.object = object;
  }
  // One effect run with an empty body: instance, variables in, chunk called, variables read back.
  void run() {
    Plugin::LuaInstance instance(engine, source, context);
    instance.executeEffect("");
  }

  Edit::Scene scene{0, 0};
  std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(nullptr);
  Render::RenderObject context;
  BenchSource source;
  Plugin::LuaLock lock;
  Plugin::LuaJitScript engine{lock};
};

// One effect run with an empty body on a 1080p render object.
void emptyEffectRun(benchmark::State& state) {
  EffectRunSetup setup;
  for (auto _ : state) setup.run();
}
BENCHMARK(emptyEffectRun)->Unit(benchmark::kMicrosecond);

void noHook(Plugin::Lua::State*, Plugin::Lua::Debug*) {}

// What the deadline adds to an ordinary effect run, as a share of the run itself, measured here in
// turns: one effect run as emptyEffectRun makes it, then what the deadline does for the three runs
// it makes (variables in, chunk, variables read back): each one enters and leaves a run.
void deadlineShareOfAnEffectRun(benchmark::State& state) {
  EffectRunSetup setup;
  Plugin::Lua::State* pooled = nullptr;
  {
    std::lock_guard guard(setup.lock);
    Plugin::LuaBase::Lease lease(setup.engine, Plugin::ScriptOrigin::TrustedFile);
    pooled = lease.state();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration effectTime{}, deadlineTime{};
  constexpr int kPairs = 100;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kPairs; ++i) setup.run();
    const auto middle = Clock::now();
    for (int i = 0; i < kPairs * 3; ++i) {
      Plugin::RunDeadline::enter(setup.engine, pooled, 10'000'000'000, noHook);
      Plugin::RunDeadline::leave();
    }
    const auto end = Clock::now();
    effectTime += middle - start;
    deadlineTime += end - middle;
  }
  state.counters["share"] =
      std::chrono::duration<double>(deadlineTime).count() / std::chrono::duration<double>(effectTime).count();
}
BENCHMARK(deadlineShareOfAnEffectRun)->Unit(benchmark::kMicrosecond);

}  // namespace
