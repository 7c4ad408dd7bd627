/*
 * Checks what the Dialog functions ask of the platform's message box and what they write to the
 * log. A MessageBoxRecorder stands in for the real box, collecting the requests and returning a
 * preset answer, and a LogCapture collects the log lines. The box owner, the translator and the
 * unattended switch outlast a single call, so a test that sets one puts it back before its
 * assertions. Posted messages take a longer way: they wait until the receiver is drained, and only
 * then become boxes.
 */
#include "foundation/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/EventService.h"
#include "foundation/Exception.h"
#include "foundation/Version.h"
#include "platform/window/MessageBox.h"
#include "tests/support/HandOffReceiver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

using Platform::MessageBox::IconError;
using Platform::MessageBox::TaskModal;

TEST(MessageBoxTest, ErrorsAreLoggedAndShownTaskModalWithoutAMainWindow) {
  TestSupport::LogCapture log;
  TestSupport::MessageBoxRecorder boxes;
  Dialog::showError("file %s not found (%d)", "a.png", 2);
  Dialog::showError(L"wide %ls", L"テキスト");
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, "file a.png not found (2)");
  EXPECT_EQ(boxes.requests[1].text, "wide テキスト");
  for (const auto& r : boxes.requests) {
    EXPECT_EQ(r.caption, "Kinelo Cutlay2");
    // The TaskModal flag takes the place of an owner window; the next test has an owner and
    // expects the flag to be gone.
    EXPECT_EQ(r.flags, IconError | TaskModal);
    EXPECT_EQ(r.owner, nullptr);
  }
  EXPECT_EQ(
      log.texts("ERROR", "Dialog::showError"),
      (std::vector<std::string>{"show error dialog.\nfile a.png not found (2)", "show error dialog.\nwide テキスト"}));
}

TEST(MessageBoxTest, WithAMainWindowTheBoxIsOwnedByIt) {
  TestSupport::MessageBoxRecorder boxes;
  int window = 0;
  // The address is only compared, so any object will do as a window. The owner is reset before the
  // first ASSERT, which returns on failure and would leave a pointer to a dead local variable
  // behind.
  Dialog::setMessageBoxOwner(&window);
  Dialog::showErrorBox("text", "caption");
  Dialog::setMessageBoxOwner(nullptr);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].owner, &window);
  EXPECT_EQ(boxes.requests[0].flags, IconError);
}

// The limit applies to the formatted text, in the narrow and the wide overload alike; the rest is
// dropped without an error.
TEST(MessageBoxTest, LongTextsAreCutAt1023Characters) {
  TestSupport::MessageBoxRecorder boxes;
  const std::string longText(1500, 'n');
  const std::wstring longWide(1500, L'w');
  Dialog::showError("%s", longText.c_str());
  Dialog::showError(L"%ls", longWide.c_str());
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, std::string(1023, 'n'));
  EXPECT_EQ(boxes.requests[1].text, std::string(1023, 'w'));
}

TEST(MessageBoxTest, WideErrorsAreTranslatedAndLoggedUntranslated) {
  TestSupport::LogCapture log;
  TestSupport::MessageBoxRecorder boxes;
  // The translator receives the finished text, after formatting, and hands back anything it does
  // not know unchanged. The log keeps the untranslated text, so its entries do not vary with the
  // language.
  Dialog::setMessageTranslator([](const std::wstring& t) { return t == L"保存に失敗しました" ? L"Saving failed" : t; });
  Dialog::showError(L"%ls", L"保存に失敗しました");
  Dialog::showError(L"no entry");
  Dialog::setMessageTranslator(nullptr);
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, "Saving failed");
  EXPECT_EQ(boxes.requests[1].text, "no entry");
  EXPECT_EQ(log.texts("ERROR", "Dialog::showError")[0], "show error dialog.\n保存に失敗しました");
}

// The result follows the button pressed and not the default one. The flag 0x100 is expected only
// in the rows where okIsDefault is false.
TEST(MessageBoxTest, ConfirmationsAskOkOrCancel) {
  const struct {
    bool okIsDefault;
    int answer;
    bool result;
    uint32_t flags;
  } cases[] = {
      {true, Platform::MessageBox::ResultOk, true, 0x1 | 0x30 | 0x2000},
      {true, Platform::MessageBox::ResultCancel, false, 0x1 | 0x30 | 0x2000},
      {false, Platform::MessageBox::ResultCancel, false, 0x1 | 0x30 | 0x100 | 0x2000},
      {false, Platform::MessageBox::ResultOk, true, 0x1 | 0x30 | 0x100 | 0x2000},
  };
  for (const auto& c : cases) {
    // A new recorder for each case brings its own answer and an empty request list, so the count
    // of 1 holds every time round.
    TestSupport::MessageBoxRecorder boxes(c.answer);
    EXPECT_EQ(Dialog::showConfirm(L"削除しますか？", c.okIsDefault), c.result);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].flags, c.flags);
    EXPECT_EQ(boxes.requests[0].text, "削除しますか？");
    EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2");
  }
}

TEST(MessageBoxTest, YesNoCancelQuestionsDefaultToCancel) {
  for (const int answer :
       {Platform::MessageBox::ResultYes, Platform::MessageBox::ResultNo, Platform::MessageBox::ResultCancel}) {
    TestSupport::MessageBoxRecorder boxes(answer);
    // The answer is passed on as it is and not reduced to a bool, so a caller can tell No from
    // Cancel.
    EXPECT_EQ(Dialog::showYesNoCancel(L"保存しますか？"), answer);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].flags, 0x3u | 0x30 | 0x200 | 0x2000);
    EXPECT_EQ(boxes.requests[0].text, "保存しますか？");
  }
}

// The default form shows just the exception's message. MessageLoopEnd appends a blank line and the
// closing sentence, and the log records the text with that ending.
TEST(MessageBoxTest, ExceptionsInBothForms) {
  TestSupport::LogCapture log;
  TestSupport::MessageBoxRecorder boxes;
  const System::Error error("something failed");
  Dialog::showException(error);
  Dialog::showException(error, Dialog::ExceptionForm::MessageLoopEnd);
  ASSERT_EQ(boxes.requests.size(), 2u);
  // The version is joined to its neighbours by the compiler, so KINELO_VERSION_TEXT has to be a
  // string literal.
  const std::string caption = "Kinelo Cutlay2 [" KINELO_VERSION_TEXT "] : Application Exception";
  const std::string ending = "something failed\n\nプロジェクトをバックアップしてアプリケーションを終了します";
  EXPECT_EQ(boxes.requests[0].caption, caption);
  EXPECT_EQ(boxes.requests[0].text, "something failed");
  EXPECT_EQ(boxes.requests[1].caption, caption);
  EXPECT_EQ(boxes.requests[1].text, ending);
  EXPECT_EQ(boxes.requests[1].flags, IconError | TaskModal);
  EXPECT_EQ(
      log.texts("ERROR", "Dialog::showException"),
      (std::vector<std::string>{"show exception dialog.\nsomething failed", "show exception dialog.\n" + ending}));
}

TEST(MessageBoxTest, ANoticePostedFromAWorkerIsShownAsTyped) {
  System::Singleton<Event::EventService> events;
  TestSupport::HandOffReceiver receiver;
  TestSupport::MessageBoxRecorder boxes;
  std::thread worker([] {
    // The argument itself contains percent signs. The text is formatted once, when posted; a
    // second pass at display time would take "%d" for a placeholder.
    EXPECT_TRUE(Dialog::postNotice(L"%ls could not be read", L"50% off %d.png"));
    Dialog::postException(System::Error("posted failure"));
  });
  worker.join();
  // After the join both messages have been posted, yet no box may exist until this thread drains
  // the receiver. They then appear in the order of posting.
  EXPECT_TRUE(boxes.requests.empty());
  receiver.drain();
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, "50% off %d.png could not be read");
  EXPECT_EQ(boxes.requests[0].caption, "Kinelo Cutlay2");
  EXPECT_EQ(boxes.requests[1].text, "posted failure");
}

// With nothing to receive the message, postNotice reports the failure through its result.
// postException has no result to report it with and must merely not throw.
TEST(MessageBoxTest, PostingWithoutAMainWindowFails) {
  EXPECT_FALSE(Dialog::postNotice(L"nobody %d", 1));
  EXPECT_NO_THROW(Dialog::postException(System::Error("lost")));
}

TEST(MessageBoxTest, UnattendedBoxesAreOnlyLogged) {
  TestSupport::LogCapture log;
  // The recorder would answer OK, so the refusals below can only come from the unattended mode: a
  // confirmation counts as declined and a question as cancelled.
  TestSupport::MessageBoxRecorder boxes(Platform::MessageBox::ResultOk);
  Dialog::setUnattended(true);
  Dialog::showError("quiet");
  const bool confirmed = Dialog::showConfirm(L"continue?");
  const int saved = Dialog::showYesNoCancel(L"save?");
  Dialog::setUnattended(false);
  EXPECT_TRUE(boxes.requests.empty());
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(saved, Platform::MessageBox::ResultCancel);
  EXPECT_EQ(log.texts("ERROR", "Dialog::showError"), std::vector<std::string>{"show error dialog.\nquiet"});
}

}  // namespace
