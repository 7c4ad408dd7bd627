#include "ui/control/ButtonInputControl.h"

#include <regex>

#include "ui/window/WindowMouseService.h"

namespace Control {

using Window::StyleBrushList;

void ButtonInputControl::setUp() {
  textFormat = &fontEntry(kEditControl);
  edit.textFormat = textFormat;
  edit.visible = false;
  edit.centerX = edit.centerY = true;
  edit.changeCallback = [this](EditControl&) { input(); };
  resize();
}

void ButtonInputControl::paint() {
  if (!canPaint(*this)) return;
  WindowControl::paintChildren(children);
}

bool ButtonInputControl::inputText(const std::wstring& input, bool updateEdit, bool notify) {
  if (!pattern) {
    text = input;
  } else {
    std::wsmatch match;
    if (std::regex_match(input, match, compiledPattern(*pattern))) {
      text = match.size() > 1 && match[1].matched ? match[1].str() : std::wstring();
    } else {
      text = defaultText;
    }
  }
  if (updateEdit) {
    edit.text = text;
    edit.updateTextLayout();
    edit.updateScroll();
  }
  if (notify && onChange) onChange(*this);
  return true;
}

void ButtonInputControl::input() {
  if (!changing) {
    changing = true;
    if (onBeginChange) onBeginChange(*this);
  }
  if (edit.text.empty() && !defaultText.empty()) inputText(defaultText, false, true);
  if (pattern && !std::regex_match(edit.text, compiledPattern(*pattern))) return;
  inputText(edit.text, false, true);
}

void ButtonInputControl::setEditing(bool begin) {
  if (changing) {
    changing = false;
    if (onEndChange) onEndChange(*this);
  }
  button.visible = !begin;
  if (begin) {
    edit.open(text);
  } else {
    edit.close();
  }
  edit.paint();
  button.paint();
}

ButtonInputControl::Button::Button(Window::WindowControlList& parent, ButtonInputControl& owner)
    : ButtonControl(parent, 0, 0, 0, 0), owner(owner) {}

void ButtonInputControl::Button::onLeftDown(int32_t, int32_t) { owner.setEditing(true); }

void ButtonInputControl::Button::paint() {
  if (!canPaint(*this)) return;
  PaintScope scope(*this);
  if (!enabled) {
    fillControl(*this, brushes[StyleBrushList::Grouping]);
    return;
  }
  const StyleBrushList::Index body = pressed   ? StyleBrushList::BorderFocus
                                     : hovered ? StyleBrushList::ButtonBodyHover
                                               : StyleBrushList::ButtonBody;
  fillControl(*this, brushes[body]);
  const std::wstring& shown = owner.text.empty() ? owner.placeholderText : owner.text;
  const Platform::Draw::TextLayout& layout = layoutCache_.get(*owner.textFormat, shown);
  const TextSize size = textSize(layout);
  drawTextLayout(static_cast<float>((controlRect.width - size.width) / 2),
                 static_cast<float>((controlRect.height - size.height) / 2), layout, brushes[StyleBrushList::Text]);
}

ButtonInputControl::Edit::Edit(Window::WindowControlList& parent, ButtonInputControl& owner)
    : InlineEditControl(parent, owner), owner(owner) {}

}  // namespace Control
