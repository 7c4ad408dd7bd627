// The paths that run on every cursor move and every rendered frame: firing a listener list, a task
// through a worker thread, and a command handed to the UI thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "foundation/EventService.h"
#include "foundation/HandOffQueue.h"
#include "foundation/WorkerThread.h"

namespace {

struct Listener : Event::EventInstance {
  explicit Listener(int64_t& sum) {
    // The callback holds a reference to the caller's sum, so that variable must outlive the
    // registration.
    eventService->cursorFrameListeners.add(this, [&sum](int32_t frame) { sum += frame; });
  }
};

void BM_FireCursorFrame(benchmark::State& state) {
  System::Singleton<Event::EventService> events;
  int64_t sum = 0;
  std::vector<std::unique_ptr<Listener>> listeners;
  for (int64_t i = 0; i < state.range(0); ++i) listeners.push_back(std::make_unique<Listener>(sum));
  int32_t frame = 0;
  for (auto _ : state) {
    events->cursorFrameListeners.fire(++frame);
    benchmark::DoNotOptimize(sum);
  }
  listeners.clear();
  // An item is one listener call, not one fire: with Arg(8) each iteration counts 8, which keeps
  // the rates of the three sizes comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FireCursorFrame)->Arg(1)->Arg(8)->Arg(32);

void BM_WorkerTaskRoundTrip(benchmark::State& state) {
  Worker::WorkerThread worker("Bench");
  worker.bound().setMax(static_cast<int32_t>(state.range(0)));
  std::atomic<int64_t> ran{0};
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) worker.pushTask(0, [&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
    // Each batch of 64 is waited for inside the timed loop; ran is destroyed before worker, so no
    // task may still be pending on return.
    worker.waitTasks();
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_WorkerTaskRoundTrip)->Arg(0)->Arg(8);

void BM_PostAndDrain(benchmark::State& state) {
  Event::HandOffQueue& queue = Event::HandOffQueue::instance();
  int64_t sum = 0;
  // The queue is shared and outlives this function while the handler refers to the local sum,
  // hence the close before returning.
  queue.open([&sum](Event::EventCommandType, intptr_t payload) { sum += payload; }, [] {});
  for (auto _ : state) {
    // The payloads 0 to 63 add 2016 to sum for each batch handled.
    for (int i = 0; i < 64; ++i) queue.post(Event::EventCommandType::EditVideoRendered, i);
    queue.drain();
  }
  queue.close({});
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PostAndDrain);

void BM_SendFromWorker(benchmark::State& state) {
  Event::HandOffQueue& queue = Event::HandOffQueue::instance();
  queue.open([](Event::EventCommandType, intptr_t) {}, [] {});
  std::atomic<bool> stop{false};
  std::atomic<int64_t> sent{0};
  std::thread sender([&] {
    while (!stop.load()) {
      if (queue.send(Event::EventCommandType::SetClipboardImage, 0)) sent.fetch_add(1);
    }
  });
  for (auto _ : state) {
    // An iteration ends once the sender has counted at least one more successful send.
    const int64_t before = sent.load();
    while (sent.load() == before) queue.serveSent();
  }
  // The order matters: stop keeps the sender from looping again, and close precedes join because
  // nobody serves a send still waiting after the loop.
  stop = true;
  queue.close({});
  sender.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendFromWorker)->UseRealTime();

}  // namespace
