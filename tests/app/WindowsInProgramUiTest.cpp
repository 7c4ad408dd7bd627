// The windows of the running program reached the way a user reaches them: menu entries and buttons
// clicked by XTest and what then shows read back from the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemReference.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "tests/app/ProgramWindowsScript.h"
#include "tests/support/TestSupport.h"
#include "ui/control/SliderInputControl.h"
#include "ui/preview/PreviewControl.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/settings/EffectItemButtonControl.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingComponent.h"
#include "ui/timeline/EditComponent.h"
#include "ui/tools/LayerSettingComponent.h"
#include "ui/window/ToolTips.h"

namespace {

using AppTest::ProgramScript;
namespace Input = Platform::SyntheticInput;
namespace fs = std::filesystem;

// The first item of the type in the object's first effect.
template <class T>
T* firstItem(const Edit::Object& object, int32_t type) {
  for (Effect::EffectItem* item : object.effects.at(0)->items) {
    if (item->type == type) return &item->to<T>();
  }
  return nullptr;
}

// The row of the class in the settings panel's first block that shows the item (a group label may
// stand for the same item).
template <class Row>
Row* rowOf(const Effect::EffectItem* item) {
  Component::SettingComponent* panel = Component::SettingComponent::instance();
  if (!panel || panel->effectSettings.empty()) return nullptr;
  for (const auto& row : panel->effectSettings.front()->itemControls) {
    if (row->getItem() == item) {
      if (auto* shown = dynamic_cast<Row*>(row.get())) return shown;
    }
  }
  return nullptr;
}

// Scrolls the settings panel down until the control is wholly in view; false when it never is.
bool scrolledIntoView(ProgramScript& s, const Window::WindowControl& c) {
  Component::SettingComponent* panel = Component::SettingComponent::instance();
  return panel && s.runUntil([&] {
    const Window::MouseRect &r = c.controlRect, &v = c.visibleRect;
    if (r.height > 0 && v.height == r.height && v.width == r.width) return true;
    panel->scrollTo(panel->scrollPosition() + std::max(r.height, 1));
    panel->paint();
    return false;
  });
}

// A one-second 64 x 48 movie of YUY2 frames, made by ffmpeg.
fs::path yuy2Movie(const char* scratch) {
  const fs::path path = TestSupport::makeScratchFolder(scratch) / "yuy2.avi";
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=10:d=1 -c:v rawvideo -pix_fmt yuyv422 '" + path.string() +
      "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? path : fs::path();
}

// A focused object of the effect on layer 0, frames 0 to 99, with its file item set to the path.
std::shared_ptr<Edit::Object> placeFocused(ProgramScript& s, const wchar_t* effect, const fs::path& path = {}) {
  std::shared_ptr<Edit::Object> object;
  {
    Edit::UpdateSection scope = s.edit->beginEdit();
    scope.relayout = true;
    object = s.edit->currentScene->createObject(effect, 0, 0, 99);
    if (!object) return nullptr;
    if (!path.empty()) firstItem<Effect::EffectItemFile>(*object, 9)->setFilePath(path.wstring());
  }
  s.edit->setFocusObject(object);
  return object;
}

// The screen point inside a layer header row.
Platform::Point headerRow(int32_t layer) {
  const Component::EditLayerHeaderControl& header = Component::EditComponent::get().layerHeader;
  return ProgramScript::screenPoint(header, 20, layer * header.layerHeight() + header.layerHeight() / 2);
}

// "レイヤーを設定" of the header's menu shows the hidden window on the clicked layer; chosen on
// another layer while the window shows, it moves the window to that layer.
TEST(WindowsInProgramUiTest, TheLayerHeaderMenuOpensTheLayerSettingsOnTheClickedLayer) {
  const int code = AppTest::runProgram([](ProgramScript& s) {
    Component::LayerSettingComponent& window = Component::LayerSettingComponent::get();
    ASSERT_TRUE(window.hidden());
    Edit::Scene& scene = *s.edit->currentScene;
    scene.layerEntry(4).layer->name = L"背景";
    ASSERT_TRUE(AppTest::placeHolds(s, [] { return headerRow(4); }));
    for (const int32_t layer : {2, 4}) {
      SCOPED_TRACE(layer);
      bool greyed = true;
      ASSERT_TRUE(s.chooseFromPopup(headerRow(layer), 3, L"レイヤーを設定", &greyed));
      EXPECT_FALSE(greyed);
      ASSERT_TRUE(s.runUntil([&] { return !window.hidden() && window.target() == scene.layerEntry(layer).layer; }))
          << "hidden " << window.hidden() << ", layer " << (window.target() ? window.target()->number : -1);
      EXPECT_GT(window.rect().width, 0);
      EXPECT_EQ(window.caption.titleText.text, s.edit->getLayerName(layer));
    }
  });
  EXPECT_EQ(code, 0);
}

// The preview's picture shows the scene point (x, y) in about that colour.
bool previewShows(const Component::PreviewVideoControl& video, const Edit::Scene& scene, int32_t x, int32_t y,
                  const std::array<int, 3>& rgb) {
  const Platform::Point corner =
      Platform::clientToScreen(video.window, {video.controlRect.left, video.controlRect.top});
  const double sx = (video.imageRect[2] - video.imageRect[0]) / scene.width;
  const double sy = (video.imageRect[3] - video.imageRect[1]) / scene.height;
  if (sx <= 0 || sy <= 0) return false;
  const auto px = corner.x + static_cast<int32_t>(std::lround(video.imageRect[0] + x * sx));
  const auto py = corner.y + static_cast<int32_t>(std::lround(video.imageRect[1] + y * sy));
  std::vector<uint8_t> got;
  if (!Input::captureScreen({px, py, px + 1, py + 1}, got) || got.size() < 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (std::abs(got[i] - rgb[i]) > 8) return false;
  }
  return true;
}

void pressKeys(const std::string& keys) {
  for (const char c : keys) {
    Input::key(static_cast<uint8_t>(c), true);
    Input::key(static_cast<uint8_t>(c), false);
  }
}

// Each change made in the layer settings window shows in the edit preview, the first one after
// the window opened included: a red 400 x 400 picture on a blue scene, moved by the layer's
// offsets. The window is opened through the layer header's menu for each row and closed through
// its own menu after it, so that every kind of input is once the first change of an opening.
// The volume, the balance and the lock leave the picture as it is and have no row.
TEST(WindowsInProgramUiTest, EveryChangeInTheLayerSettingsWindowShowsInTheEditPreview) {
  const fs::path image = TestSupport::makeScratchFolder("layer-settings-preview") / "red.png";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=400x400 -frames:v 1 '" + image.string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  using Layers = Component::LayerSettingComponent;
  enum class Gesture { Type, Drag, StepForward, WheelDown };
  struct Row {
    const char* what;
    Layers::Row slider;
    Gesture input;
    std::string typed;  // the text typed, or the wanted change of a drag
    int32_t x, y;       // the layer's offsets afterwards: the picture's centre moves with them
  };
  const Row rows[] = {
      {"X typed", Layers::RowX, Gesture::Type, "500", 500, 0},
      {"Y typed", Layers::RowY, Gesture::Type, "-300", 500, -300},
      {"X dragged", Layers::RowX, Gesture::Drag, "-900", -400, -300},
      {"Y plus button", Layers::RowY, Gesture::StepForward, "", -400, 300},
      {"X wheel", Layers::RowX, Gesture::WheelDown, "", 300, 300},
  };
  const Control::SliderSettings saved = Control::SliderSettings::shared();
  const int code = AppTest::runProgram([&](ProgramScript& s) {
    // The user's steps of the +/- buttons and of the wheel, large enough to be seen in the preview
    // (the start-up has read the options by now).
    Control::SliderSettings& sliders = Control::SliderSettings::shared();
    sliders.sliderButtonStep = 600;
    sliders.sliderWheelStep = 700;
    Component::PreviewEditComponent* preview = Component::PreviewEditComponent::instance();
    ASSERT_NE(preview, nullptr);
    const Component::PreviewVideoControl& video = preview->picture().video;
    Edit::Scene& scene = *s.edit->currentScene;
    {
      Edit::UpdateSection scope = s.edit->beginEdit();
      scope.relayout = true;
      scope.notifyObjectChanged = true;
      scene.background = {0, 0, 1, 1};
      const std::shared_ptr<Edit::Object> object = scene.createObject(L"画像ファイル", 0, 0, 99);
      ASSERT_TRUE(object);
      firstItem<Effect::EffectItemFile>(*object, 9)->setFilePath(image.wstring());
      scope.target = object;
    }
    const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255};
    const int32_t cx = scene.width / 2, cy = scene.height / 2;
    ASSERT_TRUE(s.runUntil([&] { return previewShows(video, scene, cx, cy, red); })) << "no picture at the start";
    Layers& window = Layers::get();
    ASSERT_TRUE(AppTest::placeHolds(s, [] { return headerRow(0); }));
    const std::shared_ptr<Edit::Layer> layer = scene.layerEntry(0).layer;
    int32_t lastX = 0, lastY = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      ASSERT_TRUE(window.hidden());
      ASSERT_TRUE(s.chooseFromPopup(headerRow(0), 3, L"レイヤーを設定"));
      ASSERT_TRUE(s.runUntil([&] { return !window.hidden() && window.target() == layer; }));
      Control::SliderInputControl& slider = *window.sliders[row.slider];
      const Window::WindowControl& bar = slider.sliderButton;
      ASSERT_TRUE(s.runUntil([&] { return bar.visibleRect.width > 20 && bar.visibleRect.height > 4; }));
      switch (row.input) {
        case Gesture::Type:
          ProgramScript::click(ProgramScript::centreOf(bar));
          ASSERT_TRUE(s.runUntil([&] { return slider.sliderEdit.visible && slider.sliderEdit.focused; }));
          pressKeys(row.typed);
          ASSERT_TRUE(s.runUntil([&] { return slider.sliderEdit.text == System::toWide(row.typed); }));
          Input::key(0xff0d, true);
          Input::key(0xff0d, false);
          break;
        case Gesture::Drag: {
          // The pixels that make the change at the bar's units per pixel.
          const double units = std::stod(row.typed);
          const Platform::Point start = ProgramScript::centreOf(bar);
          Input::movePointer(start.x, start.y);
          ASSERT_TRUE(s.runUntil([&] { return bar.hovered; }));
          Input::button(1, true);
          ASSERT_TRUE(s.runUntil([&] { return slider.changing; }));
          const auto dx = static_cast<int32_t>(std::lround(units / slider.unitsPerPixel));
          for (int32_t i = 1; i <= 10; ++i) {
            Input::movePointer(start.x + dx * i / 10, start.y);
            const int32_t before = layer->x;
            ASSERT_TRUE(s.runUntil([&] { return layer->x != before; })) << "the drag left the offset at " << before;
          }
          Input::button(1, false);
          break;
        }
        case Gesture::StepForward:
          ASSERT_TRUE(slider.buttonForward.visible) << "the window is too narrow for the buttons";
          ProgramScript::click(ProgramScript::centreOf(slider.buttonForward));
          break;
        case Gesture::WheelDown: {
          const Platform::Point over = ProgramScript::centreOf(bar);
          Input::movePointer(over.x, over.y);
          ASSERT_TRUE(s.runUntil([&] { return bar.hovered; }));
          Input::key(0xffe3, true);
          Input::button(5, true);
          Input::button(5, false);
          Input::key(0xffe3, false);
          break;
        }
      }
      // A drag lands within one pixel's units of the wanted offset.
      const int32_t slack = row.input == Gesture::Drag ? static_cast<int32_t>(std::ceil(slider.unitsPerPixel)) : 0;
      ASSERT_TRUE(s.runUntil([&] {
        return std::abs(layer->x - row.x) <= slack && layer->y == row.y && !slider.changing;
      })) << "offsets "
          << layer->x << ", " << layer->y;
      // The picture's centre at the new offsets, the old centre uncovered.
      EXPECT_TRUE(s.runUntil([&] {
        return previewShows(video, scene, cx + layer->x, cy + layer->y, red) &&
               previewShows(video, scene, cx + lastX, cy + lastY, blue);
      })) << "the preview kept the frame of the offsets "
          << lastX << ", " << lastY;
      lastX = layer->x;
      lastY = layer->y;
      ASSERT_TRUE(
          s.chooseFromPopup(ProgramScript::centreOf(*window.caption.iconButtons.front()), 1, L"ウィンドウを閉じる"));
      ASSERT_TRUE(s.runUntil([&] { return window.hidden(); }));
    }
  });
  Control::SliderSettings::shared() = saved;
  EXPECT_EQ(code, 0);
}

// The pointer resting on a movie's file row shows the media information of the file; the row's
// "YUVの設定" button of a YUY2 movie opens the colour-space menu, whose "Full" sets the range.
TEST(WindowsInProgramUiTest, AMovieRowShowsItsMediaInformationAndTheYuvButtonOpensItsMenu) {
  const fs::path movie = yuy2Movie("movie-row");
  ASSERT_FALSE(movie.empty()) << "ffmpeg made no movie";
  const int code = AppTest::runProgram([&](ProgramScript& s) {
    const std::shared_ptr<Edit::Object> object = placeFocused(s, L"動画ファイル", movie);
    ASSERT_TRUE(object);
    Effect::EffectItemFile* file = firstItem<Effect::EffectItemFile>(*object, 9);
    Component::EffectItemFileControl* row = nullptr;
    ASSERT_TRUE(s.runUntil([&] { return (row = rowOf<Component::EffectItemFileControl>(file)) != nullptr; }));

    Window::ToolTips::hide();
    const Platform::Point name = ProgramScript::centreOf(row->nameField);
    Input::movePointer(name.x - 2, name.y);
    Input::movePointer(name.x, name.y);
    const std::wstring expected = movie.wstring() + L"\nTotalTime: ";
    ASSERT_TRUE(s.runUntil([&] {
      return Window::ToolTips::isShown() && Window::ToolTips::text().starts_with(expected);
    })) << "hint: "
        << testing::PrintToString(Window::ToolTips::text());
    EXPECT_NE(Window::ToolTips::text().find(L"\nVideo: 64 x 48 / 10fps / YUY2\n"), std::wstring::npos)
        << testing::PrintToString(Window::ToolTips::text());

    ASSERT_NE(row->extraButton, nullptr) << "no YUV button";
    EXPECT_EQ(row->extraButton->text, L"YUVの設定");
    EXPECT_GT(row->extraButton->controlRect.width, 0);
    EXPECT_LE(row->nameField.controlRect.left + row->nameField.controlRect.width, row->extraButton->controlRect.left);
    const Effect::EffectItemYUV* yuv = firstItem<Effect::EffectItemYUV>(*object, 20);
    ASSERT_NE(yuv, nullptr);
    ASSERT_EQ(yuv->range, 0);
    ASSERT_TRUE(s.chooseFromPopup(ProgramScript::centreOf(*row->extraButton), 1, L"Full"));
    EXPECT_TRUE(s.runUntil([&] { return firstItem<Effect::EffectItemYUV>(*object, 20)->range == 1; }));
  });
  EXPECT_EQ(code, 0);
}

// An image file's row has the hint too, and a movie whose frames are not YUV has no YUV button.
TEST(WindowsInProgramUiTest, AnImageRowShowsItsSizeAndNoYuvButton) {
  const fs::path folder = TestSupport::makeScratchFolder("image-row");
  const fs::path image = folder / "red.png";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=40x30 -frames:v 1 '" + image.string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  const int code = AppTest::runProgram([&](ProgramScript& s) {
    const std::shared_ptr<Edit::Object> object = placeFocused(s, L"画像ファイル", image);
    ASSERT_TRUE(object);
    Component::EffectItemFileControl* row = nullptr;
    Effect::EffectItemFile* file = firstItem<Effect::EffectItemFile>(*object, 9);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(s.runUntil([&] { return (row = rowOf<Component::EffectItemFileControl>(file)) != nullptr; }))
        << "path " << testing::PrintToString(file->path);
    EXPECT_EQ(row->extraButton, nullptr) << "a picture has no YUV table to choose";
    Window::ToolTips::hide();
    const Platform::Point name = ProgramScript::centreOf(row->nameField);
    Input::movePointer(name.x - 2, name.y);
    Input::movePointer(name.x, name.y);
    const std::wstring expected = image.wstring() + L"\nImage: 40 x 30 ";
    EXPECT_TRUE(s.runUntil([&] {
      return Window::ToolTips::isShown() && Window::ToolTips::text().starts_with(expected);
    })) << "hint: "
        << testing::PrintToString(Window::ToolTips::text());
  });
  EXPECT_EQ(code, 0);
}

// The waveform object's "波形のプリセット" button opens the preset menu; "Type5" sets its six values.
TEST(WindowsInProgramUiTest, TheWaveformPresetButtonOpensThePresetMenu) {
  const int code = AppTest::runProgram([](ProgramScript& s) {
    const std::shared_ptr<Edit::Object> object = placeFocused(s, L"音声波形表示");
    ASSERT_TRUE(object);
    const Effect::EffectItem* preset = nullptr;
    for (Effect::EffectItem* item : object->effects.at(0)->items) {
      if (item->label == L"波形のプリセット") preset = item;
    }
    ASSERT_NE(preset, nullptr);
    Component::EffectItemButtonControl* row = nullptr;
    ASSERT_TRUE(s.runUntil([&] { return (row = rowOf<Component::EffectItemButtonControl>(preset)) != nullptr; }));
    ASSERT_TRUE(scrolledIntoView(s, row->button)) << "the preset row is out of the panel's reach";
    ASSERT_TRUE(s.chooseFromPopup(ProgramScript::centreOf(row->button), 1, L"Type5"));
    const auto value = [&](const wchar_t* name) {
      for (Effect::EffectItem* item : object->effects.at(0)->items) {
        if (item->label == name)
          return item->type == 6 ? static_cast<double>(item->to<Effect::EffectItemCheckButton>().value)
                                 : static_cast<double>(item->to<Effect::EffectItemInteger>().value);
      }
      return -1.0;
    };
    EXPECT_TRUE(s.runUntil([&] { return value(L"横解像度") == 40; })) << value(L"横解像度");
    EXPECT_EQ(value(L"縦解像度"), 40);
    EXPECT_EQ(value(L"横スペース"), 80);
    EXPECT_EQ(value(L"縦スペース"), 0);
    EXPECT_EQ(value(L"スペクトラム表示"), 1);
    EXPECT_EQ(value(L"ミラー表示"), 1);
  });
  EXPECT_EQ(code, 0);
}

// Switched through the scene button's menu to a scene whose cursor stands at 0 with nothing
// focused, the panel shows nothing; the gauge of the next object shown there tells that cursor,
// not the one the last object was shown at.
TEST(WindowsInProgramUiTest, TheSettingsGaugeAfterASceneSwitchShowsTheNewScenesCursor) {
  const int code = AppTest::runProgram([](ProgramScript& s) {
    ASSERT_TRUE(placeFocused(s, L"図形"));
    s.edit->setCursorFrame(89);
    Component::SettingComponent& panel = Component::SettingComponent::get();
    ASSERT_EQ(panel.header.gauge.cursorFrame, 89);
    const std::shared_ptr<Edit::Scene> other = s.edit->project.findOrCreateScene(s.edit->project.newSceneId());
    other->name = L"第二";
    ASSERT_EQ(other->cursorFrame, 0);
    ASSERT_TRUE(s.chooseFromPopup(ProgramScript::centreOf(Component::EditComponent::get().sceneButton), 1, L"第二"));
    ASSERT_TRUE(s.runUntil([&] { return s.edit->currentScene == other; }));
    EXPECT_EQ(panel.targetObject, nullptr);
    ASSERT_TRUE(placeFocused(s, L"図形"));
    ASSERT_TRUE(s.runUntil([&] { return panel.targetObject != nullptr; }));
    EXPECT_EQ(panel.header.gauge.cursorFrame, 0);
  });
  EXPECT_EQ(code, 0);
}

// The middle of the separator strip right of every shown docked client (but those at the docking
// area's right edge) shows the separator colour on the screen (the shipped "WindowSeparator").
bool separatorsShownWhereTheLayoutPutsThem() {
  const Window::WindowService& windows = Window::WindowService::get();
  for (const Window::WindowClient* client : windows.dockedClients) {
    const Window::MouseRect& r = client->rect();
    const int32_t strip = Setting::Style::WindowSeparatorSize;
    if (client->hidden() || r.left + r.width + strip >= windows.dockingArea().width) continue;
    const Platform::Point p =
        Platform::clientToScreen(windows.mainWindow(), {r.left + r.width + strip / 2, r.top + r.height / 2});
    std::vector<uint8_t> rgb;
    if (!Input::captureScreen({p.x, p.y, p.x + 1, p.y + 1}, rgb)) return false;
    if (std::abs(rgb[0] - 0x10) > 2 || std::abs(rgb[1] - 0x10) > 2 || std::abs(rgb[2] - 0x10) > 2) return false;
  }
  return true;
}

// Every hidden tool window shown through "表示", one after the other, and hidden again, in the
// order shown and in the reverse order: while they show, the edit preview and the settings panel
// keep 240 pixels of width, with the separators on the screen where the layout puts them; once
// all are hidden again every window has the place it started with.
TEST(WindowsInProgramUiTest, ShowingAndHidingEveryToolWindowKeepsThePreviewAndThePanelUsable) {
  const int code = AppTest::runProgram([](ProgramScript& s) {
    Window::WindowClient* preview = s.windows->findClient(L"プレビュー編集")->client;
    Window::WindowClient& panel = Component::SettingComponent::get();
    Window::WindowClient& timeline = Component::EditComponent::get();
    // The windows an earlier test of this process left shown are hidden first.
    std::vector<Window::WindowClient*> tools, shown{preview, &panel, &timeline};
    for (Window::WindowClient* client : s.windows->clientsInOrder()) {
      if (std::find(shown.begin(), shown.end(), client) != shown.end()) continue;
      if (!client->hidden()) s.windows->switchClientVisible(client);
      tools.push_back(client);
    }
    ASSERT_GE(tools.size(), 8u);
    for (const Window::WindowClient* client : shown) ASSERT_FALSE(client->hidden());
    std::vector<Window::ClientLayout> start;
    for (const Window::WindowClient* client : shown) start.push_back(client->layout);
    ASSERT_GE(preview->rect().width, 240);
    ASSERT_GE(panel.rect().width, 240);
    const auto choose = [&](Window::WindowClient* tool, bool show) {
      SCOPED_TRACE(testing::PrintToString(tool->getTitle()));
      ASSERT_TRUE(s.chooseFromMenuBar(2, tool->getTitle()));
      ASSERT_TRUE(s.runUntil([&] { return tool->hidden() != show; }));
    };
    for (const bool sameOrder : {true, false}) {
      SCOPED_TRACE(sameOrder ? "hidden in the order shown" : "hidden in the reverse order");
      for (Window::WindowClient* tool : tools) {
        choose(tool, true);
        SCOPED_TRACE(testing::PrintToString(tool->getTitle()));
        EXPECT_GE(preview->rect().width, 240);
        EXPECT_GE(panel.rect().width, 240);
        EXPECT_TRUE(s.runUntil(separatorsShownWhereTheLayoutPutsThem));
      }
      for (size_t i = 0; i < tools.size(); ++i) choose(tools[sameOrder ? i : tools.size() - 1 - i], false);
      for (size_t i = 0; i < shown.size(); ++i) {
        const Window::ClientLayout& l = shown[i]->layout;
        EXPECT_NEAR(l.left, start[i].left, 1e-5f) << shown[i]->settingsSection();
        EXPECT_NEAR(l.top, start[i].top, 1e-5f) << shown[i]->settingsSection();
        EXPECT_NEAR(l.right, start[i].right, 1e-5f) << shown[i]->settingsSection();
        EXPECT_NEAR(l.bottom, start[i].bottom, 1e-5f) << shown[i]->settingsSection();
      }
      EXPECT_TRUE(s.runUntil(separatorsShownWhereTheLayoutPutsThem));
    }
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
