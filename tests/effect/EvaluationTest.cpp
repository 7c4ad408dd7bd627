// Number evaluation runs on several render threads and the UI thread at once: it must allocate
// nothing, write nothing and give every thread the same answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "tests/effect/EffectTestSupport.h"

namespace {
// Each thread has its own counter, so allocations made elsewhere in the process cannot disturb a
// measurement, and no lock is needed inside operator new.
thread_local size_t t_allocations = 0;
}  // namespace

// Counts the allocations of the calling thread; the rest of the test program is unaffected.
void* operator new(std::size_t size) {
  ++t_allocations;
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  ++t_allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up:
  // 20 bytes at alignment 16 become 35 / 16 * 16 = 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
// free accepts memory from both malloc and aligned_alloc, so all forms of delete can share it.
// They must be replaced together with new to keep the pairs matched.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Effect::EffectItemNumber;

// Items on every built-in movement, grouped X/Y/Z like a position, with curves and flags.
struct Scene {
  Effect::EffectItemList owner;
  // Groups keep plain pointers to these items. Holding each item by unique_ptr keeps its address
  // fixed while the vector grows.
  std::vector<std::unique_ptr<EffectItemNumber>> items;
  std::vector<std::unique_ptr<Effect::EffectItemNumberGroup>> groups;
  std::shared_ptr<Effect::TimelineObject> object = EffectTest::makeObject(30, 330, {50, 120, 200});

  Scene() {
    // A fixed seed makes every Scene identical from run to run. The unsigned arithmetic wraps by
    // definition; the first value is 1103527590 % 100000 = 27590.
    uint32_t seed = 1;
    for (const auto& movement : Effect::builtinMovements()) {
      for (int32_t flags : {0, 1, 2, 3, 4}) {
        std::vector<EffectItemNumber*> members;
        for (const wchar_t* label : {L"X", L"Y", L"Z"}) {
          auto item = std::make_unique<EffectItemNumber>(owner, label, 0, -10000, 10000, 0.01);
          item->movement = movement.get();
          item->flags = flags;
          // One value per cut plus the two ends: three cuts give five values.
          item->resizeValues(static_cast<int32_t>(object->sectionOffsets.size()) + 2);
          for (int32_t& v : item->values) v = static_cast<int32_t>((seed = seed * 1103515245u + 12345u) % 100000u);
          if (movement->usesTimeCurve && flags == 3) item->timeCurve = {0.3, 0.1, 0.2, 0.4};
          // The pointer is taken before the move on the next line, which leaves item empty.
          members.push_back(item.get());
          items.push_back(std::move(item));
        }
        groups.push_back(std::make_unique<Effect::EffectItemNumberGroup>(owner, L"XYZ", members));
      }
    }
  }

  // Every evaluation a renderer or the panel makes, summed.
  double evaluateAll() const {
    double sum = 0;
    // The sweep begins before the object's start at 30 and runs past its end at 330. Steps of 2.75
    // are exact in binary and mix whole frames with fractions, giving 131 moments up to 357.5.
    for (double t = 0; t < 360; t += 2.75) {
      const Effect::EffectContext c = EffectTest::contextAt(object, t);
      for (const auto& item : items) {
        sum += item->getValue(c);
        sum += item->getValueAtFrame(c, static_cast<int32_t>(t) + 3);
        sum += item->getValueAtTime(c, t + 0.5);
        sum += item->getSectionPosition(c, t);
        sum += item->applyTimeCurve(t / 360);
        sum += item->movement->getSectionIndex(*item, c.position);
        sum += item->hasCurrentAnchor(c);
        sum += item->getRandomSeed() & 1;
      }
    }
    // The additions happen in a fixed order, so equal results give a bit-identical sum and callers
    // can compare it exactly.
    return sum;
  }
};

TEST(EvaluationTest, AllocatesNothing) {
  const Scene scene;
  const Effect::EffectContext c = EffectTest::contextAt(scene.object, 77);
  for (const auto& item : scene.items) {
    // Read anew for each item, since reporting a failed expectation may itself allocate. The
    // volatile result keeps the evaluation from being optimised away.
    const size_t before = t_allocations;
    volatile double v = item->getValue(c);
    (void)v;
    EXPECT_EQ(t_allocations, before) << "movement " << item->movement->name << " flags " << item->flags;
  }
  // The single-moment loop names the guilty movement; this second measurement covers the other
  // evaluation calls and all moments.
  const size_t before = t_allocations;
  volatile double sum = scene.evaluateAll();
  (void)sum;
  EXPECT_EQ(t_allocations, before);
}

TEST(EvaluationTest, WritesNothing) {
  const Scene scene;
  std::vector<std::unique_ptr<Effect::EffectItem>> before;
  // Clones are taken before evaluation, so a change made through a const method would still show
  // up as a difference.
  for (const auto& item : scene.items) before.push_back(item->clone());
  scene.evaluateAll();
  for (size_t i = 0; i < scene.items.size(); ++i) {
    EXPECT_TRUE(scene.items[i]->equals(*before[i])) << i;
    EXPECT_EQ(scene.items[i]->movementParams, before[i]->to<EffectItemNumber>().movementParams) << i;
  }
}

TEST(EvaluationTest, ThreadsShareItemsAndAgree) {
  const Scene scene;
  // Computed on one thread before the others start, and only read afterwards.
  const double expected = scene.evaluateAll();
  std::atomic<int> disagreements{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 3; ++round) {
        // Exact comparison is intended: any difference at all means that the threads influenced
        // each other. Eight threads with three rounds give 24 chances for that.
        if (scene.evaluateAll() != expected) ++disagreements;
      }
    });
  }
  // The threads refer to locals of this function, so all must be joined before the count is read
  // and the scene goes away.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(disagreements.load(), 0);
}

}  // namespace
