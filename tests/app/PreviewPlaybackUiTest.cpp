// Playback of the edited scene from the edit preview's strip, in the real main window over the
// real render service and the player (the sound through SDL's dummy driver): a 3-second scene of a
// test picture and a 1 kHz sine at -6 dBFS from a WAV file. The play button starts and pauses,
// the counter and the track bar follow the player's frame, the level meter shows the sine's peak
// and RMS (and its labels while the pointer is over it), stop returns the cursor, and the volume
// button is dragged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "foundation/EventService.h"
#include "foundation/Text.h"
#include "platform/window/MainLoop.h"
#include "platform/window/SyntheticInput.h"
#include "platform/window/Window.h"
#include "project/EditCommandDrop.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderService.h"
#include "tests/app/FakeServices.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/support/RiffBuilder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/window/LoopTestSupport.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/window/WindowService.h"

namespace {

namespace Input = Platform::SyntheticInput;
namespace fs = std::filesystem;
using Render::RenderTaskType;
using Window::StyleBrushList;

// The sine's levels: a peak of half the full scale and an RMS of that over the square root of 2.
const float kPeakDb = static_cast<float>(20 * std::log10(0.5));
const float kRmsDb = static_cast<float>(20 * std::log10(0.5 / std::sqrt(2.0)));

struct Rgb {
  int r, g, b;
};

bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// 3 seconds of a stereo 1 kHz sine at half the full scale (-6 dBFS), 16-bit at 48 kHz.
void writeSine(const fs::path& path) {
  using TestSupport::RiffBuilder;
  constexpr uint32_t kRate = 48000;
  RiffBuilder riff;
  riff.begin("RIFF", "WAVE");
  riff.chunk("fmt ", RiffBuilder::waveFormat(1, 2, kRate, 16).substr(0, 16));
  std::string data;
  for (uint32_t i = 0; i < 3 * kRate; ++i) {
    const double v = 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * i / kRate);
    const auto sample = static_cast<int16_t>(std::lround(v * 32767));
    data += RiffBuilder::u16(static_cast<uint16_t>(sample));
    data += RiffBuilder::u16(static_cast<uint16_t>(sample));
  }
  riff.chunk("data", data);
  riff.end();
  std::ofstream(path, std::ios::binary) << riff.bytes();
}

// What the event service tells while the script runs: the playback states, and at each shown
// playback frame (after the preview took it) the counter's text and the track bar's position
// against the player's frame.
struct Observer : Event::EventInstance {
  explicit Observer(Component::PreviewEditComponent& preview) {
    eventService->playbackListeners.add(
        this, [this](RenderTaskType type, bool playing) { states.emplace_back(type, playing); });
    eventService->videoRenderedListeners.add(this, [this, &preview](RenderTaskType type, int32_t) {
      if (type != RenderTaskType::EditPlayback) return;
      const Edit::Scene& scene = *Edit::EditService::get().currentScene;
      wchar_t expected[16];
      System::formatTime(expected, static_cast<double>(scene.playFrame) * scene.videoScale / scene.videoRate);
      const Component::PlayerNavigateControl& strip = preview.navigator();
      ++shown;
      if (strip.counter.text() == expected && strip.trackBar.position == scene.playFrame) {
        ++followed;
      } else {
        mismatches.push_back(strip.counter.text() + L" / " + expected);
      }
      lastText = strip.counter.text();
    });
  }
  std::vector<std::pair<RenderTaskType, bool>> states;
  int shown = 0;
  int followed = 0;
  std::vector<std::wstring> mismatches;
  std::wstring lastText;
};

class PlaybackScript {
 public:
  void run() {
    windows = &Window::WindowService::get();
    edit = &Edit::EditService::get();
    preview = Component::PreviewEditComponent::instance();
    ASSERT_NE(preview, nullptr);
    player = &System::Singleton<Render::RenderService>::get().player;
    player->settings.Volume = 100;
    Platform::moveWindow(windows->mainWindow(), 0, 0, 1280, 900);
    Platform::showWindow(windows->mainWindow(), Platform::ShowCommand::Show);
    Platform::setForegroundWindow(windows->mainWindow());
    ASSERT_TRUE(LoopTest::geometryHolds(*windows, windows->mainWindow(), 1280)) << "the main window did not settle";
    ASSERT_TRUE(runUntil([&] {
      return preview->levelMeter().controlRect.height > 400 &&
             preview->navigator().playButton.controlRect.width == preview->navigator().geometry().buttonSize;
    }));
    buildScene();
    Observer observer(*preview);
    ASSERT_TRUE(captureSettled(strip().playButton, pristinePlay));
    playAndFollow(observer);
    checkMeter();
    pause(observer);
    stopReturns(observer);
    EXPECT_TRUE(showsPlayIconAlone()) << "after the stop the play button shows its icon alone";
    dragVolume();
  }

 private:
  bool runUntil(const std::function<bool()>& done) { return LoopTest::runUntil(*windows, done); }
  Component::PlayerNavigateControl& strip() { return preview->navigator(); }
  Edit::Scene& scene() { return *edit->currentScene; }

  Platform::Point centreOnScreen(const Window::WindowControl& c) {
    return Platform::clientToScreen(windows->mainWindow(), {c.controlRect.left + c.controlRect.width / 2,
                                                            c.controlRect.top + c.controlRect.height / 2});
  }
  void click(const Window::WindowControl& c) {
    const Platform::Point p = centreOnScreen(c);
    Input::movePointer(p.x, p.y);
    runUntil([] { return true; });
    Input::button(1, true);
    Input::button(1, false);
  }

  // The pointer over the picture: no button is hovered and no button's hint covers the strip.
  void pointerAway() {
    const Platform::Point away = centreOnScreen(preview->picture());
    Input::movePointer(away.x, away.y);
  }
  // A control's pixels on the screen, once two captures agree.
  bool captureSettled(const Window::WindowControl& c, std::vector<uint8_t>& rgb) {
    const Platform::Point corner =
        Platform::clientToScreen(windows->mainWindow(), {c.controlRect.left, c.controlRect.top});
    const Platform::Rect r{corner.x, corner.y, corner.x + c.controlRect.width, corner.y + c.controlRect.height};
    std::vector<uint8_t> previous;
    return runUntil([&] {
      const bool same = Input::captureScreen(r, rgb) && rgb == previous;
      previous = rgb;
      return same;
    });
  }
  // While playing, the button shows the pause icon alone: some pixels of the play icon are the
  // strip's background again. The icon's colour follows the button's state; the background does not.
  void checkPauseIcon() {
    const Rgb background = style(StyleBrushList::Background);
    int cleared = 0, triangle = 0;
    pointerAway();
    const bool shown = runUntil([&] {
      if (!captureSettled(strip().playButton, pauseIcon) || pauseIcon.size() != pristinePlay.size()) return false;
      cleared = triangle = 0;
      for (size_t i = 0; i + 2 < pauseIcon.size(); i += 3) {
        if (near(pixelAt(pristinePlay, i), background)) continue;
        ++triangle;
        cleared += near(pixelAt(pauseIcon, i), background) ? 1 : 0;
      }
      return cleared > 5;
    });
    EXPECT_GT(triangle, 20) << "the play icon has ink";
    EXPECT_TRUE(shown) << "of " << triangle << " pixels of the play icon, " << cleared << " were cleared";
  }
  // The play button comes to show the play icon alone: no pixel that only the pause icon covers
  // keeps ink, and the play icon's pixels have ink.
  bool showsPlayIconAlone() {
    const Rgb background = style(StyleBrushList::Background);
    std::vector<uint8_t> rgb;
    pointerAway();
    return runUntil([&] {
      if (!captureSettled(strip().playButton, rgb) || rgb.size() != pristinePlay.size() ||
          pauseIcon.size() != rgb.size()) {
        return false;
      }
      int left = 0, inked = 0;
      for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const bool playInk = !near(pixelAt(pristinePlay, i), background);
        const bool pauseInk = !near(pixelAt(pauseIcon, i), background);
        const bool nowInk = !near(pixelAt(rgb, i), background);
        if (pauseInk && !playInk && nowInk) ++left;
        if (playInk && nowInk) ++inked;
      }
      return left == 0 && inked > 20;
    });
  }
  static Rgb pixelAt(const std::vector<uint8_t>& rgb, size_t i) { return {rgb[i], rgb[i + 1], rgb[i + 2]}; }

  void buildScene() {
    const fs::path wav = TestSupport::makeScratchFolder("preview-playback") / "sine.wav";
    writeSine(wav);
    {
      Edit::UpdateSection scope = edit->beginEdit();
      scope.relayout = true;
      scope.notifyObjectChanged = true;
      Edit::Scene& s = scene();
      s.width = 320;
      s.height = 180;
      s.videoRate = 30;
      s.videoScale = 1;
      s.audioRate = 48000;
      std::shared_ptr<Edit::Object> picture = s.createObject(L"図形", 0, 0, 89);
      ASSERT_TRUE(picture);
      picture->effects[0] = std::make_shared<RenderTest::SolidInput>(GpuTest::Pixel{0, 1, 0, 1}, 160, 90);
    }
    Edit::EditCommand::createObject(L"音声ファイル", 1, 0, Edit::EditCommand::makeFileDropCallback(wav.wstring()));
    ASSERT_EQ(scene().layerEntry(1).objects.size(), 1u) << "the audio object";
    ASSERT_EQ(scene().lastFrame, 89) << "3 seconds at 30 fps";
    edit->setCursorFrame(0);
  }

  // Button 0 starts playback of the edited scene; the counter and the track bar follow it.
  void playAndFollow(Observer& observer) {
    click(strip().playButton);
    ASSERT_TRUE(runUntil([&] { return !observer.states.empty(); }));
    EXPECT_EQ(observer.states[0], std::pair(RenderTaskType::EditPlayback, true));
    EXPECT_EQ(strip().playButton.toolTipText, L"プレビュー一時停止");
    checkPauseIcon();
    ASSERT_TRUE(runUntil([&] { return observer.shown >= 10 && observer.lastText != L"00:00:00.00"; }))
        << observer.shown << " frames shown";
    EXPECT_EQ(observer.followed, observer.shown) << testing::PrintToString(observer.mismatches);
  }

  // The meter's colour at a height of bar 1 (counted up from its bottom).
  Rgb meterAt(const std::vector<uint8_t>& rgb, int32_t height) {
    const Component::LevelMeterControl& meter = preview->levelMeter();
    const auto& g = meter.geometry();
    const int32_t x = g.bar1 + g.barWidth / 2, y = g.bottom - 1 - height;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * meter.controlRect.width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  Rgb style(StyleBrushList::Index index) {
    const Platform::Draw::Color c = preview->brushes.solid(index).getColor();
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
  }
  bool captureMeter(std::vector<uint8_t>& rgb) {
    const Component::LevelMeterControl& meter = preview->levelMeter();
    const Platform::Point corner =
        Platform::clientToScreen(windows->mainWindow(), {meter.controlRect.left, meter.controlRect.top});
    return Input::captureScreen(
        {corner.x, corner.y, corner.x + meter.controlRect.width, corner.y + meter.controlRect.height}, rgb);
  }

  // A peak of -6 dB and an RMS of -9 dB: first yellow from lh(-20) up to lh(-6) except on the RMS
  // marker, second colours above.
  void checkMeter() {
    const auto& g = preview->levelMeter().geometry();
    const auto lh = [&g](float db) { return g.levelHeight(db); };
    std::vector<uint8_t> rgb;
    // The RMS is taken over the last 0.4 seconds: it settles once that much of the sine has played.
    const Render::LevelRecord::Channel& shown = preview->levelMeter().level.channels[0];
    ASSERT_TRUE(runUntil([&] {
      return player->isPlaying() && std::abs(shown.rms - kRmsDb) < 0.3f && std::abs(shown.peak - kPeakDb) < 0.3f &&
             captureMeter(rgb);
    })) << "the sine's level never showed: peak "
        << shown.peak << " rms " << shown.rms;
    EXPECT_TRUE(near(meterAt(rgb, lh(-40)), style(StyleBrushList::LevelMeterGreen)));
    EXPECT_TRUE(near(meterAt(rgb, lh(-12)), style(StyleBrushList::LevelMeterYellow)));
    EXPECT_TRUE(near(meterAt(rgb, lh(-7.5f)), style(StyleBrushList::LevelMeterYellow)));
    EXPECT_TRUE(near(meterAt(rgb, lh(-17.5f)), style(StyleBrushList::LevelMeterYellow)));
    EXPECT_TRUE(near(meterAt(rgb, lh(-9) - 2), style(StyleBrushList::Background)))
        << "the RMS marker; peak " << shown.peak << " rms " << shown.rms << " hold " << shown.hold;
    EXPECT_TRUE(near(meterAt(rgb, lh(-4)), style(StyleBrushList::LevelMeterYellowDim)));
    EXPECT_TRUE(near(meterAt(rgb, lh(-1.5f)), style(StyleBrushList::LevelMeterRedDim)));
  }

  // The light grey of the labels' text: every zone colour has a dark channel, and the background
  // and the dim colours are dark.
  static int textPixels(const std::vector<uint8_t>& rgb) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += std::min({rgb[i], rgb[i + 1], rgb[i + 2]}) > 128 ? 1 : 0;
    return n;
  }

  // The labels show while the pointer is over the meter during playback, and go when it leaves.
  void checkLabels() {
    const Platform::Point p = centreOnScreen(preview->levelMeter());
    Input::movePointer(p.x, p.y);
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(runUntil([&] { return player->isPlaying() && captureMeter(rgb) && textPixels(rgb) > 24; }))
        << "no labels while hovered: " << textPixels(rgb) << " text pixels, hovered " << preview->levelMeter().hovered
        << ", playing " << player->isPlaying();
    const Platform::Point away = centreOnScreen(preview->picture());
    Input::movePointer(away.x, away.y);
    EXPECT_TRUE(runUntil([&] { return player->isPlaying() && captureMeter(rgb) && textPixels(rgb) == 0; }))
        << "labels after the pointer left";
  }

  // Button 0 again pauses on the frame reached.
  void pause(Observer& observer) {
    ASSERT_TRUE(player->isPlaying()) << "the scene ended before the pause";
    click(strip().playButton);
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }));
    EXPECT_EQ(observer.states.back(), std::pair(RenderTaskType::EditPlayback, false));
    EXPECT_GT(scene().cursorFrame, 0);
    EXPECT_EQ(scene().cursorFrame, scene().playFrame) << "the cursor stays on the frame reached";
    EXPECT_EQ(strip().playButton.toolTipText, L"プレビュー再生");
    EXPECT_EQ(strip().trackBar.position, scene().cursorFrame);
    EXPECT_TRUE(showsPlayIconAlone()) << "after the pause the play button shows its icon alone";
  }

  // Playing from frame 10 with the pointer over the meter shows its labels, which go when the
  // pointer leaves; stopping returns the cursor to frame 10 and the meter to its second colours,
  // where it stays while still frames leave it silent.
  void stopReturns(Observer& observer) {
    edit->setCursorFrame(10);
    const int shownBefore = observer.shown;
    click(strip().playButton);
    ASSERT_TRUE(runUntil([&] { return player->isPlaying() && observer.shown > shownBefore + 3; }));
    checkLabels();
    ASSERT_TRUE(player->isPlaying()) << "the scene ended before the stop";
    // Still frames keep the meter silent: the still frame shown after the stop would light it again.
    player->settings.LevelMeterOnlyPlayback = 1;
    click(strip().stopButton);
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying(); }));
    EXPECT_EQ(scene().cursorFrame, 10);
    const auto& g = preview->levelMeter().geometry();
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(runUntil([&] {
      return captureMeter(rgb) && near(meterAt(rgb, g.levelHeight(-40)), style(StyleBrushList::LevelMeterGreenDim)) &&
             near(meterAt(rgb, g.levelHeight(-17.5f)), style(StyleBrushList::LevelMeterYellowDim));
    })) << "the meter is reset";
    player->settings.LevelMeterOnlyPlayback = 0;
  }

  // Dragging the volume button 20 pixels down takes 10 off the volume.
  void dragVolume() {
    const Platform::Point p = centreOnScreen(strip().volumeButton);
    Input::movePointer(p.x, p.y);
    runUntil([] { return true; });
    Input::button(1, true);
    for (int32_t dy = 2; dy <= 20; dy += 2) {
      Input::movePointer(p.x, p.y + dy);
      runUntil([] { return true; });
    }
    EXPECT_TRUE(runUntil([&] { return player->settings.Volume == 90; })) << player->settings.Volume;
    Input::button(1, false);
    runUntil([] { return true; });
    EXPECT_EQ(player->settings.Volume, 90);
  }

  Window::WindowService* windows = nullptr;
  Edit::EditService* edit = nullptr;
  Component::PreviewEditComponent* preview = nullptr;
  Render::MoviePlayer* player = nullptr;
  std::vector<uint8_t> pristinePlay, pauseIcon;
};

TEST(PreviewPlaybackUiTest, TheStripPlaysPausesAndStopsTheEditedSceneWithItsSoundLevels) {
  PlaybackScript script;
  EXPECT_EQ(AppTest::runWithoutSettingsPanel([&script] { script.run(); }), 0);
}

}  // namespace
