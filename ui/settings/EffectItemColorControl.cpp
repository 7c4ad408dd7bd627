/*
 * Builds and runs a colour row whose parts work on one stored item: three bytes plus a flag for no
 * colour. Typed text goes through beginTyping, inputColorText and endTyping; presets and picked
 * pixels end in applyColor; the start of a pick may itself empty the item. Each path stores
 * through writeValue with its own options, which decide whether that write records undo or leaves
 * it to the typing run. reloadValue turns the item back into text, with pickMode choosing between
 * the prompt and the decimal values.
 */
#include "ui/settings/EffectItemColorControl.h"

#include <algorithm>
#include <cstdio>

#include "effect/EffectBase.h"
#include "effect/PaletteManager.h"
#include "graphics/ColorConvert.h"
#include "platform/draw/Brush.h"
#include "project/EditCommandSelection.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "ui/menu/EffectMenus.h"
#include "ui/settings/EffectItemRowSupport.h"
#include "ui/settings/SettingComponent.h"
#include "ui/tools/EffectColorSettingComponent.h"
#include "ui/window/PopupMenu.h"

namespace Component {

namespace {

const std::wstring kHexPattern = L"^([0-9a-zA-Z]{6}|)$";
const std::wstring kHexCharacter = L"[0-9a-zA-Z]";
// An item whose type equals this may hold no colour: empty text is then a value to store, and a
// screen pick empties the item while it runs.
constexpr uint8_t kMayBeNone = 16;

int hexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::wstring trimmedBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  // A text of blanks alone leaves here, because substr would throw with npos as its start.
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

std::optional<EffectItemColorControl::Rgb> EffectItemColorControl::parseTypedColor(const std::wstring& typed) {
  const std::wstring text = trimmedBlanks(typed);
  if (text.size() != 6) return std::nullopt;
  Rgb rgb{};
  for (size_t i = 0; i < 3; ++i) {
    const int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
    // A pair needs a valid first digit, while a bad second one is dropped: "1g" gives 1, "80"
    // gives 8 * 16 + 0 = 128, and "g1" rejects the whole text.
    if (high < 0) return std::nullopt;
    rgb[i] = static_cast<uint8_t>(low < 0 ? high : high * 16 + low);
  }
  return rgb;
}

// The brightness is shifted by 0.66 to the far side of the middle, then clamped: black gives 0.66,
// white gives 1 - 0.66 = 0.34, and a middle 0.5 would give -0.16 and becomes 0.2.
float EffectItemColorControl::outlineGrey(float red, float green, float blue) {
  const float l = 0.299f * red + 0.587f * green + 0.114f * blue;
  return std::clamp(l < 0.5f ? l + 0.66f : l - 0.66f, 0.2f, 0.8f);
}

EffectItemColorControl::EffectItemColorControl(Window::WindowControlList& parent,
                                               std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItemColor& item)
    : EffectItemControl(parent, effect, item, rowHeight()),
      label(valueArea, 0, 0, headerWidth, 0),
      hexBox(valueArea, headerWidth + marginWidth, headerWidth),
      eyedropper(valueArea, 2 * headerWidth + 2, 0, squareSize(), 0),
      swatch(valueArea, 2 * headerWidth + 2 + squareSize() + marginWidth, 0, squareSize(), 0),
      decimalText(valueArea, 2 * headerWidth + 2 + 2 * (squareSize() + marginWidth), 0, 0, 0, L"", 0) {
  label.text = itemLabel(*effect, item);
  label.iconBitmap = &bitmaps[Window::StyleBitmapList::ColorCircles];
  label.iconToolTip = fixedText(L"色を編集");
  label.onClick = [this](Control::ButtonControl&) { showPresetColorMenu(); };
  label.onIconClick = [this](Control::TextIconButtonControl&, int32_t, int32_t) { openColorWindow(); };
  hexBox.pattern = &kHexPattern;
  hexBox.edit.inputPattern = &kHexCharacter;
  if (item.type == kMayBeNone) hexBox.placeholderText = fixedText(L"未指定");
  hexBox.onChange = [this](Control::ButtonInputControl& box) { inputColorText(box.text); };
  hexBox.onBeginChange = [this](Control::ButtonInputControl&) { beginTyping(); };
  hexBox.onEndChange = [this](Control::ButtonInputControl&) { endTyping(); };
  joinEditFocusGroup(hexBox.edit);
  eyedropper.bitmap = &bitmaps[Window::StyleBitmapList::Eyedropper];
  eyedropper.toolTipText = fixedText(L"画面上から色を取得");
  eyedropper.onClick = [this](Control::ButtonControl&) { beginScreenPick(); };
  swatch.onPaint = [this](Control::RectControl& rect) { drawSwatch(rect); };
  Window::WindowControl::layoutChildren(children);
  reloadValue();
}

EffectItemColorControl::~EffectItemColorControl() {
  // A run cut short by a rebuild still ends as one undo step.
  if (typing) {
    if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->commit();
  }
}

void EffectItemColorControl::openColorWindow() {
  EffectColorSettingComponent* window = EffectColorSettingComponent::instance();
  if (!window || !panel.targetObject) return;
  window->setTargetItem({panel.targetObject, effect, item, {}}, item, true);
}

void EffectItemColorControl::paint() {
  const EffectColorSettingComponent* window = EffectColorSettingComponent::instance();
  label.iconActive = window && !window->hidden() && window->target.item == item;
  EffectItemControl::paint();
}

void EffectItemColorControl::reloadValue() {
  if (item->none) {
    hexBox.text.clear();
  } else {
    const std::string hex = System::toColorHexText(item->red, item->green, item->blue);
    hexBox.text.assign(hex.begin(), hex.end());
  }
  if (pickMode) {
    decimalText.text = fixedText(L"マウスクリックで色を取得");
  } else if (!item->none) {
    // The longest text, "255,255,255", takes 11 characters and the terminator, so 16 is enough.
    wchar_t text[16];
    std::swprintf(text, 16, L"%d,%d,%d", item->red, item->green, item->blue);
    decimalText.text = text;
  } else {
    decimalText.text.clear();
  }
}

void EffectItemColorControl::drawSwatch(Control::RectControl& rect) {
  const int32_t w = rect.controlRect.width, h = rect.controlRect.height;
  // No colour is drawn as a bare grey frame without a fill, so it can be told from black, whose
  // bytes are also 0.
  if (item->none) {
    const Platform::Draw::SolidColorBrush grey({0.66f, 0.66f, 0.66f, 1.0f});
    rect.drawRectangle(0, 0, w, h, grey, 1.0f);
    return;
  }
  const float r = item->red / 255.0f, g = item->green / 255.0f, b = item->blue / 255.0f;
  const Platform::Draw::SolidColorBrush fill({r, g, b, 1.0f});
  rect.fillRectangle(1, 1, static_cast<float>(w - 1), static_cast<float>(h - 1), fill);
  const float grey = outlineGrey(r, g, b);
  const Platform::Draw::SolidColorBrush outline({grey, grey, grey, 1.0f});
  rect.drawRectangle(0, 0, w, h, outline, 1.0f);
}

void EffectItemColorControl::beginTyping() {
  // A second begin within a run is ignored, so the run keeps one group and one set of records.
  // Without a target object typing stays false, and endTyping then commits nothing.
  if (typing || !panel.targetObject) return;
  typing = true;
  Undo::UndoService& undo = Undo::UndoService::get();
  undo.beginGroup();
  undo.pushEffectUpdate(effect);
  const Edit::EditService& edit = *editService;
  if (edit.currentScene && !edit.currentScene->selection.objects.empty()) {
    // inputColorText carries each typed colour to these matching effects with its own undo
    // recording off, so their old state has to be recorded before the first change.
    for (const auto& match : edit.currentScene->selection.findSameEffects(*panel.targetObject, *effect)) {
      undo.pushEffectUpdate(match);
    }
  }
}

void EffectItemColorControl::endTyping() {
  if (!typing) return;
  typing = false;
  Undo::UndoService::get().commit();
  // Text that did not parse left the item alone, so the box is filled again from the stored
  // colour.
  reloadValue();
  paint();
}

void EffectItemColorControl::inputColorText(const std::wstring& text) {
  WriteOptions options;
  options.pushUndo = false;
  options.notify = false;
  options.copyToSelection = false;
  options.updateColor = true;
  writeValue(
      *item,
      [this, &text] {
        if (item->type == kMayBeNone && text.empty()) {
          item->red = item->green = item->blue = 0;
          item->none = true;
        } else {
          const std::optional<Rgb> rgb = parseTypedColor(text);
          // Leaves the item and the other objects' colours as they were; an empty text ends here
          // too when the item may not be none.
          if (!rgb) return;
          item->red = (*rgb)[0];
          item->green = (*rgb)[1];
          item->blue = (*rgb)[2];
          item->none = false;
        }
        // The run's first change recorded the other objects' effects already.
        Edit::EditCommand::carryItemChange(*panel.targetObject, *effect, *item, false);
      },
      options);
  paint();
}

void EffectItemColorControl::applyColor(const std::optional<Rgb>& color) {
  WriteOptions options;
  options.updateValues = true;
  options.updateColor = true;
  // Without a colour there is nothing to store, so undo, notice and copy are switched off, while
  // the update flags stay on to refresh what is shown.
  if (!color) options.pushUndo = options.notify = options.copyToSelection = false;
  writeValue(
      *item,
      [this, &color] {
        if (!color) return;
        item->red = (*color)[0];
        item->green = (*color)[1];
        item->blue = (*color)[2];
        item->none = false;
      },
      options);
  paint();
}

void EffectItemColorControl::applyPresetColor(const System::ColorRGBA& color) {
  applyColor(Media::convertColorToBytes(color));
}

void EffectItemColorControl::beginScreenPick() {
  // Set ahead of the write, so that a reloadValue during it shows the prompt in place of the
  // decimal values.
  pickMode = true;
  beginColorPick();
  WriteOptions options;
  options.notify = options.copyToSelection = false;
  options.updateValues = true;
  options.updateColor = true;
  // Undo is recorded just when a colour is really emptied; for an item already none, or one that
  // must have a colour, the write is a mere refresh.
  const bool clears = item->type == kMayBeNone && !item->none;
  options.pushUndo = clears;
  writeValue(
      *item,
      [this, clears] {
        if (!clears) return;
        item->red = item->green = item->blue = 0;
        item->none = true;
      },
      options);
  paint();
}

void EffectItemColorControl::onColorPicked(const uint8_t* rgb) {
  // Cleared first, so that a refresh from applyColor no longer shows the prompt, even when a
  // cancelled pick passes null.
  pickMode = false;
  applyColor(rgb ? std::optional<Rgb>(Rgb{rgb[0], rgb[1], rgb[2]}) : std::nullopt);
}

void EffectItemColorControl::showPresetColorMenu() {
  Window::PopupMenu menu;
  Menu::buildPresetColorMenu(menu, [this](Effect::PresetColorDefine& define) {
    applyPresetColor({define.color[0], define.color[1], define.color[2], define.color[3]});
  });
  // Without preset colours there is no menu to show.
  if (menu.commands.empty()) return;
  menu.show();
}

}  // namespace Component
