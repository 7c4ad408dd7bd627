// Read scopes on worker threads against the UI thread's update scopes. Run under ThreadSanitizer
// as well (scripts/test --sanitizer=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "foundation/Sync.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

using Edit::EditService;
using Edit::Object;
using Edit::Scene;

// Runs reader threads against the one thread that edits the scene, and checks that the model lock
// keeps the two apart. Readers take getReadSection() and look only at a laid-out model. The
// editing thread changes it inside beginEdit() scopes and sets relayout before the scope closes,
// so readers never meet a half-made change. The tests order their threads with atomics, events and
// this spinning wait, which yields instead of sleeping.
template <typename Condition>
void waitUntil(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

// A scene of 20 layers with 50 objects each, at 0-8, 10-18 and so on up to 490-498. Both ends are
// inclusive, so one frame stays free between neighbours.
class ConcurrencyTest : public ProjectTest::RegistryFixture {
 protected:
  ConcurrencyTest() {
    scene = service.project.findOrCreateScene(0);
    service.currentScene = scene;
    auto scope = service.beginEdit();
    for (int32_t layer = 0; layer < 20; ++layer) {
      for (int32_t slot = 0; slot < 50; ++slot) scene->createObject(L"図形", layer, slot * 10, slot * 10 + 8);
    }
    scope.relayout = true;
  }

  // Whether the frames are free on a laid-out layer.
  bool isFree(int32_t layer, int32_t start, int32_t end) const {
    // Finds the first object that does not end before start; the range is free if there is none or
    // it begins after end. On a fresh layer 10-15 meets object 10-18 and is taken, while 500-505
    // meets nothing. The search relies on the order of the layer, so ask before changing anything
    // in the same scope.
    const Edit::LayerEntry& entry = scene->layerEntry(layer);
    const auto it = entry.lowerBoundObjectEnd(start);
    return it == entry.objects.end() || (*it)->start > end;
  }
  std::shared_ptr<Object> anyObject(std::mt19937& random) const {
    // Draws again while it hits an empty layer, so it would not return on a scene without objects.
    for (;;) {
      const auto& entry = *scene->layers[random() % scene->layers.size()];
      if (!entry.objects.empty()) return entry.objects[random() % entry.objects.size()];
    }
  }

  System::Singleton<Event::EventService> events;
  EditService service;
  std::shared_ptr<Scene> scene;
};

TEST_F(ConcurrencyTest, ReadersOnSeveralThreadsWhileTheUiThreadEdits) {
  std::atomic<bool> stop{false};
  std::atomic<int32_t> failures{0};
  std::atomic<int64_t> reads{0};
  std::atomic<int64_t> focusedSeen{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&, r] {
      std::mt19937 random(r);
      while (!stop) {
        Edit::ReadSection read = service.getReadSection();
        const Scene& s = *service.findSceneOrThrow(0);
        // Under the shared lock the model is always laid out and free of overlaps.
        if (!ProjectTest::sceneIsConsistent(s)) ++failures;
        const int32_t layer = static_cast<int32_t>(random() % s.layers.size());
        const int32_t frame = static_cast<int32_t>(random() % 600);
        const std::shared_ptr<Object>& found = s.layerEntry(layer).objectAtFrame(frame);
        if (found && (found->start > frame || found->end < frame || found->layer != layer)) ++failures;
        // Of the focus object, only its identity, as a render tells whether it draws the focused one.
        focusedSeen += found && found->serial == s.focusSerial();
        ++reads;
      }
    });
  }
  // Without this wait all 400 steps could be over before a reader has run once.
  waitUntil([&] { return reads.load() > 0; });

  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    {
      Edit::UpdateSection scope = service.beginEdit();
      // Layers 20 to 23 lie past those the fixture filled, so edits also reach beyond the initial
      // layers.
      const int32_t layer = static_cast<int32_t>(random() % 24);
      const int32_t start = static_cast<int32_t>(random() % 60) * 10;
      switch (random() % 6) {
        case 0:  // move an object to a free place
        {
          auto o = anyObject(random);
          // Keeps the length across the move: an object at 0-8 that goes to 500 ends at 508. The
          // object itself counts as an obstacle when it stays on its layer.
          const int32_t length = o->end - o->start;
          if (isFree(layer, start, start + length)) {
            scene->moveObjectToLayer(o, layer);
            o->start = start;
            o->end = start + length;
          }
          break;
        }
        case 1:
          if (isFree(layer, start, start + 5)) scene->createObject(L"図形", layer, start, start + 5);
          break;
        // The returned pointer lives until the end of the statement, so the object outlasts its
        // removal from the scene.
        case 2: scene->detachObject(*anyObject(random)); break;
        case 3: scene->setObjectLength(*anyObject(random), static_cast<int32_t>(random() % 30)); break;
        case 4: anyObject(random)->insertSectionPoint(start, nullptr); break;
        case 5:
          scene->moveLayer(layer % static_cast<int32_t>(scene->layers.size()),
                           static_cast<int32_t>(random() % scene->layers.size()));
          break;
      }
      scope.relayout = true;
    }
    // Read without a section, which works because this thread is the only one that edits.
    ASSERT_TRUE(ProjectTest::sceneIsConsistent(*scene)) << "after step " << step;
    // Outside any scope, as the timeline does it.
    scene->setFocusObject(random() % 2 ? anyObject(random) : nullptr);
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(reads.load(), 0);
}

TEST_F(ConcurrencyTest, AnUpdateWaitsForEveryOpenReader) {
  std::atomic<int32_t> open{0};
  std::atomic<int32_t> closed{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      {
        Edit::ReadSection read = service.getReadSection();
        ++open;
        // Both readers stay until beginEdit() below is waiting, so the writer is certain to find
        // the lock held.
        waitUntil([&] { return open.load() == 2 && service.modelLock.writerWaiting(); });
        // Counted before the section closes; once the writer gets in, both counts have been made.
        ++closed;
      }
    });
  }
  waitUntil([&] { return open.load() == 2; });
  EXPECT_FALSE(service.modelLock.try_lock());
  {
    Edit::UpdateSection scope = service.beginEdit();
    EXPECT_EQ(closed.load(), 2);
  }
  for (auto& t : readers) t.join();
}

TEST_F(ConcurrencyTest, AWaitingReaderGivesTheModelUpAndLooksItUpAgain) {
  Sync::Event hasScope, go;
  std::atomic<bool> gone{false};
  std::thread reader([&] {
    Edit::ReadSection read = service.getReadSection();
    // The serial is copied out as a plain number, so it can still be compared after the object is
    // gone.
    const uint64_t serial = read.scene->layerEntry(3).objectAtFrame(0)->serial;
    hasScope.set();
    // Nothing found before the wait is used after it: the UI thread may change the model meanwhile.
    go.wait(&read);
    EXPECT_TRUE(read.holdsLock());
    const std::shared_ptr<Object>& now = read.scene->layerEntry(3).objectAtFrame(0);
    gone = !now || now->serial != serial;
  });
  // The reader must have found the object before it is detached, or it would have no serial to
  // compare.
  hasScope.wait();
  {
    // Gets in while the reader waits.
    Edit::UpdateSection scope = service.beginEdit();
    scene->detachObject(*scene->layerEntry(3).objectAtFrame(0));
    scope.relayout = true;
  }
  go.set();
  reader.join();
  EXPECT_TRUE(gone);
}

}  // namespace
