#pragma once

// The settings panel, the time-curve window and the text window docked side by side in a real
// main window under Xvfb, over a registry whose text object is "テキスト" with a text and a colour
// item and whose "標準描画" carries grouped X, Y and Z, and the helpers their tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemText.h"
#include "effect/MovementDefine.h"
#include "foundation/StyleValues.h"
#include "tests/ui/settings/SettingPanelTestSupport.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/tools/EffectTextSettingComponent.h"
#include "ui/tools/EffectTimeSettingComponent.h"
#include "ui/window/ShortcutManager.h"

namespace ToolSettingTest {

using namespace SettingTest;

inline constexpr const wchar_t* kTextEffect = L"テキスト";
inline constexpr const wchar_t* kDrawEffect = L"標準描画";
inline constexpr const wchar_t* kTimeMovement = L"直線移動(時間制御)";
inline constexpr uint32_t kAnchor = 0xe0e040, kAnchorSelect = 0x40e0e0, kAnchorIn = 0xe04040, kAnchorOut = 0x4040e0,
                          kFrameCursor = 0x40ff40, kBorder = 0x808080;
inline constexpr uint32_t kShift = 0xffe1, kControl = 0xffe3;
inline constexpr int32_t kUndo = Window::KeyCode::Ctrl | 'Z',
                         kRedo = Window::KeyCode::Ctrl | Window::KeyCode::Shift | 'Z';

// The text object: its text (empty unless another default is given), then its colour "文字色".
class TextObjectEffect : public RegistryTest::TestEffect {
 public:
  explicit TextObjectEffect(const Header& header, std::wstring defaultText = L"")
      : TestEffect(kTextEffect, header),
        text{items, L"テキスト", defaultText},
        header_(header),
        defaultText_(std::move(defaultText)) {}
  std::shared_ptr<Effect::EffectBase> create() const override {
    return std::make_shared<TextObjectEffect>(header_, defaultText_);
  }

  Effect::EffectItemText text;
  Effect::EffectItemColor color{items, L"文字色", 0xff0000};

 private:
  Header header_;
  std::wstring defaultText_;
};

// The standard drawing with its position: X, Y and Z grouped, then the zoom.
class DrawEffect : public RegistryTest::TestEffect {
 public:
  explicit DrawEffect(const Header& header) : TestEffect(kDrawEffect, header), header_(header) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<DrawEffect>(header_); }

  Effect::EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.01};
  Effect::EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.01};
  Effect::EffectItemNumber z{items, L"Z", 0, -2000, 2000, 0.01};
  Effect::EffectItemNumberGroup xyz{items, L"", {&x, &y, &z}};
  Effect::EffectItemNumber zoom{items, L"拡大率", 100, 0, 5000, 0.01};

 private:
  Header header_;
};

class ToolSettingFixture : public SettingPanelFixture {
 protected:
  void provideEffects(Effect::BuiltinEffectTable& effects) override {
    RegistryTest::provideBuiltins(effects);
    const auto& entries = effects.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::wstring_view key = entries[i].key;
      const RegistryTest::TestEffect::Header header = RegistryTest::builtinHeader(i);
      if (key == kTextEffect) {
        effects.provide(
            kTextEffect, [header] { return std::make_shared<TextObjectEffect>(header); }, typeid(TextObjectEffect));
      } else if (key == kDrawEffect) {
        effects.provide(
            kDrawEffect, [header] { return std::make_shared<DrawEffect>(header); }, typeid(DrawEffect));
      }
    }
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SettingPanelFixture::SetUp());
    System::IniFile& style = (*settings)->styleConf;
    for (const auto& [key, rgb] : {std::pair{"Anchor", kAnchor},
                                   {"AnchorSelect", kAnchorSelect},
                                   {"AnchorIn", kAnchorIn},
                                   {"AnchorOut", kAnchorOut},
                                   {"FrameCursor", kFrameCursor},
                                   {"Border", kBorder}}) {
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      style.getOrAddValue("Color", key).text = text;
    }
    // The panel at the left, the time-curve window at the top of the rest and the text window below it.
    System::IniFile& user = (*settings)->userSettings();
    struct Place {
      const char* section;
      const char* left;
      const char* top;
      const char* bottom;
      const char* area;
    };
    for (const Place& p :
         {Place{"Window.setting.time", "0", "0", "0.55", "2"}, {"Window.setting.text", "0.4", "0.55", "1", "4"}}) {
      for (const auto& [key, value] : {std::pair{"left", p.left},
                                       {"top", p.top},
                                       {"right", "1"},
                                       {"bottom", p.bottom},
                                       {"area", p.area},
                                       {"hide", "0"}}) {
        user.getOrAddValue(p.section, key).text = value;
      }
    }
    panel().layout.top = 0.55f;
    panel().layout.right = 0.4f;
    panel().layout.area = 0;
    shortcuts.emplace();
    (*shortcuts)
        ->registerShortcut(
            L"編集:元に戻す", L"元に戻す", kUndo, [this] { (*undo)->undo(); }, nullptr, 0);
    (*shortcuts)
        ->registerShortcut(
            L"編集:やり直す", L"やり直す", kRedo, [this] { (*undo)->redo(); }, nullptr, 0);
    timeHolder.emplace();
    textHolder.emplace();
    (*service)->updateLayout();
    ASSERT_FALSE(timeWindow().hidden());
    ASSERT_FALSE(textWindow().hidden());
    ASSERT_GE(timeWindow().rect().width, 420);
    ASSERT_GE(timeWindow().rect().height, 220 + Setting::Style::SettingItemHeight);
  }
  void TearDown() override {
    for (uint32_t key : {kShift, kControl}) Input::key(key, false);
    textHolder.reset();
    timeHolder.reset();
    shortcuts.reset();
    SettingPanelFixture::TearDown();
  }

  Component::EffectTimeSettingComponent& timeWindow() { return **timeHolder; }
  Component::EffectTimeSettingControl& editor() { return timeWindow().editor; }
  Component::EffectTextSettingComponent& textWindow() { return **textHolder; }
  Component::EffectTextSettingControl& textEditor() { return textWindow().editor; }

  // A text object holding the text, placed (not focused).
  std::shared_ptr<Edit::Object> placeText(int32_t layer, const std::wstring& text, int32_t end = 99) {
    std::shared_ptr<Edit::Object> o = scene->createObject(kTextEffect, layer, 0, end);
    scene->relayoutObjects();
    textEffect(*o).text.text = text;
    objects.push_back(o);
    return o;
  }
  static TextObjectEffect& textEffect(const Edit::Object& o) {
    return dynamic_cast<TextObjectEffect&>(*o.effects.at(0));
  }
  static DrawEffect& drawEffect(const Edit::Object& o) { return dynamic_cast<DrawEffect&>(*o.effects.at(1)); }
  const Effect::MovementBase& timeMovement() { return *(*registry)->findMovement(kTimeMovement).movement(); }
  // The item gets the movement that takes a time curve (with its linked group), without a scope.
  void giveTimeMovement(const Edit::Object& o, Effect::EffectItemNumber& item) { item.setMovement(timeMovement(), o); }

  // The editor at a size of its own: the graph is 20 pixels smaller each way.
  void sizeEditor(int32_t width, int32_t height) {
    editor().anchorW = width;
    editor().anchorH = height;
    Window::WindowControl::layoutChildren(timeWindow().controls);
    timeWindow().paint();
  }
  // A point of the editor (control coordinates) on the screen.
  Platform::Point editorScreen(int32_t x, int32_t y) {
    return screen(editor().controlRect.left + x, editor().controlRect.top + y);
  }
  uint32_t editorPixel(int32_t x, int32_t y) {
    return pixel(editor().controlRect.left + x, editor().controlRect.top + y);
  }
  // The row of the column (editor coordinates) in [top, bottom] whose pixel is nearest the colour.
  int32_t nearestRow(int32_t x, int32_t top, int32_t bottom, uint32_t rgb) {
    int32_t best = -1, bestDistance = 1 << 30;
    for (int32_t y = top; y <= bottom; ++y) {
      const int32_t d = colorDistance(editorPixel(x, y), rgb);
      if (d < bestDistance) best = y, bestDistance = d;
    }
    return best;
  }
  static int32_t colorDistance(uint32_t a, uint32_t b) {
    int32_t sum = 0;
    for (int shift : {0, 8, 16})
      sum += std::abs(static_cast<int32_t>((a >> shift) & 0xff) - static_cast<int32_t>((b >> shift) & 0xff));
    return sum;
  }
  void press(Platform::Point at) {
    Input::movePointer(at.x, at.y);
    settle();
    Input::button(1, true);
    settle();
  }
  void release() {
    Input::button(1, false);
    settle();
  }
  void tap(uint32_t keysym) {
    Input::key(keysym, true);
    Input::key(keysym, false);
    settle();
  }
  size_t undoSteps() const { return scene->undoGroups.size() - scene->redoCount; }

  std::optional<System::Singleton<Window::ShortcutManager>> shortcuts;
  std::optional<System::Singleton<Component::EffectTimeSettingComponent>> timeHolder;
  std::optional<System::Singleton<Component::EffectTextSettingComponent>> textHolder;
};

}  // namespace ToolSettingTest
