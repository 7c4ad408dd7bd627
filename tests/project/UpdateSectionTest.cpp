// What opening and closing the update scope does, in its order, and the read scope beside it.
#include "project/UpdateSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HandOffQueue.h"
#include "project/ModelLock.h"
#include "project/ReadSection.h"
#include "project/ScopeHooks.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/HandOffReceiver.h"

namespace {

using Edit::ModelLock;
using Edit::ReadSection;
using Edit::ScopeHooks;
using Edit::UpdateSection;

// Subscribes to the lists a scope fires and records what each call received.
struct Recorder : Event::EventInstance {
  // The lambdas keep a reference to calls, so the vector must outlive the subscriptions.
  // eventService is dereferenced here and must already exist.
  explicit Recorder(std::vector<std::string>& calls) {
    Event::EventService& e = *eventService;
    e.objectListeners.add(this, [&calls](Event::EventService::ObjectRef o) {
      calls.push_back(std::string("12:") + (o ? std::to_string(o->start) : "none"));
    });
    e.projectListeners.add(this, [&calls] { calls.push_back("13"); });
    e.sceneListeners.add(this, [&calls](int32_t id) { calls.push_back("7:" + std::to_string(id)); });
    e.focusObjectListeners.add(this, [&calls](Event::EventService::ObjectRef o) {
      calls.push_back(std::string("3:") + (o ? std::to_string(o->start) : "none"));
    });
    e.cursorFrameListeners.add(this, [&calls](int32_t f) { calls.push_back("0:" + std::to_string(f)); });
    e.focusLayerListeners.add(this, [&calls](int32_t l) { calls.push_back("4:" + std::to_string(l)); });
  }
};

struct RecordingUndo : Edit::UndoGroupControl {
  std::vector<std::string>& calls;
  ModelLock& lock;
  RecordingUndo(std::vector<std::string>& c, ModelLock& l) : calls(c), lock(l) {}
  void beginGroup() override { calls.push_back("begin"); }
  // If the lock can be taken here, the entry becomes "commit unlocked", which matches no expected
  // list, so a commit after the release fails the comparison.
  void commit() override {
    // Committed while the scope still holds the lock.
    calls.push_back(lock.try_lock() ? "commit unlocked" : "commit");
  }
};

// Hooks, listeners and undo calls write into one vector, so a single comparison checks their order
// against each other. Member order matters: events comes before recorder, whose constructor uses
// the service, and calls and lock come before undo, which keeps references to both.
class UpdateSectionTest : public ProjectTest::RegistryFixture {
 protected:
  UpdateSectionTest() {
    ScopeHooks& h = ScopeHooks::instance();
    h = ScopeHooks{};
    h.undo = &undo;
    // The name is kept as a bare pointer, which is enough because the callers below pass string
    // literals. A refresh under the lock shows up as, say, "gauge (locked)".
    auto hook = [this](const char* name) {
      return [this, name] {
        // Every refresh runs with the model unlocked and the thread outside any scope.
        const bool free = lock.try_lock();
        if (free) lock.unlock();
        calls.push_back(std::string(name) + (free && ModelLock::threadDepth() == 0 ? "" : " (locked)"));
      };
    };
    h.resetSectionGauge = hook("gauge");
    h.resetSettingPanel = hook("panel");
    h.updateSettingValues = hook("values");
    h.updateTimeSetting = [this](const std::shared_ptr<Edit::Object>& target) {
      calls.push_back(std::string("time:") + (target ? std::to_string(target->start) : "none"));
    };
    h.updateColorSetting = hook("color");
    h.updateTextSetting = hook("text");
  }
  // The hooks capture this and live in a singleton that outlasts the fixture; the destructor body
  // clears them before the members they use are destroyed.
  ~UpdateSectionTest() override { ScopeHooks::instance() = ScopeHooks{}; }

  System::Singleton<Event::EventService> events;
  std::vector<std::string> calls;
  Recorder recorder{calls};
  ModelLock lock;
  RecordingUndo undo{calls, lock};
  std::shared_ptr<Edit::Scene> scene = std::make_shared<Edit::Scene>(0, 0);
};

TEST_F(UpdateSectionTest, AScopeWithoutFlagsDoesNothingVisible) {
  scene->createObject(L"図形", 0, 10, 19);
  {
    UpdateSection scope(scene, &lock);
    EXPECT_FALSE(lock.try_lock_shared());
    EXPECT_EQ(ModelLock::threadDepth(), 1);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ModelLock::threadDepth(), 0);
  EXPECT_TRUE(scene->layers[0]->orderDirty);  // no relayout either
  ASSERT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST_F(UpdateSectionTest, ClosingRunsRefreshesThenListenersInTheirOrder) {
  auto& object = scene->createObject(L"図形", 0, 10, 19);
  scene->cursorFrame = 15;
  scene->cursorLayer = 2;
  {
    UpdateSection scope(scene, &lock);
    scope.beginUndo();
    // The second call joins the group already begun: the expected list has one "begin" and one
    // "commit".
    scope.beginUndo();
    scope.relayout = scope.resetSettingPanel = scope.resetSectionGauge = true;
    scope.updateTimeSetting = scope.updateColorSetting = scope.updateTextSetting = true;
    scope.notifyCursorLayer = scope.notifyCursorFrame = scope.notifyFocusObject = true;
    scope.notifySceneChanged = scope.notifyChanged = scope.notifyObjectChanged = true;
    scope.target = object;
    scope.value = 5;
    scene->setFocusObject(object);
  }
  // On closing, the commit comes first, under the lock. The refreshes follow without a "(locked)"
  // mark, so the lock is released by then, and the listeners come last. Start 10 gives "time:10",
  // "12:10" and "3:10", value 5 gives "7:5", and the cursor gives "0:15" and "4:2".
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "commit", "gauge", "panel", "time:10", "color", "text", "12:10",
                                             "13", "7:5", "3:10", "0:15", "4:2"}));
  EXPECT_FALSE(scene->layers[0]->orderDirty);
}

TEST_F(UpdateSectionTest, SettingValuesRefreshOnlyWithoutAPanelReset) {
  for (bool reset : {false, true}) {
    calls.clear();
    {
      UpdateSection scope(scene, &lock);
      scope.resetSettingPanel = reset;
      scope.updateSettingValue = true;
    }
    EXPECT_EQ(calls, (std::vector<std::string>{reset ? "panel" : "values"}));
  }
}

TEST_F(UpdateSectionTest, AFocusObjectThatLeftTheSceneIsCleared) {
  // Copying the shared_ptr keeps the object alive after detachObject takes it out of the scene, so
  // scope.target can still be reported.
  auto object = scene->createObject(L"図形", 0, 10, 19);
  auto other = scene->createObject(L"図形", 1, 10, 19);
  scene->relayoutObjects();
  scene->setFocusObject(object);
  {
    UpdateSection scope(scene, &lock);
    scene->detachObject(*object);  // the command deletes the focus object
    scope.relayout = true;
    scope.notifyObjectChanged = true;
    scope.target = object;
  }
  EXPECT_EQ(scene->focusObject(), nullptr);
  EXPECT_EQ(scene->focusSerial(), 0u);
  // notifyFocusObject wasn't set, yet "3:none" arrives: clearing a stale focus brings its own
  // notification. The detached target is still reported before that, with its start of 10.
  EXPECT_EQ(calls, (std::vector<std::string>{"12:10", "3:none"}));
  EXPECT_TRUE(ProjectTest::sceneIsConsistent(*scene));

  // A placed focus object stays, and nobody is told.
  scene->setFocusObject(other);
  calls.clear();
  {
    UpdateSection scope(scene, &lock);
    scope.relayout = true;
  }
  EXPECT_EQ(scene->focusObject(), other);
  EXPECT_TRUE(calls.empty());
}

TEST_F(UpdateSectionTest, FailuresWhileClosingAreReportedAndClosingGoesOn) {
  std::vector<Event::EventCommandType> posted;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t payload) {
    posted.push_back(command);
    Event::EventService::releasePayload(command, payload);
  });
  ScopeHooks& h = ScopeHooks::instance();
  h.resetSectionGauge = [] { throw System::Error("gauge failed"); };
  h.updateColorSetting = [] { throw 42; };  // not even a std::exception
  // This runs after the recorder's own listener, so "13" is recorded before the throw. The "7:0"
  // that follows shows that the scene list is still fired, with the scope's default value.
  events->projectListeners.add(&recorder, [] { throw System::Error("listener failed"); });
  try {
    UpdateSection scope(scene, &lock);
    scope.beginUndo();
    scope.resetSectionGauge = scope.updateColorSetting = scope.updateTextSetting = true;
    scope.notifyChanged = scope.notifySceneChanged = true;
    // The scope now closes during stack unwinding, where an exception leaving its destructor would
    // end the process. Failures of hooks and listeners therefore have to be caught inside the
    // closing.
    throw System::Error("the command failed");
  } catch (const System::Error&) {
  }
  // The undo group collected so far is committed, the rest still runs, and the lock is free.
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "commit", "text", "13", "7:0"}));
  ASSERT_TRUE(lock.try_lock());
  lock.unlock();
  EXPECT_EQ(ModelLock::threadDepth(), 0);
  receiver.drain();
  // The three reports are for gauge, color and listener; the command's own exception isn't among
  // them, because it travels on to the catch above.
  EXPECT_EQ(posted, (std::vector<Event::EventCommandType>{Event::EventCommandType::ShowException,
                                                          Event::EventCommandType::ShowException,
                                                          Event::EventCommandType::ShowException}));
}

TEST_F(UpdateSectionTest, PostedCommandsWaitUntilTheScopeHasReleasedTheLock) {
  std::vector<std::string> ran;
  TestSupport::HandOffReceiver receiver([&](Event::EventCommandType command, intptr_t) {
    const bool free = lock.try_lock();
    if (free) lock.unlock();
    ran.push_back(std::to_string(static_cast<int32_t>(command)) + (free ? "" : " (locked)"));
  });
  events->projectListeners.add(&recorder, [&] { receiver.drain(); });
  {
    UpdateSection scope(scene, &lock);
    // Queued before the sent command yet run after it: 11 is expected first, marked as locked,
    // then 4 once the scope has given the lock back.
    Event::HandOffQueue::instance().post(Event::EventCommandType::WaveformLoaded, 0);
    receiver.drain();  // what a modal question's loop does
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(Event::HandOffQueue::instance().send(Event::EventCommandType::SetClipboardImage,
                                                     0));  // sent ones still run at once
    scope.notifyChanged = true;
  }
  // The listener's drain already ran it, after the lock was given back.
  EXPECT_EQ(ran, (std::vector<std::string>{"11 (locked)", "4"}));
}

TEST_F(UpdateSectionTest, ListenersMayOpenScopesOfTheirOwn) {
  int opened = 0;
  events->projectListeners.add(&recorder, [&] {
    {
      ReadSection read(scene, &lock);
      // holdsLock adds 1 when the read scope took the lock itself; were the thread still counted
      // as inside the outer scope, it would add nothing.
      opened += read.holdsLock();
    }
    // The read scope has to end first, since a thread inside a scope can't open an UpdateSection.
    // This one sets no flags, so its closing doesn't fire projectListeners again and the recursion
    // stops.
    UpdateSection again(scene, &lock);
    ++opened;
  });
  {
    UpdateSection scope(scene, &lock);
    scope.notifyChanged = true;
  }
  EXPECT_EQ(opened, 2);
}

TEST_F(UpdateSectionTest, ListenersRegisteredUnderTheScopeGoWithIt) {
  const size_t before = events->projectListeners.size();
  {
    UpdateSection scope(scene, &lock);
    // The scope owns this subscription, so the listener still hears the notification on closing,
    // after the earlier "13", and is dropped when the scope is destroyed.
    events->projectListeners.add(&scope, [this] { calls.push_back("scope's own"); });
    scope.notifyChanged = true;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"13", "scope's own"}));
  EXPECT_EQ(events->projectListeners.size(), before);
}

TEST_F(UpdateSectionTest, ScopesDoNotNestOnOneThread) {
  UpdateSection scope(scene, &lock);
  // The throw takes the place of a thread waiting for itself. The parentheses around the
  // expression keep the comma in the braces from splitting the macro's arguments.
  EXPECT_THROW((UpdateSection{scene, &lock}), std::runtime_error);
  // A read inside the thread's own scope reads without locking again.
  {
    ReadSection read(scene, &lock);
    EXPECT_FALSE(read.holdsLock());
    EXPECT_EQ(read.scene, scene);
    EXPECT_EQ(ModelLock::threadDepth(), 1);
  }
  // A read scope that took no lock must leave the outer scope's depth alone when it closes.
  EXPECT_EQ(ModelLock::threadDepth(), 1);
}

TEST_F(UpdateSectionTest, AReadScopeOutsideAnyScopeTakesTheLockShared) {
  {
    ReadSection read(scene, &lock);
    EXPECT_TRUE(read.holdsLock());
    EXPECT_EQ(ModelLock::threadDepth(), 1);
    EXPECT_FALSE(lock.try_lock());
    EXPECT_THROW((UpdateSection{scene, &lock}), std::runtime_error);
    // Given up for a wait and taken again.
    read.unlockShared();
    EXPECT_FALSE(read.holdsLock());
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
    read.lockShared();
    EXPECT_TRUE(read.holdsLock());
  }
  EXPECT_EQ(ModelLock::threadDepth(), 0);
  ASSERT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST_F(UpdateSectionTest, NoUndoGroupWithoutBeginUndo) {
  { UpdateSection scope(scene, &lock); }
  ScopeHooks::instance().undo = nullptr;
  {
    UpdateSection scope(scene, &lock);
    scope.beginUndo();  // no undo service: nothing to begin or commit
    // undoBegun records the request, not an open group, so the closing can't rely on it alone and
    // has to cope with a null undo.
    EXPECT_TRUE(scope.undoBegun);
  }
  EXPECT_TRUE(calls.empty());
}

}  // namespace
