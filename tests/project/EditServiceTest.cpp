// The edit service's scene lookups and names, its scopes and the cursor; the project's scene map.
#include "project/EditService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileName.h"
#include "foundation/TranslateService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/ScopeHooks.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using Edit::EditService;
using Edit::Project;
using Edit::Scene;

// Each test starts from a project holding scenes 0 and 3, with scene 0 current. No translation
// service is created here, so names come out in their built-in form unless a test sets one up.
class EditServiceTest : public ProjectTest::RegistryFixture {
 protected:
  EditServiceTest() {
    service.currentScene = service.project.findOrCreateScene(0);
    service.project.findOrCreateScene(3);
  }
  // The hooks sit in a shared instance that outlives the test. A hook such as the stopPlayback
  // lambda below captures locals by reference, so leaving it installed would let a later test call
  // into a dead stack frame.
  ~EditServiceTest() override { Edit::ScopeHooks::instance() = Edit::ScopeHooks{}; }

  // Declared before the service, so it is built first and destroyed last.
  System::Singleton<Event::EventService> events;
  EditService service;
};

TEST_F(EditServiceTest, DefaultNames) {
  EXPECT_EQ(service.currentScene->name, L"Root");
  EXPECT_EQ(service.findScene(3)->name, L"Scene3");
  EXPECT_EQ(service.getSceneDisplayName(0), L"Root");
  // Scene 12 was never created: the display name is formed from the id alone, while getSceneName
  // gives an empty string for a missing scene such as 4.
  EXPECT_EQ(service.getSceneDisplayName(12), L"Scene12");
  EXPECT_EQ(service.getSceneName(3), L"Scene3");
  EXPECT_EQ(service.getSceneName(4), L"");
  EXPECT_EQ(service.getLayerName(0), L"Layer1");
  // Layer indices count from zero but default names count from one, so index 99 gives Layer100.
  EXPECT_EQ(service.getLayerName(99), L"Layer100");  // outside the scene
  service.currentScene->layers[0]->layer->name = L"Title";
  EXPECT_EQ(service.getLayerName(0), L"Title");
  service.currentScene.reset();
  EXPECT_EQ(service.getLayerName(1), L"Layer2");
}

TEST_F(EditServiceTest, DefaultNamesAreTranslated) {
  const auto install = TestSupport::makeScratchFolder("edit/names");
  std::filesystem::create_directories(install / "data" / "Language");
  System::FileName::initializeVariableList(install.wstring());
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the translation service is built below.
  std::ofstream(install / "data" / "Language" / "Test.knl2") << "[Name]\nRoot=Racine\nScene=Scène\nLayer=Calque\n";
  System::Singleton<Setting::UserSettingFile> user;
  user->getOrAddValue("Translate", "Language").text = "Test";
  {
    System::Singleton<Translate::TranslateService> translation;
    ASSERT_TRUE(Translate::TranslateService::isActive());
    // Scenes 0 and 3 were created before the translation was active, so these results cannot
    // simply be the names stored at creation.
    EXPECT_EQ(service.getSceneDisplayName(0), L"Racine");
    EXPECT_EQ(service.getSceneDisplayName(3), L"Scène3");
    EXPECT_EQ(service.getLayerName(0), L"Calque1");
    EXPECT_EQ(Scene(7, 0).name, L"Scène7");
  }
  System::FileName::resetVariableList();
}

TEST_F(EditServiceTest, FindSceneOrThrow) {
  EXPECT_EQ(service.findSceneOrThrow(3), service.findScene(3).get());
  const std::string error = ProjectTest::errorOf([&] { service.findSceneOrThrow(8); });
  EXPECT_NE(error.find("invalid scene index"), std::string::npos) << error;
  EXPECT_NE(error.find("Edit::EditService::findSceneOrThrow"), std::string::npos) << error;
  EXPECT_EQ(service.findScene(8), nullptr);
}

TEST_F(EditServiceTest, BeginEditStopsPlaybackFirstAndCountsEdits) {
  bool stoppedUnlocked = false;
  Edit::ScopeHooks::instance().stopPlayback = [&] {
    // Getting the lock here proves that beginEdit calls the hook before it locks the model. It
    // must be released again, or beginEdit would wait for a lock its own thread holds.
    stoppedUnlocked = service.modelLock.try_lock();
    if (stoppedUnlocked) service.modelLock.unlock();
  };
  // The counter is static and may already have been raised by other tests, so only the difference
  // is checked.
  const uint64_t before = EditService::editCounter();
  {
    Edit::UpdateSection scope = service.beginEdit();
    EXPECT_TRUE(stoppedUnlocked);
    EXPECT_EQ(scope.scene, service.currentScene);
    EXPECT_FALSE(service.modelLock.try_lock_shared());
  }
  EXPECT_EQ(EditService::editCounter(), before + 1);
  Edit::ReadSection read = service.getReadSection();
  EXPECT_TRUE(read.holdsLock());
  EXPECT_EQ(read.scene, service.currentScene);
}

TEST_F(EditServiceTest, CursorFrameIsClampedAndFollowsTheFocusObject) {
  Scene& scene = *service.currentScene;
  auto a = scene.createObject(L"図形", 1, 0, 49);
  auto b = scene.createObject(L"図形", 1, 50, 79);
  auto c = scene.createObject(L"図形", 1, 90, 99);
  // This object sets the last frame to 120, beyond layer 1's end at 99, so a cursor clamped to 120
  // finds no object on the focus layer.
  scene.createObject(L"図形", 2, 0, 120);
  scene.relayoutObjects();
  std::vector<std::string> calls;
  struct Listener : Event::EventInstance {
  } listener;
  events->cursorFrameListeners.add(&listener, [&](int32_t f) { calls.push_back("0:" + std::to_string(f)); });
  events->focusObjectListeners.add(
      &listener, [&](Event::EventService::ObjectRef o) { calls.push_back("3:" + std::to_string(o->start)); });
  scene.setFocusObject(a);
  struct Case {
    int32_t frame, cursor;
    std::shared_ptr<Edit::Object> focus;
    std::vector<std::string> calls;
  };
  // The rows run in order and each starts from the focus left by the one before: 85 keeps b
  // because 60 selected it. The expected calls also fix the order, cursor listener before focus
  // listener.
  const Case cases[] = {
      {20, 20, a, {"0:20"}},          // inside the focus object
      {60, 60, b, {"0:60", "3:50"}},  // onto the next object of its layer
      {85, 85, b, {"0:85"}},          // into a gap: the focus stays
      {500, 120, b, {"0:120"}},       // clamped to the last frame; nothing on layer 1 there
      {-7, 0, a, {"0:0", "3:0"}},    {95, 95, c, {"0:95", "3:90"}},
  };
  for (const Case& k : cases) {
    calls.clear();
    service.setCursorFrame(k.frame);
    EXPECT_EQ(scene.cursorFrame, k.cursor) << k.frame;
    EXPECT_EQ(scene.focusObject(), k.focus) << k.frame;
    EXPECT_EQ(calls, k.calls) << k.frame;
  }
  service.MoveFrameFollowFocusObject = 0;
  service.setCursorFrame(10);
  // Frame 10 lies inside a (0 to 49), yet the focus stays on c from the last row because following
  // is switched off.
  EXPECT_EQ(scene.focusObject(), c);
}

TEST(ProjectTest, FindOrCreateSceneOrdersNewScenes) {
  Project project;
  EXPECT_EQ(project.findScene(0), nullptr);
  const auto root = project.findOrCreateScene(0);
  EXPECT_EQ(root->displayOrder, 0);
  EXPECT_EQ(project.findOrCreateScene(0), root);
  project.findOrCreateScene(5)->displayOrder = 7;
  // The new order follows the 7 set above; it comes neither from the scene count, 2 at this point,
  // nor from the id.
  EXPECT_EQ(project.findOrCreateScene(2)->displayOrder, 8);
  EXPECT_EQ(project.findOrCreateScene(2)->id, 2);
  EXPECT_THROW(project.findOrCreateScene(-1), std::runtime_error);
  // Scenes 0, 5 and 2 remain: repeated lookups added nothing, and neither did the rejected
  // negative id.
  EXPECT_EQ(project.scenes.size(), 3u);
}

TEST(ProjectTest, TheClipboardSceneMustStillBeRegistered) {
  Project project;
  EXPECT_EQ(project.getClipboardScene(), nullptr);
  project.sceneClipboard = project.findOrCreateScene(4);
  EXPECT_EQ(project.getClipboardScene(), project.sceneClipboard);
  // Only the map entry goes; sceneClipboard itself is not cleared, so the getter has to check it
  // against the registered scenes.
  project.scenes.erase(4);
  EXPECT_EQ(project.getClipboardScene(), nullptr);
  // A later scene under the same id is not the copied one.
  project.findOrCreateScene(4);
  EXPECT_EQ(project.getClipboardScene(), nullptr);
}

}  // namespace
