/*
 * Opens real message boxes through Dialog and checks their flags, texts, focus and results. A
 * Dialog call returns only once its box is answered, so each test first arms a timer with
 * whenOpen; the timer records the open box in seen and then answers it. The box owner is state
 * shared between tests, so a test that sets it also clears it.
 */
#include "foundation/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/Exception.h"
#include "foundation/Timer.h"
#include "platform/window/MainLoop.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace {

using Platform::MessageBox::OpenBox;

// A shown window of the layer for the length of a test.
class ShownWindow {
 public:
  explicit ShownWindow(const wchar_t* title) {
    Platform::registerWindowClass("MessageBoxUiTest", &Platform::defWindowProc, nullptr, 0);
    handle_ = Platform::createWindow("MessageBoxUiTest", title, Platform::StyleOverlapped, Platform::kDefaultPosition,
                                     Platform::kDefaultPosition, 320, 200, nullptr);
    Platform::showWindow(handle_, Platform::ShowCommand::Show);
  }
  ~ShownWindow() { Platform::destroyWindow(handle_); }
  // Gives the toolkit's window rather than the layer's handle, since that is what
  // setMessageBoxOwner is passed here.
  void* handle() const { return Platform::toolkitWindow(handle_); }

 private:
  Platform::WindowHandle handle_;
};

// Looks at the box once it is open, then answers it the way the test says.
class MessageBoxUiTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Platform::MainLoop::initializeToolkit(nullptr, nullptr)); }

  // Must be called before the Dialog call that opens the box, and again for each further box,
  // because the timer stops itself after one answer.
  void whenOpen(std::function<void()> answer) {
    timer.set(10, [this, answer] {
      // No box is open yet: leave the timer running and look again at the next tick.
      if (Platform::MessageBox::openBoxes().empty()) return;
      // Copied before answering, because the list no longer holds the box once it has closed.
      seen = Platform::MessageBox::openBoxes();
      timer.clear();
      answer();
    });
  }

  System::Timer timer;
  std::vector<OpenBox> seen;
};

TEST_F(MessageBoxUiTest, BeforeTheMainWindowTheBoxIsTaskModal) {
  ShownWindow other(L"other");
  whenOpen([] { Platform::MessageBox::closeAll(); });
  Dialog::showException(System::Error("startup failed"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "startup failed");
  EXPECT_EQ(seen[0].caption, Dialog::exceptionCaption());
  // Without an owner the box carries TaskModal; the owned box in the next test has IconError
  // alone.
  EXPECT_EQ(seen[0].flags, Platform::MessageBox::IconError | Platform::MessageBox::TaskModal);
  EXPECT_FALSE(seen[0].ownerEnabled);  // the other windows are disabled meanwhile
  EXPECT_TRUE(Platform::MessageBox::openBoxes().empty());
}

TEST_F(MessageBoxUiTest, TheMainWindowIsDisabledWhileItsBoxIsOpen) {
  ShownWindow main(L"Kinelo Cutlay2");
  Dialog::setMessageBoxOwner(main.handle());
  whenOpen([] { Platform::MessageBox::activateFocus(); });
  Dialog::showError("owned");
  // Cleared before the ASSERT below, which would leave the test at once on failure and let the
  // owner outlive its window.
  Dialog::setMessageBoxOwner(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].flags, Platform::MessageBox::IconError);
  EXPECT_FALSE(seen[0].ownerEnabled);
  EXPECT_EQ(seen[0].focusedResult, Platform::MessageBox::ResultOk);
  // Enabled again afterwards: a second box disables it again.
  Dialog::setMessageBoxOwner(main.handle());
  whenOpen([] { Platform::MessageBox::closeAll(); });
  Dialog::showError("again");
  Dialog::setMessageBoxOwner(nullptr);
  EXPECT_FALSE(seen[0].ownerEnabled);
}

// Activating the focused button stands for pressing Enter. With okIsDefault false the focus starts
// on Cancel and the result is false; with true it starts on OK and the result is true.
TEST_F(MessageBoxUiTest, EnterAnswersTheDefaultButton) {
  const struct {
    bool okIsDefault;
    int focused;
    bool result;
  } cases[] = {{false, Platform::MessageBox::ResultCancel, false}, {true, Platform::MessageBox::ResultOk, true}};
  for (const auto& c : cases) {
    whenOpen([] { Platform::MessageBox::activateFocus(); });
    EXPECT_EQ(Dialog::showConfirm(L"上書きしますか？", c.okIsDefault), c.result);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].focusedResult, c.focused);
    EXPECT_EQ(seen[0].text, "上書きしますか？");
  }
}

// Closing without choosing a button counts as Cancel: showConfirm reports it as false,
// showYesNoCancel as ResultCancel.
TEST_F(MessageBoxUiTest, ClosingAQuestionAnswersCancel) {
  whenOpen([] { Platform::MessageBox::closeAll(); });
  EXPECT_FALSE(Dialog::showConfirm(L"続けますか？"));
  whenOpen([] { Platform::MessageBox::closeAll(); });
  EXPECT_EQ(Dialog::showYesNoCancel(L"保存しますか？"), Platform::MessageBox::ResultCancel);
}

TEST_F(MessageBoxUiTest, AYesNoCancelQuestionStartsOnCancel) {
  whenOpen([] { Platform::MessageBox::activateFocus(); });
  EXPECT_EQ(Dialog::showYesNoCancel(L"保存しますか？"), Platform::MessageBox::ResultCancel);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].focusedResult, Platform::MessageBox::ResultCancel);
  // Only the low four bits, which hold the set of buttons, are compared; other flags such as an
  // icon do not matter here.
  EXPECT_EQ(seen[0].flags & 0xF, Platform::MessageBox::YesNoCancel);
}

}  // namespace
