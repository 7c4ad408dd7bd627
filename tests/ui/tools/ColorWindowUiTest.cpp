// The colour window beside the docked settings panel in a real main window under Xvfb: opened from
// a colour row's icon, edited by presses and drags on the ring and the square, one undo step per
// gesture, its swatch, markers and eyedropper checked at known pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "foundation/ColorText.h"
#include "foundation/FileName.h"
#include "graphics/ColorConvert.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageBox.h"
#include "project/EditCommandObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SyntheticTyping.h"
#include "tests/ui/control/LineInkSupport.h"
#include "tests/ui/settings/SettingPanelTestSupport.h"
#include "tests/ui/tools/ToolSettingTestSupport.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/tools/EffectColorSettingComponent.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace SettingTest;
using Component::EffectColorCircleControl;
using Component::EffectColorSettingComponent;
using ToolSettingTest::kTextEffect;
using ToolSettingTest::TextObjectEffect;
// Marker colours that neither the ring nor a red square contains.
constexpr uint32_t kAnchor = 0x4080c8, kAnchorEdge = 0x204060, kAnchorHover = 0xc88040;

// Runs the colour window beside the settings panel on a text object whose colour starts as red.
// SetUp builds the window hidden, and openFromIcon shows it with a click in the panel's colour row
// and updates the layout, after which circlePoint can turn ring and square positions into window
// coordinates. The tests press, drag or call the window directly, then compare the item's value,
// the window's own colours, the number of undo groups and the drawn pixels, which have to agree.
// The palette tests and the tests at two screen scales build on this same setup.
class ColorWindowUiTest : public SettingPanelFixture {
 protected:
  // Provides the built-in effects first and then the text effect again with a type that holds
  // "abc"; the second call has to come later to take the place of the first.
  void provideEffects(Effect::BuiltinEffectTable& effects) override {
    RegistryTest::provideBuiltins(effects);
    const auto& entries = effects.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (std::wstring_view(entries[i].key) != kTextEffect) continue;
      // The header is made from the entry's index and copied into the factory, which runs long
      // after this loop has ended.
      const RegistryTest::TestEffect::Header header = RegistryTest::builtinHeader(i);
      // The text object of these tests holds "abc".
      effects.provide(
          kTextEffect, [header] { return std::make_shared<TextObjectEffect>(header, L"abc"); },
          typeid(TextObjectEffect));
    }
  }
  void SetUp() override {
    // A fatal failure inside the base SetUp ends just that function, so it is checked here;
    // otherwise the lines below would use services that were not set up.
    ASSERT_NO_FATAL_FAILURE(SettingPanelFixture::SetUp());
    // The marker colours and the window's place are written before the window is built, so that it
    // finds them from the start.
    for (const auto& [key, rgb] :
         {std::pair{"Anchor", kAnchor}, {"AnchorEdge", kAnchorEdge}, {"AnchorHover", kAnchorHover}}) {
      // Six hex digits and the terminating zero need 7 of the 8 bytes. The format keeps leading
      // zeros, so a colour always has six digits.
      char text[8];
      std::snprintf(text, sizeof text, "%06x", rgb);
      (*settings)->styleConf.getOrAddValue("Color", key).text = text;
    }
    System::IniFile& user = (*settings)->userSettings();
    for (const auto& [key, value] :
         {std::pair{"left", "0.5"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}, {"area", "4"}, {"hide", "1"}}) {
      user.getOrAddValue("Window.setting.color", key).text = value;
    }
    // The panel ends at half the width, where the stored layout of the colour window begins.
    panel().layout.right = 0.5f;
    colorHolder.emplace();
    (*service)->updateLayout();
    // The window must start hidden, or the tests that open it by the icon would prove nothing.
    ASSERT_TRUE(window_().hidden());
    text = scene->createObject(kTextEffect, 0, 0, 59);
    scene->relayoutObjects();
    objects.push_back(text);
    // Focus makes the panel show the object's rows, and colorRow() needs them.
    focus(text);
    ASSERT_EQ(panel().targetObject, text);
  }
  void TearDown() override {
    // The window goes before the base fixture takes down what it was built on, and the test's own
    // hold on the object is given up as well.
    colorHolder.reset();
    text.reset();
    SettingPanelFixture::TearDown();
  }

  EffectColorSettingComponent& window_() { return **colorHolder; }
  TextObjectEffect& effectOf(const Edit::Object& o) { return dynamic_cast<TextObjectEffect&>(*o.effects.front()); }
  // A colour may be unset; that gives "none", so it cannot be mistaken for black, which is
  // "000000".
  std::string colorOf(const Effect::EffectItemColor& c) {
    return c.none ? "none" : System::toColorHexText(c.red, c.green, c.blue);
  }
  // Looks the row up anew on each call, so no test keeps a pointer to a control that the panel may
  // have replaced. A missing control or one of another type gives null and throws, which fails the
  // test instead of crashing it.
  Component::EffectItemColorControl& colorRow() {
    Component::EffectItemBaseControl* found =
        panel().findItemControl(*panel().effectSettings.front(), &effectOf(*text).color);
    auto* row = dynamic_cast<Component::EffectItemColorControl*>(found);
    if (!row) throw std::runtime_error("no colour row");
    return *row;
  }
  // Tests compare this with a count taken earlier, because the setup may have left groups of its
  // own.
  size_t undoSteps() const { return scene->undoGroups.size(); }
  // Moves first, so the control under the pointer is known when the button goes down, and returns
  // after the events have been handled.
  void press(int32_t x, int32_t y) {
    moveTo(x, y);
    Input::button(1, true);
    settle();
  }
  void release() {
    Input::button(1, false);
    settle();
  }
  void click(int32_t x, int32_t y) {
    press(x, y);
    release();
  }
  // Opens the window from the colour row's icon.
  void openFromIcon() {
    // The icon's middle is clicked. The layout is updated afterwards because the window that has
    // just appeared needs its rectangles before a test asks for points in it.
    const Window::MouseRect& icon = colorRow().label.iconArea.rect;
    click(icon.left + icon.width / 2, icon.top + icon.height / 2);
    (*service)->updateLayout();
    settle();
  }
  // A point of the circle control at box coordinates (x, y).
  Platform::Point circlePoint(int32_t x, int32_t y) {
    // The ring's box is centred in the control, so its own offset is added. In a control of 300 x
    // 200 the box starts at (51, 1), and box point (99, 12) is (150, 13) from the control's
    // corner.
    const EffectColorCircleControl& c = window_().circle;
    return {c.controlRect.left + c.geometry.left + x, c.controlRect.top + c.geometry.top + y};
  }
  // Whether the window's back buffer shows the colour (within 6 a channel) in the rectangle.
  bool areaShows(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t p = pixel(x, y);
        bool near = true;
        // All three channels must be close: 0x4683c2 passes for 0x4080c8 with differences of 6, 3
        // and 6, while 7 in one channel is too much.
        for (int shift : {16, 8, 0}) {
          near = near && std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) <= 6;
        }
        if (near) return true;
      }
    }
    return false;
  }

  // Optional, so that SetUp can build the window after the settings are written and TearDown can
  // destroy it before the base fixture ends.
  std::optional<System::Singleton<EffectColorSettingComponent>> colorHolder;
  std::shared_ptr<Edit::Object> text;
};

TEST_F(ColorWindowUiTest, TheRowIconOpensTheWindowOnItsItem) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  ASSERT_FALSE(w.hidden());
  EXPECT_GT(w.rect().width, 300);
  // The window must point at the item inside this very effect, not at a copy; the later writes
  // depend on it.
  EXPECT_EQ(w.target.item, &effectOf(*text).color);
  EXPECT_EQ(w.caption.titleText.text, L"テキスト [文字色]");
  EXPECT_TRUE(colorRow().label.iconActive) << "the row marks the item the window edits";
  const System::ColorRGBA red{1, 0, 0, 1};
  EXPECT_EQ(w.currentColor, red);
  // Choosing a target sets both colours: the one being edited and the one kept to return to.
  EXPECT_EQ(w.startColor, red);
}

TEST_F(ColorWindowUiTest, APressOnTheRingAndADragInTheSquareAreOneUndoStepEach) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  const EffectColorCircleControl::Geometry& g = w.circle.geometry;
  ASSERT_GT(g.diameter, 100);
  const Effect::EffectItemColor& item = effectOf(*text).color;
  const size_t steps = undoSteps();

  // The ring's top shows the base angle's hue: with saturation and value kept, yellow.
  const Platform::Point top = circlePoint(g.diameter / 2, g.ring / 2);
  click(top.x, top.y);
  // The angle at the top is 60 degrees, and red has full saturation and value, so the hue change
  // alone gives ffff00.
  EXPECT_EQ(colorOf(item), "ffff00");
  EXPECT_EQ(undoSteps(), steps + 1);
  // Counted after the ring press, because a new hue changes the square and with it the image; the
  // drag below must not add to it.
  const uint64_t builds = w.circle.rebuildCount;

  // From the square's middle to past its lower-left corner: saturation and value 0.
  const Platform::Point middle = circlePoint(g.diameter / 2, g.diameter / 2);
  press(middle.x, middle.y);
  // Four pixels outside the square: a drag that began inside goes on there and its values are
  // clamped to 0.
  const Platform::Point corner = circlePoint(g.offset - 4, g.offset + g.side + 4);
  // A stop on the way gives the drag a value in between, which must not become an undo step of its
  // own.
  moveTo((middle.x + corner.x) / 2, (middle.y + corner.y) / 2);
  moveTo(corner.x, corner.y);
  release();
  EXPECT_EQ(colorOf(item), "000000");
  EXPECT_EQ(undoSteps(), steps + 2) << "the whole drag is one step";
  EXPECT_EQ(w.circle.rebuildCount, builds) << "saturation and value leave the ring image alone";
  // Black has no hue of its own, so the window remembers 60 degrees; otherwise the ring's marker
  // would jump to red.
  EXPECT_FLOAT_EQ(w.keptHue, 60.0f / 360.0f) << "black keeps the hue";

  // The swatch shows black, its corner the colour the target had when it was chosen.
  const Window::MouseRect& p = w.preview.controlRect;
  // Two places in the swatch: near the upper left the current colour, 3 pixels from the lower
  // right corner the starting one.
  EXPECT_EQ(pixel(p.left + 4, p.top + 4), 0x000000u);
  EXPECT_EQ(pixel(p.left + p.width - 3, p.top + p.height - 3), 0xff0000u);

  (*undo)->undo();
  // One undo crosses the whole drag, from black back to the yellow of the ring press.
  EXPECT_EQ(colorOf(item), "ffff00");
  EXPECT_EQ(colorOf(effectOf(*text).color), "ffff00");
  (*undo)->undo();
  EXPECT_EQ(colorOf(item), "ff0000");
  const System::ColorRGBA red{1, 0, 0, 1};
  EXPECT_EQ(w.currentColor, red) << "the undo scope reloads the window";
}

TEST_F(ColorWindowUiTest, TheMarkersSitAtTheKeptHueAndSaturationValue) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  const EffectColorCircleControl::Geometry& g = w.circle.geometry;
  // Red with the top at 60 degrees: the hue marker sits 60 degrees left of the top.
  const float theta = (0.0f - 60.0f / 360.0f) * 6.2831853f;
  // The radius of the middle of the band. With a diameter of 198 and a ring of 24 it is 87, and 60
  // degrees to the left gives about (23, 55) in the box.
  const float reach = (g.diameter - g.ring) / 2.0f;
  const Platform::Point hue = circlePoint(static_cast<int32_t>(g.diameter / 2.0f + reach * std::sin(theta)),
                                          static_cast<int32_t>(g.diameter / 2.0f - reach * std::cos(theta)));
  EXPECT_TRUE(areaShows(hue.x - 4, hue.y - 4, hue.x + 5, hue.y + 5, kAnchor));
  const Platform::Point top = circlePoint(g.diameter / 2, g.ring / 2);
  // The top must be free of the marker, or the check above could not tell a marker drawn at the
  // wrong angle.
  EXPECT_FALSE(areaShows(top.x - 4, top.y - 4, top.x + 5, top.y + 5, kAnchor));
  EXPECT_TRUE(areaShows(top.x, top.y, top.x + 1, top.y + 1, 0xffff00)) << "the ring's top at 60 degrees";
  // Saturation 1 and value 1: the square's top-right corner.
  const int32_t right = g.offset + g.side / 2 + g.side / 2, upper = g.offset;
  const Platform::Point sv = circlePoint(right, upper);
  EXPECT_TRUE(areaShows(sv.x - 5, sv.y - 5, sv.x + 6, sv.y + 6, kAnchor));
  // The edge colour is looked for one pixel further out, as it surrounds the marker.
  EXPECT_TRUE(areaShows(sv.x - 6, sv.y - 6, sv.x + 7, sv.y + 7, kAnchorEdge));

  // A new base angle (as the option dialog sets it) rebuilds the ring: red at the top, and the hue
  // marker with it.
  const uint64_t builds = w.circle.rebuildCount;
  w.ColorCircleAngle = 0;
  // The ring is kept as an image. Setting the angle does not touch that image, so it is marked as
  // outdated and the next paint builds it again.
  w.circle.invalidateImage();
  w.circle.paint();
  settle();
  EXPECT_EQ(w.circle.rebuildCount, builds + 1);
  // Red has hue 0, and with a base angle of 0 its marker belongs at the very top.
  EXPECT_TRUE(areaShows(top.x - 4, top.y - 4, top.x + 5, top.y + 5, kAnchor));
  // A little clockwise of the top the hue has grown: red with some green, no blue.
  const Platform::Point beside = circlePoint(g.diameter / 2 + 8, g.ring / 2);
  const uint32_t near = pixel(beside.x, beside.y);
  EXPECT_GE(near >> 16, 250u);
  EXPECT_GT((near >> 8) & 0xff, 5u);
  EXPECT_LT((near >> 8) & 0xff, 60u);
  EXPECT_LE(near & 0xff, 6u);
}

TEST_F(ColorWindowUiTest, TheEyedropperTakesThePixelOfAClickElsewhere) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  const size_t steps = undoSteps();
  const Control::BitmapButtonControl& pick = *w.caption.bitmapButtons[1];
  click(pick.visibleRect.left + pick.visibleRect.width / 2, pick.visibleRect.top + pick.visibleRect.height / 2);
  // The caption carries the instruction while a pick is pending and returns to the item's name
  // after the click.
  EXPECT_EQ(w.caption.titleText.text, L"マウスクリックで色を取得");
  // The strip under the caption shows the style's background.
  const Window::MouseRect& spot = w.strip.visibleRect;
  const int32_t x = spot.left + spot.width / 2, y = spot.top + spot.height / 2;
  // The colour under the pointer is checked first, so a wrong pick below cannot come from a wrong
  // background.
  ASSERT_EQ(pixel(x, y), PopupTest::kBackground);
  click(x, y);
  // The picked pixel is written to the item as one undo step, although the click landed on the
  // colour window itself.
  EXPECT_EQ(colorOf(effectOf(*text).color), "103050");
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(w.caption.titleText.text, L"テキスト [文字色]");
}

TEST_F(ColorWindowUiTest, GreysKeepTheHueBlackKeepsTheSaturationAndATypedHueStaysOnAGrey) {
  EffectColorSettingComponent& w = window_();
  struct Case {
    System::ColorRGBA color;
    System::ColorRGBA current;  // what the window holds afterwards
    float hue, saturation, value;
  };
  const float orange = 1.0f / 12;
  // The cases build on each other. Black leaves hue and saturation open, so both are kept from
  // orange; grey has saturation 0 but no hue, so the hue alone is kept.
  const Case cases[] = {
      {{1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, orange, 1, 1},
      {{0, 0, 0, 1}, {0, 0, 0, 1}, orange, 1, 0},
      {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, orange, 0, 0.5f},
      // The same bytes: nothing changes, the colour itself included.
      {{0.502f, 0.5f, 0.503f, 1}, {0.5f, 0.5f, 0.5f, 1}, orange, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.color.r << "," << c.color.g << "," << c.color.b);
    // In the last case 0.502, 0.5 and 0.503 all become byte 128, the same as the grey before, so
    // the window keeps the exact 0.5 it holds.
    w.setCurrentColor(c.color);
    EXPECT_EQ(w.currentColor, c.current);
    EXPECT_FLOAT_EQ(w.keptHue, c.hue);
    EXPECT_FLOAT_EQ(w.keptSaturation, c.saturation);
    EXPECT_FLOAT_EQ(w.keptValue, c.value);
  }
  // H typed while S is 0: the colour stays grey, the hue stays where it was typed.
  Control::SliderInputControl& h = *w.hsvInput.sliders[0];
  // The callback is called by hand after the value is set, as a change made in the slider would
  // do.
  h.setValue(200);
  h.onChange(h);
  EXPECT_FLOAT_EQ(w.keptHue, 200.0f / 360.0f);
  EXPECT_EQ(Media::convertColorToBytes(w.currentColor), (std::array<uint8_t, 3>{128, 128, 128}));
  // Computing the hue again from a grey would give 0 and throw the slider back; it has to stay at
  // the typed 200.
  EXPECT_DOUBLE_EQ(h.getValue(), 200.0);
  EXPECT_DOUBLE_EQ(w.rgbInput.sliders[0]->getValue(), 128.0);
}

TEST_F(ColorWindowUiTest, TheIconEditsTheSelectedTwinsAndTheCaptionMenusChoiceOnlyTheFocusObject) {
  auto second = scene->createObject(kTextEffect, 1, 0, 59);
  scene->relayoutObjects();
  objects.push_back(second);
  // Both text objects are selected before the icon is clicked, so the window takes the same item
  // of the second object as well.
  for (const auto& o : {text, second}) scene->selection.add(*scene, o);
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  EXPECT_EQ(w.caption.titleText.text, L"テキスト [文字色] (複数)");
  const EffectColorCircleControl::Geometry& g = w.circle.geometry;
  const size_t steps = undoSteps();
  const Platform::Point top = circlePoint(g.diameter / 2, g.ring / 2);
  click(top.x, top.y);
  EXPECT_EQ(colorOf(effectOf(*text).color), "ffff00");
  EXPECT_EQ(colorOf(effectOf(*second).color), "ffff00");
  // Two objects change, yet one step is recorded, and one undo turns both back.
  EXPECT_EQ(undoSteps(), steps + 1);
  (*undo)->undo();
  EXPECT_EQ(colorOf(effectOf(*second).color), "ff0000");

  Effect::EffectItemColor* item = &effectOf(*text).color;
  // The list of other effects is left empty here, so the second object must stay as it is even
  // though it is still selected.
  w.setTargetItem({text, text->effects.front(), item, {}}, item, false);
  EXPECT_EQ(w.caption.titleText.text, L"テキスト [文字色]");
  // The ring's bottom lies 180 degrees from the top: 60 + 180 = 240, which is blue.
  const Platform::Point bottom = circlePoint(g.diameter / 2, g.diameter - g.ring / 2);
  click(bottom.x, bottom.y);
  EXPECT_EQ(colorOf(effectOf(*text).color), "0000ff");
  EXPECT_EQ(colorOf(effectOf(*second).color), "ff0000");
}

TEST_F(ColorWindowUiTest, ATargetThatLeftTheProjectIsDroppedBeforeItIsWritten) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  // The effect replaced (as an undo of a switch does): the reload lets it go.
  const std::shared_ptr<Effect::EffectBase> old = text->effects.front();
  // The object now holds a new effect of the same kind, so the window's item belongs to an effect
  // that is no longer part of the object.
  text->effects.front() = old->create();
  w.reloadTargetColor();
  EXPECT_EQ(w.target.item, nullptr);
  EXPECT_EQ(w.caption.titleText.text, L"色設定");
  // The first effect is put back so that the second half starts again from a target that can be
  // opened.
  text->effects.front() = old;

  // The object deleted: the next change writes nothing and records nothing.
  openFromIcon();
  ASSERT_EQ(w.target.item, &effectOf(*text).color);
  Edit::EditCommand::deleteObject();
  // Layer -1 marks an object outside the scene. The test's own pointer keeps it alive, so its
  // colour can still be read below.
  ASSERT_EQ(text->layer, -1);
  const size_t steps = undoSteps();
  // This changes the window's colour alone; applyColor is the call that would write it, and it has
  // to notice that the target has gone.
  w.setCurrentColor({0, 0, 1, 1});
  w.applyColor();
  EXPECT_EQ(w.target.item, nullptr);
  EXPECT_EQ(colorOf(effectOf(*text).color), "ff0000");
  EXPECT_EQ(undoSteps(), steps);
  EXPECT_EQ(w.caption.titleText.text, L"色設定");
}

TEST_F(ColorWindowUiTest, TheSwatchCornerSwapsBothColoursInOneUndoStep) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  const EffectColorCircleControl::Geometry& g = w.circle.geometry;
  const Platform::Point top = circlePoint(g.diameter / 2, g.ring / 2);
  click(top.x, top.y);
  ASSERT_EQ(colorOf(effectOf(*text).color), "ffff00");
  const size_t steps = undoSteps();
  const Window::MouseRect& p = w.preview.visibleRect;
  // Four pixels in from the lower right corner is the part of the swatch that shows the starting
  // colour.
  click(p.left + p.width - 4, p.top + p.height - 4);
  const System::ColorRGBA red{1, 0, 0, 1}, yellow{1, 1, 0, 1};
  EXPECT_EQ(colorOf(effectOf(*text).color), "ff0000");
  EXPECT_EQ(w.currentColor, red);
  // The colours change places: the yellow just edited becomes the one to return to.
  EXPECT_EQ(w.startColor, yellow);
  EXPECT_EQ(undoSteps(), steps + 1);
  (*undo)->undo();
  EXPECT_EQ(colorOf(effectOf(*text).color), "ffff00");
  EXPECT_EQ(w.currentColor, yellow);
  // The undo has to bring back both halves of the swap; with the item alone restored, the corner
  // would show yellow twice.
  EXPECT_EQ(w.startColor, red);
  // The same colour in both: a click changes nothing, so the swap can still be redone.
  w.startColor = w.currentColor;
  // Nothing would change, so no step may be recorded: a new one would discard the undone swap, and
  // the redo below would have nothing to bring back.
  click(p.left + p.width - 4, p.top + p.height - 4);
  EXPECT_EQ(colorOf(effectOf(*text).color), "ffff00");
  (*undo)->redo();
  EXPECT_EQ(colorOf(effectOf(*text).color), "ff0000");
}

TEST_F(ColorWindowUiTest, WhileShownItFollowsTheFocusToTheFirstColourOfTheInputEffect) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  auto second = scene->createObject(kTextEffect, 1, 0, 59);
  scene->relayoutObjects();
  objects.push_back(second);
  // Written directly to give the second object a colour that differs from the first: ff8000.
  effectOf(*second).color.green = 0x80;
  focus(second);
  EXPECT_EQ(w.target.item, &effectOf(*second).color);
  // Following the focus edits the focused object alone, without any others that hold the same
  // item.
  EXPECT_TRUE(w.target.otherEffects.empty());
  const System::ColorRGBA orange{1, 0x80 / 255.0f, 0, 1};
  EXPECT_EQ(w.startColor, orange);
  // A figure has no colour in its input effect: the target goes, the caption shows the title.
  focus(place(2, {}));
  EXPECT_EQ(w.target.item, nullptr);
  EXPECT_EQ(w.caption.titleText.text, L"色設定");
}

TEST_F(ColorWindowUiTest, TheCaptionMenuExplainsWhyItHasNothingToOffer) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  // A figure is focused but offers no colour; later nothing is focused at all. The two cases have
  // texts of their own.
  focus(place(2, {}));
  w.showTargetMenu();
  EXPECT_EQ(Window::ToolTips::text(), L"色の設定対象項目がありません");
  EXPECT_EQ(Window::ToolTips::storedTimeout(), 3000);
  focus(nullptr);
  w.showTargetMenu();
  EXPECT_EQ(Window::ToolTips::text(), L"設定対象のオブジェクトをフォーカスすると表示されます");
  // The tip belongs to the whole program, so it is taken down before the next test looks at it.
  Window::ToolTips::hide();
}

TEST_F(ColorWindowUiTest, ANarrowWindowGivesTheRgbSlidersTheWholeWidth) {
  openFromIcon();
  EffectColorSettingComponent& w = window_();
  EXPECT_GT(w.hsvInput.controlRect.width, 0);
  // The colour window shrinks to the last fifth of the width, and the panel's right edge moves
  // along so that the two still meet.
  w.layout.left = 0.8f;
  panel().layout.right = 0.8f;
  (*service)->updateLayout();
  const Window::MouseRect& r = w.rect();
  ASSERT_LT(r.width, 200);
  // Width 0 means that the second group of sliders gets no room; the RGB group then runs to the
  // window's right margin.
  EXPECT_EQ(w.hsvInput.controlRect.width, 0);
  EXPECT_EQ(w.rgbInput.controlRect.left + w.rgbInput.controlRect.width, r.left + r.width - w.marginWidth);
}

TEST(ColorPaletteTest, CellsFromPoints) {
  struct Case {
    int32_t x, y, cell;
  };
  // 200 x 160: cells of 25 x 20.
  for (const Case& c : {Case{0, 0, 0}, {25, 0, 1}, {30, 45, 17}, {199, 159, 63}, {-5, -5, 0}, {400, 400, 63}}) {
    EXPECT_EQ(Component::EffectColorPaletteControl::cellAt(c.x, c.y, 200, 160), c.cell) << c.x << "," << c.y;
  }
}

class ColorPaletteUiTest : public ColorWindowUiTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ColorWindowUiTest::SetUp());
    // Two palettes: "L.a" is name a with label L and has a named and an unnamed entry, "b" has one
    // named entry. The files must be written before reload() reads them.
    writePalette(L"L.a", "0=ff0000|fire\n1=00ff00\n");
    writePalette(L"b", "0=0000ff|sea\n");
    reload();
  }
  std::filesystem::path palettePath(const std::wstring& key) {
    std::wstring path = L"%Default%/" + key + L".palette";
    System::FileName::expandVariable(path);
    return std::filesystem::path(path);
  }
  void writePalette(const std::wstring& key, const std::string& text) {
    std::filesystem::create_directories(palettePath(key).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the palettes are loaded.
    std::ofstream(palettePath(key), std::ios::binary) << text;
  }
  void reload() {
    // Loading alone does not choose a palette, so each reload starts again from "L.a".
    Effect::EffectService::get().palettes().loadPalettes();
    window_().palette.changePalette(L"L.a");
  }
  // Answers the name dialog from the list, then Cancel; records what it showed.
  void answerNames(Component::EffectColorPaletteControl::NameDialog& slot,
                   std::vector<Component::EffectColorPaletteControl::NameAndLabel> answers) {
    // The answers and the counter n live inside the callback, so it stays usable after this call
    // returns. Once the list is used up it answers Cancel, which ends any loop that keeps asking.
    slot = [this, answers, n = size_t{0}](const wchar_t*,
                                          const Component::EffectColorPaletteControl::NameAndLabel& shown,
                                          const std::vector<std::wstring>&) mutable
        -> std::optional<Component::EffectColorPaletteControl::NameAndLabel> {
      shownNames.push_back(shown.label + L"|" + shown.name);
      if (n >= answers.size()) return std::nullopt;
      return answers[n++];
    };
  }

  // The texts of the cell menu a context click opens, each with whether it is greyed; the menu is
  // closed with Esc.
  std::vector<std::pair<std::wstring, bool>> openCellMenu(int32_t cell) {
    Component::EffectColorPaletteControl& palette = window_().palette;
    std::vector<std::pair<std::wstring, bool>> items;
    bool shown = false, read = false;
    int32_t passes = 0;
    // onContextMenu returns when the menu has closed, and this condition is called again while it
    // is open. The flag shown is set first, so those inner calls read the menu instead of opening
    // another.
    runUntil([&] {
      if (!shown) {
        shown = true;
        // The hovered cell is set by hand; the menu then acts on it without a pointer above the
        // palette.
        palette.hoverCell = cell;
        palette.onContextMenu(0, 0);
        return true;
      }
      const Platform::MenuHandle menu = Window::popupMenuTracked;
      Platform::Rect first{};
      // Until the first item has a rectangle the menu is not on the screen yet, and the condition
      // waits for the next call.
      if (!menu || !Platform::getMenuItemRectByPosition(menu, 0, first)) return false;
      if (!read) {
        read = true;
        for (int32_t i = 0; i < Platform::getMenuItemCount(menu); ++i) {
          std::wstring text;
          Platform::getMenuItemTextByPosition(menu, i, text);
          const int32_t state = Platform::getMenuItemStateByPosition(menu, i);
          // A negative state means that the lookup failed. Its bits would include the greyed one,
          // so it is ruled out first.
          items.emplace_back(text, state >= 0 && (state & Platform::MenuGrayed) != 0);
        }
      }
      // Esc is sent on pass 1 and then on 21, 41 and so on, in case the menu was not ready to take
      // the first one.
      if (++passes % 20 == 1) {
        Input::key(0xff1b, true);
        Input::key(0xff1b, false);
      }
      return false;
    });
    return items;
  }

  std::vector<std::wstring> shownNames;
};

TEST_F(ColorPaletteUiTest, TheCellMenuGreysClearingOnAnEntryWithoutAPresetName) {
  Component::EffectColorPaletteControl& palette = window_().palette;
  using Items = std::vector<std::pair<std::wstring, bool>>;
  const Items named = openCellMenu(0);
  // Separators count as items with an empty text, which makes seven in all.
  EXPECT_EQ(named, (Items{{L"現在の色を登録", false},
                          {L"", false},
                          {L"コピー", false},
                          {L"貼り付け", false},
                          {L"", false},
                          {L"プリセット名を設定", false},
                          {L"プリセット名を解除", false}}));
  const Items unnamed = openCellMenu(1);
  // The size is asserted first, because back() on an empty list is undefined.
  ASSERT_EQ(unnamed.size(), 7u);
  EXPECT_TRUE(unnamed.back().second) << "nothing to clear";
  EXPECT_FALSE(palette.menuOpen);
  EXPECT_EQ(palette.hoverCell, -1) << "the pointer is taken to have left once the menu closed";
}

TEST_F(ColorPaletteUiTest, TheHintNamesThePresetThePaletteWithItsLabelAndTheBytes) {
  Component::EffectColorPaletteControl& palette = window_().palette;
  EXPECT_EQ(window_().SelectPalette, L"L.a");
  // The key "L.a" is shown as name and label, "a (L)". The line for the preset appears just for an
  // entry that has one.
  EXPECT_EQ(palette.cellToolTip(0), L"プリセット名 : fire\nパレット : a (L)\nR : 255\nG : 0\nB : 0");
  EXPECT_EQ(palette.cellToolTip(1), L"パレット : a (L)\nR : 0\nG : 255\nB : 0");
  palette.changePalette(L"gone");
  EXPECT_EQ(window_().SelectPalette, L"L.a") << "an unknown key falls back to the first palette";
}

TEST_F(ColorPaletteUiTest, CreatingOverATakenNameAsksUntilConfirmedAndCopiesOnlyColours) {
  Component::EffectColorPaletteControl& palette = window_().palette;
  answerNames(palette.paletteNameDialog, {{L"b", L""}, {L"b", L""}});
  TestSupport::MessageBoxRecorder boxes;
  // Cancel refuses to overwrite and leads back to the name dialog; OK on the second round goes
  // through.
  boxes.script = {Platform::MessageBox::ResultCancel, Platform::MessageBox::ResultOk};
  palette.createPalette();
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_NE(boxes.requests[0].text.find("上書きしますか"), std::string::npos);
  EXPECT_EQ(shownNames, (std::vector<std::wstring>{L"|", L"|b"})) << "the texts come back as entered";
  const auto b = Effect::EffectService::get().palettes().findPalette(L"b");
  ASSERT_NE(b, nullptr);
  // The new palette takes its colours from "L.a", so entry 0 is red. The name "fire" stays behind,
  // since a preset name belongs to one entry at a time.
  EXPECT_EQ(b->entries[0].color, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(b->entries[0].name, L"");
  EXPECT_EQ(window_().SelectPalette, L"b");
}

TEST_F(ColorPaletteUiTest, RenamingAsksOnlyBeforeItWouldReplaceAnotherFile) {
  Component::EffectColorPaletteControl& palette = window_().palette;
  writePalette(L"Red", "0=110000\n");
  reload();
  palette.changePalette(L"Red");
  TestSupport::MessageBoxRecorder boxes(Platform::MessageBox::ResultOk);
  // Only the case changes and no file has the new name: no question.
  answerNames(palette.paletteNameDialog, {{L"red", L""}});
  palette.renamePalette();
  EXPECT_TRUE(boxes.requests.empty());
  EXPECT_EQ(shownNames.front(), L"|Red");
  // Both spellings are checked, since on a file system that tells cases apart a rename could leave
  // the old file beside the new one.
  EXPECT_TRUE(std::filesystem::exists(palettePath(L"red")));
  EXPECT_FALSE(std::filesystem::exists(palettePath(L"Red")));
  // Now "Red" again, while "red" exists: another file, so the question comes first.
  writePalette(L"Red", "0=220000\n");
  reload();
  palette.changePalette(L"Red");
  answerNames(palette.paletteNameDialog, {{L"red", L""}});
  palette.renamePalette();
  // A single question for the second rename; the first one had asked none.
  EXPECT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(window_().SelectPalette, L"red");
  std::ifstream in(palettePath(L"red"), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The content of the renamed palette replaced the other file: 220000 is there and 110000 is
  // gone.
  EXPECT_EQ(content, "0=220000\n");
}

TEST_F(ColorPaletteUiTest, APresetNameOfAnotherPaletteMovesOnlyAfterTheQuestion) {
  Component::EffectColorPaletteControl& palette = window_().palette;
  TestSupport::MessageBoxRecorder boxes;
  boxes.script = {Platform::MessageBox::ResultCancel, Platform::MessageBox::ResultOk};
  // The first answer meets Cancel and the dialog comes back, so the same name is entered a second
  // time.
  answerNames(palette.presetNameDialog, {{L"sea", L"水"}, {L"sea", L"水"}});
  palette.editPresetName(1);
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_NE(boxes.requests[0].text.find("変更しますか"), std::string::npos);
  Effect::PaletteManager& palettes = Effect::EffectService::get().palettes();
  // The name has moved: entry 1 of "L.a" holds it and the entry in "b" has none, so it still
  // points to a single colour.
  EXPECT_EQ(palettes.findPalette(L"L.a")->entries[1].name, L"sea");
  EXPECT_EQ(palettes.findPalette(L"b")->entries[0].name, L"") << "the other entry lost it";
  // Its own name again: no question.
  answerNames(palette.presetNameDialog, {{L"sea", L"水"}});
  palette.editPresetName(1);
  // Still 2, the count from before: the entry that already owns the name is no conflict.
  EXPECT_EQ(boxes.requests.size(), 2u);
}

// The panel and the colour window with the row heights and fonts of the shipped style.conf, on a
// 96 DPI screen and on a 144 DPI screen with "HighDpiMode" on.
class ShippedRowsUiTest : public ColorWindowUiTest, public testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    // Both values must be set before the base SetUp, which prepares the screen and the style.
    screenDpi = GetParam();
    shippedRows = true;
    ASSERT_NO_FATAL_FAILURE(ColorWindowUiTest::SetUp());
  }

  // Opens the edit by a click on the control, types the text, and checks the edit's inner area on
  // the screen: ink in the expected count of glyphs, none in its first or last row (no glyph cut
  // off at either edge).
  void checkTypedLine(Window::WindowControl& face, Control::EditControl& e, const std::string& typed, int glyphs) {
    const Window::MouseRect& f = face.controlRect;
    click(f.left + f.width / 2, f.top + f.height / 2);
    // Focus and visibility are both awaited, since text typed before the edit takes the keyboard
    // would be lost.
    ASSERT_TRUE(runUntil([&] { return e.focused && e.visible; })) << "the edit opens";
    TestSupport::typeAscii(typed);
    // Widening character by character is right for ASCII, and the helper types nothing else.
    const std::wstring shown(typed.begin(), typed.end());
    ASSERT_TRUE(runUntil([&] { return e.text == shown && e.cursor == e.length(); })) << "typed";
    // A line scrolled up or down would be cut for another reason than the row's height, so that is
    // excluded first.
    ASSERT_EQ(e.scrollY, 0);
    LineInkTest::LineInk ink;
    ASSERT_TRUE(runUntil([&] { return LineInkTest::readLineInk(e, ink); })) << "the typed text shows";
    EXPECT_EQ(ink.glyphs, glyphs) << "glyphs side by side";
    EXPECT_GT(ink.firstRow, 0) << "ink at the inner area's top edge";
    // Rows count from 0, so the last one is rows - 1. Ink in it, or in row 0 above, would mean
    // that the glyphs may go on beyond the visible area.
    EXPECT_LT(ink.lastRow, ink.rows - 1) << "ink at the inner area's bottom edge: the line is cut";
    Input::key(0xff1b, true);
    Input::key(0xff1b, false);
    // Waits until the edit has closed, so the next control starts without an old edit holding the
    // keyboard.
    ASSERT_TRUE(runUntil([&] { return !e.focused; }));
  }
};

TEST_P(ShippedRowsUiTest, ATypedNumberShowsItsWholeLineInTheSliderAndTheHexBox) {
  // The scale is the screen's density over 96: 1 at 96 DPI and 1.5 at 144.
  ASSERT_FLOAT_EQ((*settings)->uiScale, static_cast<float>(GetParam() / 96));
  Control::ButtonInputControl& hex = colorRow().hexBox;
  // The colour row is the panel's last: at the end of its scroll range it is in view.
  panel().scrollTo(1 << 20);
  panel().paint();
  // Equal heights mean that the panel's edge cuts nothing off the box; a clipped box would spoil
  // the ink test.
  ASSERT_TRUE(runUntil([&] { return hex.button.visibleRect.height == hex.button.controlRect.height; }));
  openFromIcon();
  ASSERT_FALSE(window_().hidden());
  Control::SliderInputControl& slider = *window_().rgbInput.sliders[0];
  {
    SCOPED_TRACE("the colour window's slider");
    // The helper's fatal checks end the helper alone; the macro passes such a failure on, so the
    // test stops too.
    ASSERT_NO_FATAL_FAILURE(checkTypedLine(slider.sliderButton, slider.sliderEdit, "0.5", 3));
  }
  {
    // The hex box takes no '.'; a descender is the lowest ink a line has.
    SCOPED_TRACE("the colour row's hex box");
    ASSERT_NO_FATAL_FAILURE(checkTypedLine(hex.button, hex.edit, "0g5", 3));
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ShippedRowsUiTest, LineInkTest::kScreenDpis, LineInkTest::scaleName);

}  // namespace
