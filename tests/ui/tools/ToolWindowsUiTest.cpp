// The footer texts, the log window and the system window in a real main window under Xvfb.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/Direct3DService.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "platform/window/SyntheticInput.h"
#include "project/EditService.h"
#include "project/LayerEntry.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/window/PopupTestSupport.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/tools/HistogramComponent.h"
#include "ui/tools/LayerSettingComponent.h"
#include "ui/tools/LogComponent.h"
#include "ui/tools/StatusComponent.h"
#include "ui/tools/SystemInfoComponent.h"
#include "ui/tools/ViewTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

// These must equal the "LogInfo" and "LogWarn" texts that SetUp writes to the style, red in the
// high byte, because rowsShow looks for them in the captured screen.
constexpr uint32_t kLogInfo = 0x30c0ff, kLogWarn = 0xffc020;

// Builds the services in dependency order on top of the popup fixture's window and settings. It
// creates no tool window itself: a test or derived fixture does that after SetUp, once the
// sections, colours and scene are in place.
class ToolWindowsTest : public PopupTest::PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    System::IniFile& user = (*settings)->userSettings();
    // Each section spans the whole client area and starts hidden, so a test can check the hidden
    // state first and then call show().
    for (const char* section : {"Window.log", "Window.system.info", "Window.layer.setting", "Window.graph.histogram"}) {
      for (const auto& [key, value] :
           {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}, {"area", "4"}, {"hide", "1"}}) {
        user.getOrAddValue(section, key).text = value;
      }
    }
    // Written here because LogWindowTest hands these user settings to its logger's constructor
    // right after this SetUp.
    user.getOrAddValue("Logger", "FileLogLevel").text = "0";
    System::IniFile& style = (*settings)->styleConf;
    // The same values as kLogInfo and kLogWarn, as hex text. Change them together or the pixel
    // searches find nothing.
    style.getOrAddValue("Color", "LogInfo").text = "30c0ff";
    style.getOrAddValue("Color", "LogWarn").text = "ffc020";
    // Large letters, so that their strokes hold pixels of the pure colour.
    style.getOrAddValue("Font", "Log").text = "28";
    // The lookup receives the address of a fixture member, so TearDown has to install null before
    // the fixture is destroyed.
    Edit::EffectLookup::install(&registry);
    images.emplace();
    Media::ImageService::setResourceFinder(Media::ImageResource::finder());
    undo.emplace();
    edit.emplace();
    // A shared reference to the edit service's scene. Tests change its fields directly and then
    // fire the matching listeners, since a plain assignment notifies nobody.
    scene = (*edit)->currentScene;
  }
  // Undoes SetUp in reverse. The scene reference goes first, so that it does not keep the scene
  // alive past the edit service, and the base comes last because it owns the window and settings.
  void TearDown() override {
    scene.reset();
    edit.reset();
    undo.reset();
    Media::ImageService::setResourceFinder(nullptr);
    images.reset();
    Edit::EffectLookup::install(nullptr);
    PopupFixture::TearDown();
  }

  // switchClientVisible is a toggle that tests also use to hide a window, so show() is for a
  // hidden client: on a visible one it would hide it and the assertion would fail. The width check
  // guarantees room for the pixel searches.
  void show(Window::WindowClient& client) {
    (*service)->switchClientVisible(&client);
    (*service)->updateLayout();
    ASSERT_FALSE(client.hidden());
    ASSERT_GT(client.rect().width, 300);
  }
  // Whether the screen shows the colour (within 6 per channel) anywhere in a client's rows [top, bottom).
  bool rowsShow(const Window::WindowClient& client, int32_t top, int32_t bottom, uint32_t rgb) {
    const Window::MouseRect& r = client.rect();
    // Only the left half of the rows is captured (width / 2), so the colour has to appear there to
    // be found. The rows count from the client's top edge, not from the screen's.
    const Platform::Point corner = Platform::clientToScreen(window, {r.left, r.top + top});
    std::vector<uint8_t> pixels;
    // A failed capture is reported like a missing colour, which lets a runUntil condition simply
    // ask again.
    if (!Platform::SyntheticInput::captureScreen({corner.x, corner.y, corner.x + r.width / 2, corner.y + bottom - top},
                                                 pixels)) {
      return false;
    }
    const int want[3] = {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff),
                         static_cast<int>(rgb & 0xff)};
    // The capture holds three bytes per pixel, red first. The tolerance of 6 applies to each
    // channel separately: for 0x30c0ff a red from 0x2a to 0x36 passes.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
      if (std::abs(pixels[i] - want[0]) <= 6 && std::abs(pixels[i + 1] - want[1]) <= 6 &&
          std::abs(pixels[i + 2] - want[2]) <= 6) {
        return true;
      }
    }
    return false;
  }

  ProjectTest::FakeRegistry registry;
  std::optional<System::Singleton<Media::ImageService>> images;
  std::optional<System::Singleton<Undo::UndoService>> undo;
  std::optional<System::Singleton<Edit::EditService>> edit;
  std::shared_ptr<Edit::Scene> scene;
};

// ---- footer and title ----

TEST_F(ToolWindowsTest, FooterTemplatesExpandTheSceneVariables) {
  struct Case {
    const char* pattern;
    const wchar_t* expected;
    const char* unknown;  // the name a warning must name, or null
  };
  // Frames are stored from 0 and shown from 1, so cursor 0 and last frame 299 read "1/300", and
  // 300 frames at 30 per second give ten seconds. Variable names are case-sensitive, and an
  // unknown one expands to nothing while the text around it stays.
  const Case cases[] = {
      {"{SceneName} {CurrentFrame}/{TotalFrame}", L"Root 1/300", nullptr},
      {"no braces here", L"no braces here", nullptr},
      {"", L"", nullptr},
      {"[{Nothing}]", L"[]", "Nothing"},
      {"{scenename}", L"", "scenename"},
      {"{CurrentTime} / {TotalTime}", L"00:00:00.00 / 00:00:10.00", nullptr},
      {"{SamplingRate} {FrameRate} {Resolution}", L"44.1khz 30fps 1280x720", nullptr},
      {"{ProjectName}", L"a", nullptr},
  };
  scene->name = L"Root";
  scene->lastFrame = 299;
  scene->cursorFrame = 0;
  scene->audioRate = 44100;
  scene->videoRate = 30;
  scene->videoScale = 1;
  scene->width = 1280;
  scene->height = 720;
  (*edit)->project.path = L"/tmp/kinelo-footer/a.knp2";
  // A fresh status component is built and destroyed in each pass, after the templates are set, so
  // no case sees the text of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    (*settings)->styleConf.getOrAddValue("Format", "FooterLeft").text = c.pattern;
    (*settings)->styleConf.getOrAddValue("Format", "FooterRight").text = "R";
    // A marker text: if it is still there after the component is constructed, construction alone
    // has not written the footer.
    const std::wstring before = L"before";
    (*service)->footer().setStatusText(&before, &before);
    System::Singleton<Component::StatusComponent> status;
    EXPECT_EQ((*service)->footer().leftText(), L"before") << "nothing before the first scene change";
    TestSupport::LogCapture log;
    (*events)->sceneListeners.fire(scene->id);
    EXPECT_EQ((*service)->footer().leftText(), c.expected);
    EXPECT_EQ((*service)->footer().rightText(), L"R");
    const auto warnings = log.texts("WARN", "Component::StatusComponent::expandStatusVariable");
    // The right template "R" holds no variable, so a single unknown name on the left must give
    // exactly one warning, even though both sides are expanded.
    if (c.unknown) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], std::string("invalid footer text variable. {") + c.unknown + "}");
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

// Each step changes the model first and then fires one kind of notice, which shows that the footer
// rereads the scene on each of them. The right template is erased to cover a style that lacks the
// key.
TEST_F(ToolWindowsTest, FooterFollowsTheCursorAndTheLengthAndTheTitleTheModifiedFlag) {
  (*settings)->styleConf.getOrAddValue("Format", "FooterLeft").text = "{SceneName} {CurrentFrame}/{TotalFrame}";
  (*settings)->styleConf.getOrAddSection("Format").erase("FooterRight");
  scene->name = L"Root";
  scene->lastFrame = 299;
  System::Singleton<Component::StatusComponent> status;
  (*events)->sceneListeners.fire(scene->id);
  ASSERT_EQ((*service)->footer().leftText(), L"Root 1/300");
  scene->cursorFrame = 9;
  (*events)->cursorFrameListeners.fire(9);
  EXPECT_EQ((*service)->footer().leftText(), L"Root 10/300");
  // The length has no notice of its own here: the object notice, fired with null, has to be enough
  // to turn 300 into 600.
  scene->lastFrame = 599;
  (*events)->objectListeners.fire(nullptr);
  EXPECT_EQ((*service)->footer().leftText(), L"Root 10/600");
  EXPECT_EQ((*service)->footer().rightText(), L"");
  EXPECT_TRUE((*settings)->styleConf.getSection("Format").findValue("FooterRight").text.empty())
      << "an absent template is added empty";

  // Taken before a project path is set, to compare with the title after the path is cleared again.
  const std::wstring untitled = (*service)->titleText();
  (*edit)->project.path = L"/tmp/kinelo-title/a.knp2";
  (*events)->modifiedListeners.fire(true);
  EXPECT_EQ((*service)->titleText(), L"a.knp2*");
  EXPECT_EQ(Platform::getWindowText(window), L"a.knp2*");
  (*events)->modifiedListeners.fire(false);
  EXPECT_EQ((*service)->titleText(), L"a.knp2");
  (*edit)->project.path.clear();
  (*events)->modifiedListeners.fire(true);
  EXPECT_EQ((*service)->titleText(), untitled) << "no project file: the program's own title, no star";
}

// ---- the log window ----

TEST(LogComponentTest, LambdaNamesInPlacesAreShortened) {
  // Both parts are needed for a match: "<lambda_...>" followed by "::operator ()" becomes
  // "<lambda>", at each nesting level. A bare "<lambda>" without the call operator stays as it is,
  // and the non-ASCII case shows that the text is also widened.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"[INFO] [Edit::EditService::load::<lambda_1>::operator ()] done",
       L"[INFO] [Edit::EditService::load::<lambda>] done"},
      {"A::b::<lambda_7f3a>::operator ()::<lambda_2>::operator () x", L"A::b::<lambda>::<lambda> x"},
      {"no lambda here", L"no lambda here"},
      {"<lambda> without call operator", L"<lambda> without call operator"},
      {"", L""},
      {"日本語 <lambda_1>::operator ()", L"日本語 <lambda>"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Component::LogComponent::shortenLambdaName(in), out) << in;
  }
}

TEST(TextTest, AnsiToWideOfAnEmptyTextIsEmpty) {
  // The output starts filled so that a conversion that returned early without clearing it would be
  // noticed. The null case below likewise follows a non-empty result.
  std::wstring out = L"old";
  System::ansiToWide("", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(out.size(), 0u);
  System::ansiToWide("ログ", out);
  EXPECT_EQ(out, L"ログ");
  System::ansiToWide(nullptr, out);
  EXPECT_TRUE(out.empty());
}

// Adds a logger of its own to each test, so the log starts empty. It is created after the settings
// it is given and destroyed before the base releases them.
class LogWindowTest : public ToolWindowsTest {
 protected:
  void SetUp() override {
    ToolWindowsTest::SetUp();
    logger.emplace((*settings)->userSettings(), (*settings)->styleConf);
  }
  void TearDown() override {
    logger.reset();
    ToolWindowsTest::TearDown();
  }
  std::optional<System::Singleton<System::Log::Logger>> logger;
};

// copyText is static and reads the log itself, so no window is created here. The newer "two" must
// stand before "one", each line ends in CR LF, and the lambda place is shortened on the way out.
TEST_F(LogWindowTest, CopyTextRunsFromTheNewestLineAndAnEmptyLogCopiesNothing) {
  EXPECT_EQ(Component::LogComponent::copyText(), L"");
  System::Log::info("first", "one");
  System::Log::warn("A::<lambda_1>::operator ()", "two");
  const std::wstring text = Component::LogComponent::copyText();
  const size_t second = text.find(L"[A::<lambda>] two\r\n");
  const size_t first = text.find(L"[first] one\r\n");
  ASSERT_NE(second, std::wstring::npos) << System::toNarrow(text);
  ASSERT_NE(first, std::wstring::npos);
  EXPECT_LT(second, first);
  EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
}

TEST_F(LogWindowTest, ALineFromAnotherThreadShowsAtTheBottomInItsColour) {
  System::Singleton<Component::LogComponent> logWindow;
  Component::LogComponent& view = *logWindow;
  EXPECT_FALSE(view.view.live()) << "a hidden window runs no timer";
  show(view);
  ASSERT_TRUE(view.view.live());
  const int32_t height = view.rect().height;
  // 20 / 2 + 1 = 11 pixels at the bottom are left out of the search. The newest line occupies the
  // lineHeight rows just above them, from lineTop.
  const int32_t bottomBar = 20 / 2 + 1;
  const int32_t lineTop = height - bottomBar - view.lineHeight;
  // The colour must be absent first, otherwise finding it later would not prove that the new line
  // was drawn.
  ASSERT_TRUE(runUntil([&] { return !rowsShow(view, lineTop, height - bottomBar, kLogInfo); }));

  // Counted while the window is shown and its timer is live. Hiding the window at the end must
  // lower this by exactly one.
  const size_t waitsBefore = (*service)->waitHandleCount();
  std::thread writer([] { System::Log::info("LogWindowTest", "a line from another thread"); });
  // After the join the line is already in the log, so the time measured from here is only what the
  // window needs to notice and draw it.
  writer.join();
  const Clock::time_point logged = Clock::now();
  ASSERT_TRUE(runUntil([&] { return rowsShow(view, lineTop, height - bottomBar, kLogInfo); }));
  EXPECT_LT(Clock::now() - logged, std::chrono::seconds(1));
  EXPECT_EQ(view.lineCount, 1);
  // Fewer lines than fit: they stack from the bottom and the bar covers 0 ... 0.
  EXPECT_LT(view.first, 0);
  EXPECT_EQ(view.verticalBar.minimum, 0);
  EXPECT_EQ(view.verticalBar.maximum, 0);

  // Scrolled up, a new line brings the view back to the newest one.
  for (int i = 0; i < 40; ++i) System::Log::warn("LogWindowTest", "line %d", i);
  ASSERT_TRUE(runUntil([&] { return view.lineCount == 41; }));
  // Calls the bar's handler directly instead of dragging it. Position 0 puts the oldest line at
  // the top.
  view.verticalBar.onScroll(view.verticalBar, 0);
  EXPECT_EQ(view.first, 0);
  System::Log::warn("LogWindowTest", "newest");
  ASSERT_TRUE(runUntil([&] { return view.first > 0 && view.lineCount == 42; }));
  // The view ends at the newest line: with 30 visible lines, for instance, 42 lines would give
  // first = 12. The wait above needs first > 0, so the window has to show fewer than 42 lines.
  EXPECT_EQ(view.first, 42 - view.visibleLines);
  EXPECT_TRUE(rowsShow(view, lineTop, height - bottomBar, kLogWarn));

  view.clearLog();
  EXPECT_EQ(Component::LogComponent::copyText(), L"");
  // Checked without another wait, so clearLog has to have repainted the window by the time it
  // returns.
  EXPECT_FALSE(rowsShow(view, 0, height - bottomBar, kLogWarn));

  (*service)->switchClientVisible(&view);
  EXPECT_FALSE(view.view.live()) << "hiding the window stops the timer";
  EXPECT_EQ((*service)->waitHandleCount(), waitsBefore - 1);
}

// ---- the system window ----

TEST(SystemInfoTest, FiguresFormatWithWholeGigabytesAndNoWrapPastTheBudget) {
  struct Case {
    int32_t memoryMegabytes, gpuMegabytes;
    uint64_t usage, budget;
    const wchar_t* expected;
  };
  constexpr uint64_t MB = 1024 * 1024;
  // Totals are rounded to the nearest gigabyte: 1536 / 1024 = 1.5 gives 2 and 1535 gives 1. The
  // middle GPU figure is budget minus usage, 612 - 100 = 512. The second case uses 700 of 612,
  // where an unsigned difference would wrap to a huge number, so 0.0 is expected.
  const Case cases[] = {
      {1536, 1535, 100 * MB, 612 * MB,
       L"CPU: cpu\nMEM: 64.0MB / 512.5MB / 2GB\n\nGPU: gpu\nMEM: 100.0MB / 512.0MB / 1GB"},
      {1535, 1536, 700 * MB, 612 * MB,
       L"CPU: cpu\nMEM: 64.0MB / 512.5MB / 1GB\n\nGPU: gpu\nMEM: 700.0MB / 0.0MB / 2GB"},
      {0, 0, 0, 0, L"CPU: cpu\nMEM: 64.0MB / 512.5MB / 0GB\n\nGPU: gpu\nMEM: 0.0MB / 0.0MB / 0GB"},
  };
  for (const Case& c : cases) {
    Component::SystemFigures f;
    f.cpuName = L"cpu";
    f.workingSetBytes = 64 * MB;
    f.availableBytes = 512 * MB + MB / 2;
    f.memoryMegabytes = c.memoryMegabytes;
    f.gpuName = L"gpu";
    f.gpuUsageBytes = c.usage;
    f.gpuBudgetBytes = c.budget;
    f.gpuMemoryMegabytes = c.gpuMegabytes;
    EXPECT_EQ(Component::formatSystemFigures(f), c.expected);
  }
}

TEST_F(ToolWindowsTest, TheSystemWindowShowsItsFiguresASecondAfterItIsShown) {
  (*settings)->cpuName = L"Test CPU";
  (*settings)->memoryMegabytes = 2048;
  // Declared before the window so that it is destroyed after it. The test also takes the expected
  // GPU name from it.
  System::Singleton<Media::Direct3DService> d3d;
  System::Singleton<Component::SystemInfoComponent> info;
  Component::SystemInfoComponent& view = *info;
  EXPECT_FALSE(view.view.live());
  show(view);
  ASSERT_TRUE(view.view.live());
  EXPECT_TRUE(view.view.text().empty()) << "empty until the first second passed";
  // The clock is read after show() returned, when the window's second may already have begun. The
  // bound of 900 ms below leaves room for that.
  const Clock::time_point shown = Clock::now();
  ASSERT_TRUE(runUntil([&] { return !view.view.text().empty(); }));
  EXPECT_GE(Clock::now() - shown, std::chrono::milliseconds(900));
  const std::wstring text = view.view.text();
  // Only the fixed parts are compared, because the working set, the free memory and the GPU
  // figures differ between machines and runs. The 2048 megabytes set above read as 2GB.
  EXPECT_EQ(text.rfind(L"CPU: Test CPU\nMEM: ", 0), 0u) << System::toNarrow(text);
  EXPECT_NE(text.find(L" / 2GB\n\nGPU: " + d3d->gpuName + L"\nMEM: "), std::wstring::npos) << System::toNarrow(text);
  EXPECT_TRUE(rowsShow(view, 22, 60, PopupTest::kText)) << "the text is drawn in the style's text colour";
  (*service)->switchClientVisible(&view);
  EXPECT_FALSE(view.view.live());
}

// ---- the view timer ----

TEST_F(ToolWindowsTest, MissedExpiriesMakeOneCallAndNoCallFollowsAClear) {
  Component::ViewTimer timer;
  int calls = 0;
  // Starts as true so that the check fails unless the second call really ran and found nothing
  // waiting.
  bool pendingAfterSecondCall = true;
  timer.set(40, [&] {
    ++calls;
    // Sleeping inside the callback blocks the loop for about seven 40 ms periods. A timer that
    // queued its expiries would then deliver them one by one.
    if (calls == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several periods missed
    if (calls == 2) {
      // A poll with zero timeout only asks whether the handle is readable now. Readable would mean
      // that an expiry is still waiting behind the call in progress.
      pollfd p{timer.timer().handle(), POLLIN, 0};
      pendingAfterSecondCall = ::poll(&p, 1, 0) == 1;
    }
  });
  ASSERT_TRUE(runUntil([&] { return calls >= 2; }));
  EXPECT_FALSE(pendingAfterSecondCall) << "the missed periods collapsed into the one call";

  // Expired but not yet run: a clear drops it.
  const int before = calls;
  // 60 ms is longer than the period, and a plain sleep runs no event loop, so the timer has
  // expired with its call still undelivered when clear() comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  timer.clear();
  EXPECT_FALSE(timer.armed());
  const Clock::time_point start = Clock::now();
  // Used only to keep the loop running for 200 ms, five periods, in which a surviving timer would
  // have called. The result does not matter.
  runUntil([&] { return Clock::now() - start > std::chrono::milliseconds(200); });
  EXPECT_EQ(calls, before);
}

// ---- the layer settings window ----

class LayerSettingTest : public ToolWindowsTest {
 protected:
  void SetUp() override {
    ToolWindowsTest::SetUp();
    // The slider settings are shared by the whole process, so they are reset here and again in
    // TearDown. Otherwise the move mode set below would leak into other tests.
    Control::SliderSettings::shared() = Control::SliderSettings{};
    Control::SliderSettings::shared().sliderMoveMode = 2;  // the range over the control's width
    // Layers 0 to 4 must exist before the window is created, as the tests index them directly.
    scene->ensureLayer(4);
    (*undo)->setCurrentHistory(scene);
    window_.emplace();
    show(layers());
  }
  void TearDown() override {
    window_.reset();
    Control::SliderSettings::shared() = Control::SliderSettings{};
    ToolWindowsTest::TearDown();
  }
  Component::LayerSettingComponent& layers() { return **window_; }
  // Looks the layer up in the scene on each call, so after a test replaces an entry's layer this
  // returns the new one.
  const std::shared_ptr<Edit::Layer>& layer(size_t i) { return scene->layers[i]->layer; }
  Platform::Point screenOf(const Window::WindowControl& c, int32_t dx, int32_t dy) {
    return Platform::clientToScreen(window, {c.controlRect.left + dx, c.controlRect.top + dy});
  }
  void settle() {
    // The condition becomes true the eleventh time it is asked, which gives the loop several turns
    // to handle input and painting. The counter lives in the lambda, so each call starts from
    // zero.
    runUntil([n = 0]() mutable { return ++n > 10; });
  }
  std::optional<System::Singleton<Component::LayerSettingComponent>> window_;
};

// Follows one window through the ways its target can change. The cursor layer moves without effect
// while ClickLayerChangeTarget is 0, so each later step shows which event caused the retarget.
TEST_F(LayerSettingTest, TheTargetFollowsTheCursorLayerOnlyWhenAsked) {
  Component::LayerSettingComponent& w = layers();
  ASSERT_EQ(w.target(), layer(0));
  (*edit)->setCursorLayer(2);
  EXPECT_EQ(w.target(), layer(0)) << "a click on another layer leaves the window on its layer";
  (*events)->sceneListeners.fire(scene->id);
  EXPECT_EQ(w.target(), layer(2)) << "a scene change retargets";
  w.ClickLayerChangeTarget = 1;
  (*edit)->setCursorLayer(3);
  EXPECT_EQ(w.target(), layer(3));
  w.ClickLayerChangeTarget = 0;

  // A cursor beyond the layers targets the last one when the window is shown again.
  scene->cursorLayer = 99;
  (*service)->switchClientVisible(&w);
  (*service)->switchClientVisible(&w);
  // The two toggles above hide the window and show it again. On showing, cursor layer 99 is
  // limited to the last index, 4.
  EXPECT_EQ(w.target(), layer(4));

  // The target's layer replaced: the next change notice retargets to the cursor layer.
  scene->cursorLayer = 1;
  layer(4)->volume = 50;
  // The window still refers to the old layer object, which no longer belongs to the scene. The new
  // one has the same number, so the switch to layer 1 shows that the object is compared and not
  // its number.
  scene->layers[4]->layer = std::make_shared<Edit::Layer>();
  scene->layers[4]->layer->number = 4;
  (*events)->projectListeners.fire();
  EXPECT_EQ(w.target(), layer(1));

  // The displays show the target's values.
  layer(1)->x = -7;
  layer(1)->balance = 12.5f;
  (*events)->sceneListeners.fire(scene->id);
  EXPECT_DOUBLE_EQ(w.sliders[Component::LayerSettingComponent::RowX]->getValue(), -7.0);
  EXPECT_DOUBLE_EQ(w.sliders[Component::LayerSettingComponent::RowBalance]->getValue(), 12.5);
}

TEST_F(LayerSettingTest, OffsetsAreStoredAsWholeNumbersRoundedAwayFromZero) {
  Control::SliderInputControl& x = *layers().sliders[Component::LayerSettingComponent::RowX];
  // Halves tell the rounding rules apart: 2.5 gives 3 and -2.5 gives -3, where rounding to even
  // would give 2 and -2. The last entry lies out of range and is limited to 10000.
  for (const auto& [typed, stored] : {std::pair{L"2.5", 3}, {L"-2.5", -3}, {L"7.4", 7}, {L"20000", 10000}}) {
    x.applyText(typed, 0);
    x.endChange();
    EXPECT_EQ(layer(0)->x, stored) << System::toNarrow(typed);
  }
}

TEST_F(LayerSettingTest, AVolumeDragIsOneUndoStep) {
  namespace Input = Platform::SyntheticInput;
  ASSERT_TRUE(Input::available());
  Control::SliderInputControl& volume = *layers().sliders[Component::LayerSettingComponent::RowVolume];
  layers().paint();
  settle();
  const Window::WindowControl& bar = volume.sliderButton;
  // The slider counts in tenths of the volume, so raising it from 100 to 250 takes 1500 units.
  // Dividing by unitsPerPixel gives the drag length, which must fit inside the bar.
  const int32_t dx = static_cast<int32_t>(std::lround(1500.0 / volume.unitsPerPixel));
  ASSERT_GT(dx, 0);
  ASSERT_LT(dx, bar.controlRect.width);
  const Platform::Point start = screenOf(bar, 5, bar.controlRect.height / 2);
  Input::movePointer(start.x, start.y);
  settle();
  Input::button(1, true);
  // The way is split into ten settled moves so that the drag delivers several changes. If each of
  // them made its own undo step, the count below would show it.
  for (int i = 1; i <= 10; ++i) {
    Input::movePointer(start.x + dx * i / 10, start.y);
    settle();
  }
  Input::button(1, false);
  settle();
  // The drag is a whole number of pixels, so the result can miss 250 by part of one pixel's worth
  // of volume, unitsPerPixel / 10, plus a small rounding margin.
  EXPECT_NEAR(layer(0)->volume, 250.0f, volume.unitsPerPixel / 10.0f + 0.05f);
  EXPECT_EQ(scene->undoGroups.size(), 1u) << "the whole gesture is one step";
  (*undo)->undo();
  EXPECT_FLOAT_EQ(layer(0)->volume, 100.0f);
}

TEST_F(LayerSettingTest, TheLockButtonLocksTheShownLayerNotTheCursorLayer) {
  namespace Input = Platform::SyntheticInput;
  ASSERT_TRUE(Input::available());
  Component::LayerSettingComponent& w = layers();
  (*edit)->setCursorLayer(1);
  (*events)->sceneListeners.fire(scene->id);
  ASSERT_EQ(w.target(), layer(1));
  (*edit)->setCursorLayer(3);
  // The precondition of the test: the cursor is on layer 3 while the window still shows layer 1,
  // so the click can tell the two apart.
  ASSERT_EQ(w.target(), layer(1));
  w.paint();
  settle();
  const Platform::Point p =
      screenOf(*w.lockButton, w.lockButton->controlRect.width / 2, w.lockButton->controlRect.height / 2);
  Input::movePointer(p.x, p.y);
  settle();
  Input::button(1, true);
  Input::button(1, false);
  // Input is delivered through the event loop, so the lock is waited for. The checks after it can
  // then look at once.
  ASSERT_TRUE(runUntil([&] { return layer(1)->lock; }));
  EXPECT_FALSE(layer(3)->lock);
  EXPECT_TRUE(w.lockButton->checked);
  (*undo)->undo();
  EXPECT_FALSE(layer(1)->lock);
  EXPECT_FALSE(w.lockButton->checked);
}

// ---- the histogram ----

// A black w x h picture with a red solid over its first redWidth columns.
std::vector<uint8_t> halfRed(uint32_t w, uint32_t h, uint32_t redWidth) {
  // Four bytes per pixel, red at byte 0 and alpha at byte 3, with no padding, so a row takes w * 4
  // bytes. A redWidth of 0 gives an all-black picture and redWidth == w an all-red one.
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4, 0);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
      q[3] = 255;
      if (x < redWidth) q[0] = 255;
    }
  }
  return p;
}

TEST(HistogramTest, CountsWholePixelsIntoBinsThatSumTo8192) {
  // The selector chooses what is counted: all three channels at 255 ask for the luminance, a
  // single one for that channel's own value.
  const std::array<uint8_t, 3> luminance{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  struct Case {
    const char* name;
    std::array<uint8_t, 3> selector;
    uint32_t w, h, redWidth;
    std::vector<std::pair<int, float>> bins;  // value, bin
    float minimum, maximum, average, median;
  };
  // Bins are shares of 8192 whatever the picture size: 480 of 1920 red columns are a quarter, so
  // 2048 at the red value and 6144 at 0. Red's luminance is 0.299 * 255 = 76.2, counted at 76.
  // Minimum, maximum, average and median are percentages of 255.
  const Case cases[] = {
      {"black", luminance, 64, 32, 0, {{0, 8192.0f}}, 0, 0, 0, 0},
      {"pure red: red", red, 64, 32, 64, {{255, 8192.0f}}, 100, 100, 100, 100},
      {"pure red: luminance",
       luminance,
       64,
       32,
       64,
       {{76, 8192.0f}},
       76 * 100.0f / 255,
       76 * 100.0f / 255,
       76 * 100.0f / 255,
       76 * 100.0f / 255},
      {"pure red: green", green, 64, 32, 64, {{0, 8192.0f}}, 0, 0, 0, 0},
      {"a quarter red: red", red, 1920, 1080, 480, {{255, 2048.0f}, {0, 6144.0f}}, 0, 100, 25, 0},
      {"a quarter red: luminance",
       luminance,
       1920,
       1080,
       480,
       {{76, 2048.0f}, {0, 6144.0f}},
       0,
       76 * 100.0f / 255,
       76 * 25.0f / 255,
       0},
      {"a quarter red: blue", blue, 1920, 1080, 480, {{0, 8192.0f}}, 0, 0, 0, 0},
      // Three pixels, two of them black: 2 x 2 >= 3, so the median is black.
      {"two of three black", red, 3, 1, 1, {{255, 8192.0f / 3}, {0, 2 * 8192.0f / 3}}, 0, 100, 100.0f / 3, 0},
      // Exactly half red: the running count reaches half at 0.
      {"half red", red, 2, 1, 1, {{255, 4096.0f}, {0, 4096.0f}}, 0, 100, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> pixels = halfRed(c.w, c.h, c.redWidth);
    Component::HistogramCounts out;
    Component::computeHistogram(pixels.data(), c.w, static_cast<int32_t>(c.h), static_cast<int32_t>(c.w * 4),
                                c.selector, out);
    double sum = 0;
    for (float b : out.bins) sum += b;
    EXPECT_NEAR(sum, 8192.0, 0.01);
    for (const auto& [value, bin] : c.bins) EXPECT_NEAR(out.bins[static_cast<size_t>(value)], bin, 0.01f) << value;
    EXPECT_NEAR(out.minimum, c.minimum, 1e-3f);
    EXPECT_NEAR(out.maximum, c.maximum, 1e-3f);
    EXPECT_NEAR(out.average, c.average, 1e-3f);
    EXPECT_NEAR(out.median, c.median, 1e-3f);
  }
}

// Every colour once, 256 x 256 of them per picture (red across, green down, one blue each), in rows
// with padding that holds white: each pixel is counted in the bin of lroundf of its weighted sum.
TEST(HistogramTest, EveryColourLandsInTheBinOfItsRoundedLuminance) {
  // The 12 extra bytes per row stay white from the initial fill. Code that took the row length for
  // the pitch, or counted the padding, would put wrong counts in the bins.
  constexpr uint32_t kSide = 256, kPitch = kSide * 4 + 12;
  std::vector<uint8_t> pixels(static_cast<size_t>(kPitch) * kSide, 255);
  // Reused for all 256 pictures, so computeHistogram has to clear earlier counts itself.
  Component::HistogramCounts out;
  for (uint32_t b = 0; b < 256; ++b) {
    std::array<uint32_t, 256> expected{};
    for (uint32_t g = 0; g < kSide; ++g) {
      for (uint32_t r = 0; r < kSide; ++r) {
        uint8_t* q = &pixels[static_cast<size_t>(g) * kPitch + r * 4];
        q[0] = static_cast<uint8_t>(r);
        q[1] = static_cast<uint8_t>(g);
        q[2] = static_cast<uint8_t>(b);
        q[3] = 255;
        // The expected bin is worked out per pixel in float. Pure blue, for example, gives 0.114 *
        // 255 = 29.07 and lands in bin 29.
        const long l = std::lroundf(0.587f * q[1] + 0.299f * q[0] + 0.114f * q[2]);
        ++expected[static_cast<size_t>(std::clamp(l, 0L, 255L))];
      }
    }
    Component::computeHistogram(pixels.data(), kSide, static_cast<int32_t>(kSide), static_cast<int32_t>(kPitch),
                                {255, 255, 255}, out);
    // first and last start at the opposite ends so that any used bin replaces them. The sum is at
    // most 65536 * 255 = 16711680, which fits in 32 bits.
    uint32_t first = 255, last = 0, sum = 0;
    for (uint32_t i = 0; i < 256; ++i) {
      // A bin is count x 8192 / 65536, exact in float.
      ASSERT_EQ(out.bins[i], static_cast<float>(expected[i]) / 8) << "blue " << b << " value " << i;
      if (expected[i]) {
        first = std::min(first, i);
        last = i;
      }
      sum += i * expected[i];
    }
    EXPECT_FLOAT_EQ(out.minimum, static_cast<float>(first) * 100.0f / 255.0f) << b;
    EXPECT_FLOAT_EQ(out.maximum, static_cast<float>(last) * 100.0f / 255.0f) << b;
    EXPECT_FLOAT_EQ(out.average, static_cast<float>(sum * 100.0 / (65536.0 * 255.0))) << b;
  }
}

// Creates the histogram window hidden, so a test can send a frame before and after showing it.
class HistogramWindowTest : public ToolWindowsTest {
 protected:
  void SetUp() override {
    ToolWindowsTest::SetUp();
    window_.emplace();
  }
  void TearDown() override {
    window_.reset();
    ToolWindowsTest::TearDown();
  }
  Component::HistogramComponent& histogram() { return **window_; }
  std::optional<System::Singleton<Component::HistogramComponent>> window_;
};

TEST_F(HistogramWindowTest, AQuarterRedFrameFillsTheBandsAndTheFigures) {
  Component::FrameImage frame;
  frame.image.format = 28;
  // The pitch equals the packed row length of halfRed, so the picture can be copied below in one
  // piece.
  frame.image.resize(1920, 1080, 1920 * 4);
  const std::vector<uint8_t> pixels = halfRed(1920, 1080, 480);
  std::memcpy(frame.image.data(), pixels.data(), pixels.size());

  ASSERT_TRUE(static_cast<bool>(Component::PreviewEditComponent::histogramHook()));
  Component::PreviewEditComponent::histogramHook()(frame);
  // Absence cannot be waited for, so the loop gets a fixed number of turns in which a result could
  // have arrived.
  runUntil([n = 0]() mutable { return ++n > 20; });
  EXPECT_TRUE(histogram().texts[1]->text.empty()) << "a hidden window counts nothing";

  show(histogram());
  Component::PreviewEditComponent::histogramHook()(frame);
  // The figures are not expected as soon as the hook returns, so the loop runs until the red text
  // is filled.
  ASSERT_TRUE(runUntil([&] { return !histogram().texts[1]->text.empty(); }));
  const std::wstring& redText = histogram().texts[1]->text;
  EXPECT_NE(redText.find(L"平均:  25.0"), std::wstring::npos) << System::toNarrow(redText);
  EXPECT_NE(redText.find(L"最大: 100.0"), std::wstring::npos);
  EXPECT_NE(redText.find(L"中央:   0.0"), std::wstring::npos);
  EXPECT_NE(histogram().texts[0]->text.find(L"最大:  29.8"), std::wstring::npos) << "luminance 76";

  // The red band: a full bar at 0 and a full bar at 255, in light red.
  const Component::HistogramControl& band = *histogram().bands[1];
  ASSERT_GT(band.controlRect.width, 60);
  const int32_t w = band.controlRect.width, h = band.controlRect.height;
  // The sample points lie one pixel inside the band's edges: value 255 is at the far right and
  // value 0 at the far left. A third of the width is near value 85, where this picture has no
  // pixels.
  const Platform::Point right =
      Platform::clientToScreen(window, {band.controlRect.left + w - 2, band.controlRect.top + h / 2});
  const Platform::Point left =
      Platform::clientToScreen(window, {band.controlRect.left + 1, band.controlRect.top + h / 2});
  const Platform::Point middle =
      Platform::clientToScreen(window, {band.controlRect.left + w / 3, band.controlRect.top + h / 2});
  EXPECT_TRUE(screenShows(right.x, right.y, 0xff6060));
  EXPECT_TRUE(screenShows(left.x, left.y, 0xff6060));
  EXPECT_TRUE(screenShows(middle.x, middle.y, 0x303030)) << "no bar between them, the band's ground";
  // The luminance band's bar at 76 (about 30 % of the width), in white.
  const Component::HistogramControl& lum = *histogram().bands[0];
  // The 256 values share the width inside a one-pixel edge, and half a bin is added to hit the
  // middle of the bar. With an inner width of 512 this is 1 + 152 + 1 = 154.
  const int32_t x76 = 1 + (lum.controlRect.width - 2) * 76 / 256 + (lum.controlRect.width - 2) / 512;
  const Platform::Point bar =
      Platform::clientToScreen(window, {lum.controlRect.left + x76, lum.controlRect.top + lum.controlRect.height / 2});
  EXPECT_TRUE(screenShows(bar.x, bar.y, 0xffffff));
}

}  // namespace
