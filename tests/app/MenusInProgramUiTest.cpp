// Menus of the running program over its real services on the Vulkan device: the Edit menu opened
// and clicked under XTest, its two image copies read back from the clipboard, and an object added
// through the timeline's context menu under XTest, placed where the click was and taken back by
// one undo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Clipboard.h"
#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "project/FrameZoom.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/app/FakeServices.h"
#include "tests/app/ProgramWindowsScript.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/timeline/EditComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;

class MenuScript {
 public:
  explicit MenuScript(std::function<void(MenuScript&)> body) : body_(std::move(body)) {}
  void run() {
    windows = &Window::WindowService::get();
    edit = &Edit::EditService::get();
    Platform::moveWindow(windows->mainWindow(), 0, 0, 1280, 900);
    Platform::showWindow(windows->mainWindow(), Platform::ShowCommand::Show);
    Platform::setForegroundWindow(windows->mainWindow());
    ASSERT_TRUE(LoopTest::geometryHolds(*windows, windows->mainWindow(), 1280)) << "the main window did not settle";
    body_(*this);
  }

  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(*windows, done); }

  const Window::Shortcut& shortcut(const std::wstring& name) {
    for (const Window::Shortcut& s : Window::ShortcutManager::get().shortcuts()) {
      if (s.name == name) return s;
    }
    ADD_FAILURE() << "no item " << testing::PrintToString(name);
    static const Window::Shortcut none;
    return none;
  }

  // Chooses the item of the menu bar as a click on it does (its command follows through the loop);
  // false when it is not there or greyed.
  bool choose(const std::wstring& name) {
    const Window::Shortcut& s = shortcut(name);
    return s.menuItemId != 0 && Platform::activateMenuItem(windows->menuBar(), static_cast<uint32_t>(s.menuItemId));
  }

  // XTest opens the bar's menu at that position with a click on its title; while it shows, the
  // states of the named items are read, then the item `clicked` is clicked. False when the menu or
  // the item did not show.
  bool clickThroughMenu(int32_t title, const std::wstring& clicked, const std::vector<std::wstring>& read,
                        std::vector<int32_t>& states) {
    const Platform::MenuHandle bar = windows->menuBar();
    const Platform::MenuHandle menu = Platform::getSubMenu(bar, title);
    const auto id = static_cast<uint32_t>(shortcut(clicked).menuItemId);
    int step = 0;
    const auto centre = [](const Platform::Rect& r) {
      Input::movePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    return runUntil([&] {
      Platform::Rect r{};
      if (step == 0) {
        if (!Platform::getMenuItemRectByPosition(bar, title, r)) return false;
        centre(r);
        Input::button(1, true);
        Input::button(1, false);
        step = 1;
        return false;
      }
      if (step == 1) {
        if (!Platform::getMenuItemRect(menu, id, r)) return false;
        states.clear();
        for (const std::wstring& name : read) {
          states.push_back(Platform::getMenuItemState(bar, static_cast<uint32_t>(shortcut(name).menuItemId)));
        }
        centre(r);
        step = 2;
        return false;
      }
      if (step == 2) {
        // The row under the pointer takes the click once it shows as hovered.
        Input::button(1, true);
        Input::button(1, false);
        step = 3;
        return false;
      }
      return !Platform::getMenuItemRect(menu, id, r);
    });
  }

  Window::WindowService* windows = nullptr;
  Edit::EditService* edit = nullptr;

 private:
  std::function<void(MenuScript&)> body_;
};

int runScript(std::function<void(MenuScript&)> body) {
  MenuScript script(std::move(body));
  return AppTest::runWithoutSettingsPanel([&script] { script.run(); });
}

// The Edit menu opened by a click on its title: while it shows, its items are greyed as the model
// says; "オブジェクトを複製" clicked runs once (one INFO line, one undo group), then "元に戻す"
// clicked the same way, now usable, leaves the saved project as it was.
TEST(MenusInProgramUiTest, TheEditMenuOpenedByAClickShowsTheModelAndRunsTheClickedItemOnce) {
  const std::filesystem::path folder = TestSupport::makeScratchFolder("edit-menu-click");
  const int code = runScript([&](MenuScript& s) {
    Edit::Scene& scene = *s.edit->currentScene;
    std::shared_ptr<Edit::Object> a;
    {
      Edit::UpdateSection scope = s.edit->beginEdit();
      scope.relayout = true;
      a = scene.createObject(L"図形", 0, 0, 99);
      scene.createObject(L"図形", 1, 50, 149);
      ASSERT_TRUE(a);
    }
    s.edit->setFocusObject(a);
    s.edit->setCursorFrame(60);
    const auto saved = [&] {
      const std::filesystem::path path = folder / "state.knp2";
      EXPECT_TRUE(s.edit->saveProject(path.wstring(), true));
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto objects = [&] {
      size_t n = 0;
      for (int32_t layer = 0; layer < 8; ++layer) n += scene.layerEntry(layer).objects.size();
      return n;
    };
    const std::string before = saved();
    const size_t groups = scene.undoGroups.size();

    // The focus alone is the target; the cursor lies inside it; nothing is copied, no range, no edit.
    const std::vector<std::wstring> read = {L"編集:オブジェクトを切り取り",   L"編集:オブジェクトを貼り付け",
                                            L"編集:オブジェクトを分割",       L"編集:オブジェクトを切り出し",
                                            L"編集:オブジェクトのグループ化", L"編集:元に戻す"};
    const std::vector<bool> usable = {true, false, true, false, false, false};
    std::vector<int32_t> states;
    TestSupport::LogCapture log;
    ASSERT_TRUE(s.clickThroughMenu(1, L"編集:オブジェクトを複製", read, states)) << "no menu or no item";
    ASSERT_EQ(states.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ((states[i] & Platform::MenuGrayed) == 0, usable[i]) << testing::PrintToString(read[i]);
    }
    ASSERT_TRUE(s.runUntil([&] { return objects() == 3; })) << "nothing duplicated";
    EXPECT_EQ(log.texts("INFO", "Edit::EditCommand::duplicateObject"),
              std::vector<std::string>{"duplicate object num=1"});
    EXPECT_EQ(scene.undoGroups.size(), groups + 1);

    ASSERT_TRUE(s.clickThroughMenu(1, L"編集:元に戻す", {L"編集:元に戻す"}, states));
    EXPECT_EQ(states.at(0) & Platform::MenuGrayed, 0) << "an edit to undo";
    ASSERT_TRUE(s.runUntil([&] { return objects() == 2; })) << "nothing undone";
    EXPECT_EQ(log.texts("INFO", "Undo::UndoService::undo").size(), 1u);
    EXPECT_EQ(saved(), before);
  });
  EXPECT_EQ(code, 0);
}

// One pixel of a top-down RGBA picture.
struct Rgba {
  int r, g, b, a;
};
Rgba pixelAt(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y) {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
bool near(const Rgba& got, const Rgba& want) {
  return std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2 &&
         std::abs(got.a - want.a) <= 2;
}

// A 320 x 180 scene whose background is 336699 at half cover, with an opaque red 100 x 100 square
// over frames 10 to 20 only; the cursor at 15. The opaque copy shows the background over black,
// the copy with alpha its own colour and cover.
TEST(MenusInProgramUiTest, BothImageCopiesPutTheCursorFrameOnTheClipboardInTheirForm) {
  constexpr float kCover = 128.0f / 255;
  const auto over = [&](int c) { return static_cast<int>(std::lround(c * kCover)); };
  struct Case {
    const wchar_t* item;
    Rgba background, square;
  };
  const Case cases[] = {
      {L"編集:クリップボードにイメージをコピー", {over(0x33), over(0x66), over(0x99), 255}, {255, 0, 0, 255}},
      {L"編集:クリップボードにイメージをコピー(背景透過)", {0x33, 0x66, 0x99, 128}, {255, 0, 0, 255}},
  };
  const int code = runScript([&](MenuScript& s) {
    {
      Edit::UpdateSection scope = s.edit->beginEdit();
      scope.relayout = true;
      scope.notifyObjectChanged = true;
      Edit::Scene& scene = *s.edit->currentScene;
      scene.width = 320;
      scene.height = 180;
      scene.background = {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, kCover};
      const std::shared_ptr<Edit::Object> square = scene.createObject(L"図形", 0, 10, 20);
      ASSERT_TRUE(square);
      square->effects[0] = std::make_shared<RenderTest::SolidInput>(GpuTest::Pixel{1, 0, 0, 1}, 100, 100);
      scope.target = square;
    }
    s.edit->setCursorFrame(15);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(c.item)));
      // Text first, so that only the copy's picture can be read back.
      ASSERT_TRUE(Platform::Clipboard::setText("before the copy"));
      ASSERT_TRUE(s.choose(c.item));
      int32_t w = 0, h = 0;
      std::vector<uint8_t> rgba;
      ASSERT_TRUE(s.runUntil([&] { return Platform::Clipboard::readImage(w, h, rgba); })) << "no picture";
      EXPECT_EQ(w, 320);
      ASSERT_EQ(h, 180);
      for (const auto& [x, y] : {std::pair{2, 2}, {317, 177}, {20, 90}}) {
        const Rgba got = pixelAt(rgba, w, x, y);
        EXPECT_TRUE(near(got, c.background)) << x << "," << y << " " << got << " for " << c.background;
      }
      for (const auto& [x, y] : {std::pair{160, 90}, {115, 45}, {205, 135}}) {
        const Rgba got = pixelAt(rgba, w, x, y);
        EXPECT_TRUE(near(got, c.square)) << x << "," << y << " " << got << " for " << c.square;
      }
    }
  });
  EXPECT_EQ(code, 0);
}

// A right click on layer 3 at frame 37, with the cursor elsewhere, then the figure entry of
// "メディアオブジェクトを追加" pointed through its sub-menus and clicked.
TEST(MenusInProgramUiTest, AnObjectAddedFromTheTimelineMenuSitsAtTheClickedLayerAndFrame) {
  constexpr int32_t kLayer = 3, kFrame = 37;
  const int code = runScript([&](MenuScript& s) {
    Component::EditComponent* timeline = Component::EditComponent::instance();
    ASSERT_NE(timeline, nullptr);
    Edit::Scene& scene = *s.edit->currentScene;
    ASSERT_TRUE(scene.layerEntry(kLayer).objects.empty());
    timeline->applyFrameZoom(Edit::FrameZoom(100000));  // 10 pixels a frame
    timeline->setScrollPosition(0, 0);
    s.edit->setCursorFrame(0);
    s.edit->setCursorLayer(0);
    ASSERT_EQ(scene.zoom.value, 100000);
    const Component::EditLayerObjectControl& area = timeline->layerObjects;
    ASSERT_GT(area.controlRect.width, 10 * kFrame + 40);
    const auto placeOfClick = [&] {
      return Platform::clientToScreen(area.window,
                                      {area.controlRect.left + 10 * kFrame + 5,
                                       area.controlRect.top + kLayer * area.rowHeight() + area.rowHeight() / 2});
    };
    ASSERT_TRUE(AppTest::placeHolds(s, placeOfClick));
    const Platform::Point click = placeOfClick();

    // Steps: the right click, the add item pointed at, each sub-menu on the way, the entry clicked.
    int step = 0;
    std::vector<int32_t> path;
    size_t level = 0;
    const auto point = [](const Platform::Rect& r, bool press) {
      Input::movePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (press) {
        Input::button(1, true);
        Input::button(1, false);
      }
    };
    const bool added = s.runUntil([&] {
      if (step == 0) {
        Input::movePointer(click.x, click.y);
        Input::button(3, true);
        Input::button(3, false);
        step = 1;
        return false;
      }
      const Platform::MenuHandle menu = Window::popupMenuTracked;
      if (step == 1) {
        Platform::Rect item{};
        if (!menu || !Platform::getMenuItemRectByPosition(menu, 0, item)) return false;
        std::wstring text;
        Platform::getMenuItemTextByPosition(menu, 0, text);
        EXPECT_EQ(text, L"メディアオブジェクトを追加");
        path = AppTest::ProgramScript::pathTo(menu, L"図形");
        EXPECT_GE(path.size(), 2u) << "no figure entry below the first item";
        if (path.size() < 2 || path[0] != 0) return true;
        point(item, false);
        step = 2;
        level = 1;
        return false;
      }
      if (step == 2) {
        // Opened sub-menus show their rows once drawn; each is pointed at in turn.
        Platform::MenuHandle sub = menu;
        for (size_t i = 0; i < level; ++i) sub = Platform::getSubMenu(sub, path[i]);
        Platform::Rect item{};
        if (!sub || !Platform::getMenuItemRectByPosition(sub, path[level], item)) return false;
        const bool last = level + 1 == path.size();
        point(item, last);
        if (last) step = 3;
        ++level;
        return false;
      }
      return !Window::popupMenuOpen && !scene.layerEntry(kLayer).objects.empty();
    });
    ASSERT_TRUE(added) << "step " << step;
    const std::vector<std::shared_ptr<Edit::Object>>& objects = scene.layerEntry(kLayer).objects;
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->layer, kLayer);
    EXPECT_EQ(objects[0]->start, kFrame);
    EXPECT_EQ(std::wstring(objects[0]->effects.at(0)->name), L"図形");
    for (int32_t layer = 0; layer < 8; ++layer) {
      if (layer == kLayer) continue;
      EXPECT_TRUE(scene.layerEntry(layer).objects.empty()) << layer;
    }
    ASSERT_TRUE(s.choose(L"編集:元に戻す"));
    EXPECT_TRUE(s.runUntil([&] { return scene.layerEntry(kLayer).objects.empty(); })) << "one undo takes it back";
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
