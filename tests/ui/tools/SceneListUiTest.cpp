// The scene list in a real main window under Xvfb: its rows, the click that switches the edited
// scene, the drag that reorders, the keys of a held row and the files dropped on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "effect/BuiltinEffectTable.h"
#include "effect/EffectService.h"
#include "foundation/Singleton.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/tools/ToolListTestSupport.h"
#include "ui/tools/SceneListComponent.h"
#include "ui/window/DropTarget.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowFloating.h"

namespace {

namespace fs = std::filesystem;
namespace Input = Platform::SyntheticInput;
using Component::SceneButtonControl;
using Component::SceneListComponent;

using namespace ToolListTest;

constexpr uint32_t kKeyDelete = 0xffff, kKeyF2 = 0xffbf;

class SceneListTest : public ToolListFixture {
 protected:
  void SetUp() override {
    setUpServices("Window.scene.list");
    registry.prototypes[L"図形"] = std::make_shared<ProjectTest::TestEffect>(ProjectTest::EffectSpec{L"図形", 1, 1, 1});
    shortcuts.emplace();
    // The commands the held row imitates, under their default keys.
    for (const int32_t code : {SceneButtonControl::kDeleteKey, SceneButtonControl::kRenameKey}) {
      (*shortcuts)
          ->registerShortcut(
              L"test:" + std::to_wstring(code), L"", code, [] {}, nullptr, 0);
    }
    Edit::EditHooks& hooks = Edit::EditHooks::instance();
    hooks.sceneDialog = [](const wchar_t*, Edit::SceneDialogValues&) { return true; };
    hooks.nameDialog = [this](const wchar_t*, std::wstring& text) {
      text = typedName;
      return true;
    };
    // Root (0), A (1), B (2); the root is edited.
    for (const wchar_t* name : {L"A", L"B"}) {
      ASSERT_TRUE((*edit)->createSceneFromCurrent(-1));
      (*edit)->currentScene->name = name;
    }
    (*edit)->updateScene(0);
    list.emplace();
    show(sceneList());
  }
  void TearDown() override {
    list.reset();
    Edit::EditHooks& hooks = Edit::EditHooks::instance();
    hooks.sceneDialog = nullptr;
    hooks.nameDialog = nullptr;
    shortcuts.reset();
    tearDownServices();
  }

  SceneListComponent& sceneList() { return **list; }
  Edit::EditService& editService() { return **edit; }
  // The scene ids in row order.
  std::vector<int32_t> rowIds() {
    std::vector<int32_t> ids;
    for (size_t i = 0; sceneList().row(i); ++i) ids.push_back(sceneList().row(i)->scene->id);
    return ids;
  }
  // A point of row i in screen coordinates, dy below its top, near its right end (clear of its
  // picture and name).
  Platform::Point rowPoint(size_t i, int32_t dy) {
    const Window::WindowControl& row = *sceneList().row(i);
    return Platform::clientToScreen(window,
                                    {row.controlRect.left + row.controlRect.width - 6, row.controlRect.top + dy});
  }
  bool rowShows(size_t i, uint32_t rgb) {
    return shows([&] { return rowPoint(i, 3); }, rgb);
  }
  void pressRow(size_t i) {
    moveTo(rowPoint(i, Setting::Style::ListItemHeight / 2));
    Input::button(1, true);
    settle();
  }
  void release() {
    Input::button(1, false);
    settle();
  }
  void tapKey(uint32_t keysym) {
    Input::key(keysym, true);
    Input::key(keysym, false);
    settle();
  }

  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  std::optional<System::Singleton<SceneListComponent>> list;
  std::wstring typedName = L"renamed";
};

TEST_F(SceneListTest, RowsFollowTheListOrderAndTheEditedSceneIsHighlighted) {
  ASSERT_EQ(rowIds(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(sceneList().row(0)->controlRect.height, Setting::Style::ListItemHeight + 2);
  EXPECT_TRUE(rowShows(0, kSelect)) << "the edited root scene";
  EXPECT_TRUE(rowShows(1, kBody));
  // B placed before A: a scene change rebuilds the rows in the new order.
  const std::shared_ptr<Edit::Scene> a = editService().findScene(1), b = editService().findScene(2);
  std::swap(a->displayOrder, b->displayOrder);
  editService().updateScene(2);
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_TRUE(rowShows(1, kSelect)) << "B, now edited";
  EXPECT_TRUE(rowShows(0, kBody));
  EXPECT_TRUE(rowShows(2, kBody));
  EXPECT_FALSE(sceneList().row(0)->canReorder()) << "the root stays first";
  EXPECT_TRUE(sceneList().row(1)->canReorder());
}

// Floating, the list has no header band above it: its first row starts at the window's top and
// every pixel of the window is painted.
TEST_F(SceneListTest, AFloatingListFillsItsWindowFromTheTop) {
  list.reset();
  System::IniFile& user = (*settings)->userSettings();
  for (const auto& [key, value] :
       {std::pair{"floating", "1"}, {"hide", "0"}, {"x", "300"}, {"y", "200"}, {"w", "260"}, {"h", "180"}}) {
    user.getOrAddValue("Window.scene.list", key).text = value;
  }
  list.emplace();
  Window::WindowFloating* floating = sceneList().floatingWindow();
  ASSERT_NE(floating, nullptr);
  (*service)->updateLayout();
  ASSERT_TRUE(runUntil([&] { return Platform::isVisible(floating->window()); }));
  ASSERT_NE(sceneList().row(0), nullptr);
  EXPECT_EQ(sceneList().row(0)->controlRect.top, 0);
  const auto at = [&](int32_t x, int32_t y) { return Platform::clientToScreen(floating->window(), {x, y}); };
  const int32_t right = floating->width - 6;
  for (const int32_t y : {1, 3, Setting::Style::TitleHeaderHeight}) {
    EXPECT_TRUE(shows([&] { return at(right, y); }, kSelect)) << "the edited root scene's row at y " << y;
  }
  EXPECT_TRUE(shows([&] { return at(right, Setting::Style::ListItemHeight + 2 + 3); }, kBody)) << "the second row";
}

TEST_F(SceneListTest, AClickSwitchesTheEditedSceneAndADragReordersInstead) {
  ASSERT_TRUE(Input::available());
  ASSERT_TRUE(rowShows(0, kSelect));
  pressRow(2);
  EXPECT_TRUE(rowShows(2, kPress)) << "held";
  release();
  EXPECT_EQ(editService().currentScene->id, 2);
  EXPECT_TRUE(rowShows(2, kSelect));
  EXPECT_TRUE(rowShows(0, kBody));

  // B dragged up over A: the rows and the list order swap, the edited scene stays B.
  pressRow(2);
  const int32_t pitch = Setting::Style::ListItemHeight + 2;
  const Platform::Point from = rowPoint(2, pitch / 2);
  for (int step = 1; step <= 8; ++step) moveTo({from.x, from.y - pitch * step / 6});
  release();
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_LT(editService().findScene(2)->displayOrder, editService().findScene(1)->displayOrder);
  std::vector<int32_t> order;
  for (const auto& scene : editService().project.collectScenes()) order.push_back(scene->id);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 1})) << "the project keeps the new order";
  EXPECT_EQ(editService().currentScene->id, 2);
  EXPECT_TRUE(rowShows(1, kSelect)) << "B moved up on screen";
  EXPECT_TRUE(rowShows(2, kBody));

  // The root scene's row does not move, and its drag does not switch either.
  pressRow(0);
  EXPECT_EQ((*mouse)->requestedCursor, &Window::WindowMouseService::CursorNo);
  const Platform::Point root = rowPoint(0, pitch / 2);
  for (int step = 1; step <= 8; ++step) moveTo({root.x, root.y + pitch * step / 3});
  release();
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(editService().currentScene->id, 2);
}

TEST_F(SceneListTest, KeysHeldWithThePressRenameAndDeleteTheRowsScene) {
  ASSERT_TRUE(Input::available());
  pressRow(1);
  tapKey(kKeyF2);
  release();
  EXPECT_EQ(editService().findScene(1)->name, L"renamed");
  EXPECT_EQ(editService().currentScene->id, 0) << "the key ended the press: no switch on release";

  pressRow(1);
  tapKey('x');  // no command of the table: the press goes on
  EXPECT_TRUE(sceneList().row(1)->held);
  tapKey(kKeyDelete);
  release();
  EXPECT_EQ(editService().findScene(1), nullptr);
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(editService().currentScene->id, 0);

  // The root scene is never deleted by its key.
  pressRow(0);
  tapKey(kKeyDelete);
  release();
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 2}));
}

TEST_F(SceneListTest, TheHeadersDeleteButtonSparesTheRootScene) {
  sceneList().deleteEditedScene();
  EXPECT_EQ(editService().project.scenes.size(), 3u);
  EXPECT_EQ((*mouse)->requestedCursor, &Window::WindowMouseService::CursorNo);
  editService().updateScene(1);
  sceneList().deleteEditedScene();
  EXPECT_EQ(editService().findScene(1), nullptr);
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 2}));
}

TEST_F(SceneListTest, DroppedFilesBecomeScenesBeforeTheRowUnderThePointer) {
  // The registry answers which files are media; without readers only figures, texts and models are.
  const Effect::BuiltinEffectTable builtins;
  System::Singleton<Effect::EffectService> effects(builtins);
  struct AcceptCase {
    const wchar_t* path;
    bool accepted;
  };
  for (const AcceptCase& c : {AcceptCase{L"/m/a.scene", true},
                              {L"/m/old.CUO", true},
                              {L"/m/notes.txt", false},
                              {L"/m/notes.TXT", false},
                              {L"/m/star.svg", true},
                              {L"/m/clip.png", false}}) {
    EXPECT_EQ(SceneListComponent::acceptsFile(c.path), c.accepted) << System::toNarrow(c.path);
  }
  // The row under a point of the client: walked from the list's top, -1 below the last row.
  const int32_t pitch = Setting::Style::ListItemHeight + 2;
  const int32_t top = sceneList().list.controlRect.top - sceneList().rect().top;
  struct RowCase {
    int32_t y;
    int32_t id;
  };
  for (const RowCase& c : {RowCase{top, 0},
                           {top + pitch - 1, 0},
                           {top + pitch, 1},
                           {top + 3 * pitch - 1, 2},
                           {top + 3 * pitch, -1},
                           {top + 10 * pitch, -1}}) {
    EXPECT_EQ(sceneList().sceneIdAt(c.y), c.id) << c.y;
  }

  // A scene file dropped below the rows: the scene it holds comes last.
  const fs::path folder = fs::temp_directory_path() / "kinelo-scene-list";
  fs::create_directories(folder);
  const std::wstring sceneFile = System::toWide((folder / "saved.scene").string());
  editService().findScene(2)->name = L"Saved";
  Edit::Project::writeSceneFile(sceneFile, *editService().findScene(2));
  auto drop = [&](const std::wstring& path, Platform::Point screen) {
    Window::DropRequest request;
    request.files = {path};
    request.point = screen;
    (*mouse)->dispatchMessage(window, Window::DropTarget::DragOver, 0, reinterpret_cast<intptr_t>(&request));
    const bool accepted = request.accepted;
    (*mouse)->dispatchMessage(window, Window::DropTarget::Drop, 0, reinterpret_cast<intptr_t>(&request));
    (*mouse)->dispatchMessage(window, Window::DropTarget::DragLeave, 0, 0);
    return accepted;
  };
  const Platform::Point below = Platform::clientToScreen(
      window, {sceneList().rect().left + 20, sceneList().list.controlRect.top + 3 * pitch + 30});
  EXPECT_TRUE(drop(sceneFile, below));
  const int32_t loaded = editService().currentScene->id;
  EXPECT_EQ(editService().currentScene->name, L"Saved");
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, 1, 2, loaded}));

  // A figure dropped on A's row: a new scene named after it, placed before A, holding the figure.
  EXPECT_TRUE(drop(L"/m/star.svg", rowPoint(1, pitch / 2)));
  const std::shared_ptr<Edit::Scene> star = editService().currentScene;
  EXPECT_EQ(star->name, L"star");
  EXPECT_EQ(rowIds(), (std::vector<int32_t>{0, star->id, 1, 2, loaded}));
  ASSERT_EQ(star->layerEntry(0).objects.size(), 1u);
  EXPECT_EQ(std::wstring(star->layerEntry(0).objects[0]->effects[0]->name), L"図形");

  // A text file is refused while dragged; dropped anyway, nothing is made of it.
  TestSupport::MessageBoxRecorder boxes;
  const size_t scenes = editService().project.scenes.size();
  EXPECT_FALSE(drop(L"/m/notes.txt", rowPoint(0, pitch / 2)));
  settle();
  EXPECT_EQ(editService().project.scenes.size(), scenes);
  fs::remove_all(folder);
}

}  // namespace
