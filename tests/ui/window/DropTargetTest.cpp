// The drop target's side of a drag, without a window to send to.
#include "ui/window/DropTarget.h"

#include <gtest/gtest.h>

namespace {

// A made-up handle that is not null; the test creates no window behind it.
const auto kNoWindow = reinterpret_cast<Platform::WindowHandle>(uintptr_t{0x3000});

TEST(DropTargetTest, DataWithoutFilesIsRefusedAndLeavesTheListAsItWas) {
  Window::DropTarget target(kNoWindow);
  const std::vector<std::wstring> files = {L"/a.mp4", L"/b.wav"};
  EXPECT_FALSE(target.dragEnter(&files, {10, 20})) << "nobody accepted";
  EXPECT_EQ(target.request().files, files);
  EXPECT_EQ(target.request().point, (Platform::Point{10, 20}));
  // A null list stands for data without files. The call must change neither field, so the point
  // stays {10, 20} from the call before and does not become {30, 40}.
  EXPECT_FALSE(target.dragEnter(nullptr, {30, 40}));
  EXPECT_EQ(target.request().files, files) << "unchanged";
  EXPECT_EQ(target.request().point, (Platform::Point{10, 20}));
  target.drop({50, 60});
  EXPECT_TRUE(target.request().files.empty()) << "emptied after the drop";
  // Filled again because the drop has just emptied the list; otherwise dragLeave() would have
  // nothing to clear.
  target.dragEnter(&files, {1, 2});
  target.dragLeave();
  EXPECT_TRUE(target.request().files.empty());
}

}  // namespace
