#pragma once

// Files dragged by XTest from a drag source window of this process (XDND) onto a point of the
// running program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "ui/window/DropTarget.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace AppTest {

// Drags the files to the screen point and lets go once the window there has handled the drag at
// that point, a tooltip shows and the target has accepted them (or after a while each); done tells
// when the drop has had its effect. run is the script's loop until its condition holds. Returns
// the tooltip seen over the target.
inline std::wstring dragFilesTo(const std::function<bool(const std::function<bool()>&)>& run,
                                const std::vector<std::wstring>& files, Platform::Point into,
                                const std::function<bool()>& done) {
  namespace Input = Platform::SyntheticInput;
  std::vector<std::string> uris;
  for (const std::wstring& file : files) uris.push_back("file://" + std::filesystem::path(file).string());
  // A title of its own: the window of the drag before may still be on its way out.
  static int drags = 0;
  const std::string title = "drag source " + std::to_string(++drags);
  const uintptr_t source = Input::openDragSource(title, uris, {1500, 700, 1560, 760});
  EXPECT_NE(source, 0u);
  if (source == 0) return {};
  run([&] { return Input::findWindow(title, 0, nullptr) != 0; });
  Input::movePointer(1530, 730);
  Input::button(1, true);
  for (int step = 1; step <= 20; ++step) {
    Input::movePointer(1530 + (into.x - 1530) * step / 20, 730 + (into.y - 730) * step / 20);
    run([] { return true; });
  }
  // The drag source sends one position at a time and the program may still be handling one over
  // a window on the way: until the move to the point itself has been handled there, the tooltip
  // and the place of a drop are those of an earlier position.
  const auto reached = [&] {
    const Window::WindowMouse* over = Window::WindowMouseService::get().dragOverTarget;
    const Window::DropTarget* target = over ? Window::DropTarget::find(over->window) : nullptr;
    return target && !target->request().files.empty() && target->request().point == into;
  };
  EXPECT_TRUE(run(reached)) << "the drag did not reach " << into.x << "," << into.y;
  std::wstring tip;
  run([&] {
    if (Window::ToolTips::isShown()) tip = Window::ToolTips::text();
    return !tip.empty();
  });
  run([&] { return Input::dragSourceAccepted(source); });
  Input::button(1, false);
  EXPECT_TRUE(run(done)) << "the drop had no effect";
  // The drop's effect comes before the source hears that the drop is finished; until then its drag
  // holds the pointer, and the press of a next drag would go to it. The source stops answering
  // "accepted" once its drag has ended.
  EXPECT_TRUE(run([&] { return !Input::dragSourceAccepted(source); })) << "the drag did not end";
  Input::closeDragSource(source);
  return tip;
}

}  // namespace AppTest
