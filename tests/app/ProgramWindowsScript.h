#pragma once

// The running program over its real services, driven from inside its message loop by XTest: the
// pointer moved and clicked at controls found through the components, popup menus walked by the
// texts of their entries, and the model and the windows read after each step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/Menu.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditService.h"
#include "tests/app/FakeServices.h"
#include "tests/support/MenuTexts.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/WindowControl.h"
#include "ui/window/WindowService.h"

namespace AppTest {

class ProgramScript {
 public:
  void start() {
    windows = &Window::WindowService::get();
    edit = &Edit::EditService::get();
    Platform::moveWindow(windows->mainWindow(), 0, 0, 1280, 900);
    Platform::showWindow(windows->mainWindow(), Platform::ShowCommand::Show);
    Platform::setForegroundWindow(windows->mainWindow());
    ASSERT_TRUE(LoopTest::geometryHolds(*windows, windows->mainWindow(), 1280)) << "the main window did not settle";
  }

  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(*windows, done); }

  // The screen point of a control's client point (its corner plus dx, dy).
  static Platform::Point screenPoint(const Window::WindowControl& control, int32_t dx, int32_t dy) {
    return Platform::clientToScreen(control.window, {control.controlRect.left + dx, control.controlRect.top + dy});
  }
  static Platform::Point centreOf(const Window::WindowControl& control) {
    return screenPoint(control, control.controlRect.width / 2, control.controlRect.height / 2);
  }

  static void click(Platform::Point p, uint32_t button = 1) {
    Platform::SyntheticInput::movePointer(p.x, p.y);
    Platform::SyntheticInput::button(button, true);
    Platform::SyntheticInput::button(button, false);
  }

  // The menu's path to the entry of that text (its key text left aside), as positions from the
  // menu down; empty when none.
  static std::vector<int32_t> pathTo(Platform::MenuHandle menu, const std::wstring& text) {
    for (int32_t i = 0; i < Platform::getMenuItemCount(menu); ++i) {
      if (const Platform::MenuHandle sub = Platform::getSubMenu(menu, i)) {
        std::vector<int32_t> inner = pathTo(sub, text);
        if (!inner.empty()) {
          inner.insert(inner.begin(), i);
          return inner;
        }
        continue;
      }
      std::wstring shown;
      // A bar menu's entry carries its key after a tab.
      if (Platform::getMenuItemTextByPosition(menu, i, shown) && shown.substr(0, shown.find(L'\t')) == text) return {i};
    }
    return {};
  }

  // Clicks with the button at the point, then, in the popup menu that opens, points through the
  // sub-menus to the entry of that text and clicks it. False when no menu opened or the entry is
  // not in it; greyed reports whether the entry was greyed (it is clicked all the same).
  bool chooseFromPopup(Platform::Point at, uint32_t button, const std::wstring& text, bool* greyed = nullptr) {
    int step = 0;
    size_t level = 0;
    std::vector<int32_t> path;
    bool found = false;
    const bool closed = runUntil([&] {
      if (step == 0) {
        click(at, button);
        step = 1;
        return false;
      }
      const Platform::MenuHandle menu = Window::popupMenuTracked;
      if (step == 1) {
        Platform::Rect first{};
        if (!menu || !Platform::getMenuItemRectByPosition(menu, 0, first)) return false;
        path = pathTo(menu, text);
        if (path.empty()) {
          ADD_FAILURE() << "no entry " << testing::PrintToString(text) << " among "
                        << testing::PrintToString(TestSupport::menuTexts(menu));
          Platform::SyntheticInput::key(0xff1b, true);
          Platform::SyntheticInput::key(0xff1b, false);
          step = 3;
          return false;
        }
        found = true;
        step = 2;
        return false;
      }
      if (step == 2) {
        Platform::MenuHandle sub = menu;
        for (size_t i = 0; i < level && sub; ++i) sub = Platform::getSubMenu(sub, path[i]);
        Platform::Rect item{};
        if (!sub || !Platform::getMenuItemRectByPosition(sub, path[level], item)) return false;
        const bool last = level + 1 == path.size();
        Platform::SyntheticInput::movePointer((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        if (last) {
          if (greyed) {
            *greyed = (Platform::getMenuItemStateByPosition(sub, path[level]) & Platform::MenuGrayed) != 0;
          }
          step = 4;
        }
        ++level;
        return false;
      }
      if (step == 4) {
        // The row under the pointer takes the click once it shows as hovered.
        Platform::SyntheticInput::button(1, true);
        Platform::SyntheticInput::button(1, false);
        step = 3;
        return false;
      }
      return !Window::popupMenuOpen;
    });
    return closed && found;
  }

  // Clicks the bar's title at that position, then the entry of that text in its drop-down.
  bool chooseFromMenuBar(int32_t title, const std::wstring& text) {
    const Platform::MenuHandle bar = windows->menuBar();
    const Platform::MenuHandle menu = Platform::getSubMenu(bar, title);
    const std::vector<int32_t> path = pathTo(menu, text);
    if (path.size() != 1) return false;
    int step = 0;
    return runUntil([&] {
      Platform::Rect r{};
      if (step == 0) {
        if (!Platform::getMenuItemRectByPosition(bar, title, r)) return false;
        click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        step = 1;
        return false;
      }
      if (step == 1) {
        if (!Platform::getMenuItemRectByPosition(menu, path[0], r)) return false;
        Platform::SyntheticInput::movePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        step = 2;
        return false;
      }
      Platform::SyntheticInput::button(1, true);
      Platform::SyntheticInput::button(1, false);
      return true;
    });
  }

  Window::WindowService* windows = nullptr;
  Edit::EditService* edit = nullptr;
};

// Starts the program with the real services and windows (the scene and object lists and the media
// explorers left out), runs the body as its message loop once start-up is through, and shuts it
// down. The program's exit code.
// Waits until place() has given the same point for 60 passes of the script's loop: right after the
// start the window's height can still arrive, and a place read before it is not where a click lands.
template <typename Script>
bool placeHolds(Script& script, const std::function<Platform::Point()>& place) {
  Platform::Point last{-1, -1};
  int steady = 0;
  return script.runUntil([&] {
    const Platform::Point now = place();
    steady = now.x == last.x && now.y == last.y ? steady + 1 : 0;
    last = now;
    return steady >= 60;
  });
}

inline int runProgram(const std::function<void(ProgramScript&)>& body) {
  if (!Platform::MainLoop::initializeToolkit(nullptr, nullptr) || !Platform::SyntheticInput::available()) {
    ADD_FAILURE() << "no display with XTest";
    return -1;
  }
  App::Application app;
  for (App::StartupStep& s : app.startupSteps) {
    if (s.step == 42 || s.step == 43 || s.step == 45) s.run = {};
  }
  std::vector<std::string> log;
  fillEmptySteps(app, log);
  app.messageLoop = [&body] {
    ProgramScript script;
    script.start();
    if (!testing::Test::HasFatalFailure()) body(script);
    Platform::MainLoop::quit();
    Window::WindowService::get().processMessage();
  };
  return app.wWinMain();
}

}  // namespace AppTest
