#include "ui/settings/EffectItemSelectBase.h"

#include <iterator>

#include "effect/TextTranslator.h"
#include "ui/window/ListBox.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

int32_t choiceOrFirst(const ChoiceList& list, int32_t value) {
  return list.lookupName(value) ? value : list.smallestValue();
}

std::wstring choiceName(const ChoiceList& list, int32_t value) {
  const std::wstring* name = list.lookupName(value);
  return name ? Effect::translateName(*name, list.translationContext) : std::wstring();
}

std::optional<int32_t> wheelChoice(const ChoiceList& list, int32_t current, int32_t delta) {
  const auto& entries = list.entries();
  if (entries.empty() || delta == 0) return std::nullopt;
  auto at = entries.find(current);
  int32_t chosen;
  if (at == entries.end()) {
    chosen = entries.begin()->first;
  } else if (delta < 0) {
    const auto next = std::next(at);
    chosen = next == entries.end() ? current : next->first;
  } else {
    chosen = at == entries.begin() ? current : std::prev(at)->first;
  }
  if (chosen == current) return std::nullopt;
  return chosen;
}

namespace {

bool ctrlHeld() {
  Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
  return mouse && mouse->system().isKeyDown(Platform::VirtualKey::Control);
}

bool listOpenFor(const Control::TextButtonWheelControl& button) {
  return Window::ListBox::isOpen() && Window::ListBox::owner() == &button;
}

}  // namespace

void setUpChoiceButton(Control::TextButtonWheelControl& button, const std::shared_ptr<int>& rowToken,
                       std::function<const ChoiceList&()> list, std::function<int32_t()> current,
                       std::function<void(int32_t)> select) {
  const std::weak_ptr<int> alive = rowToken;
  button.onClick = [alive, list, current, select](Control::ButtonControl& pressed) {
    const ChoiceList& choices = list();
    Window::ListBox::initialize();
    const int32_t value = current();
    for (const auto& entry : choices.entries()) {
      // Named, not bound: clang 14 cannot capture a structured binding.
      const int32_t choice = entry.first;
      const int32_t index =
          Window::ListBox::addString(Effect::translateName(*entry.second, choices.translationContext));
      Window::ListBox::setCommand(index, [alive, select, choice] {
        if (!alive.expired()) select(choice);
      });
      if (choice == value) Window::ListBox::setSelectedIndex(index);
    }
    const Window::MouseRect& r = pressed.controlRect;
    Window::ListBox::show(pressed.window, r.left, r.top, r.width, r.height, &pressed);
  };
  button.acceptWheel = [](Control::TextButtonWheelControl& self) { return ctrlHeld() || listOpenFor(self); };
  button.wheelHandler = [list, current, select](Control::TextButtonWheelControl& self, int32_t delta) {
    if (listOpenFor(self)) {
      Window::ListBox::moveSelection(delta < 0 ? 1 : -1);
      return;
    }
    if (!ctrlHeld()) return;
    if (const std::optional<int32_t> chosen = wheelChoice(list(), current(), delta)) select(*chosen);
  };
}

}  // namespace Component
