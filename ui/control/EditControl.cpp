#include "ui/control/EditControl.h"

#include <algorithm>
#include <map>

#include "foundation/Clipboard.h"
#include "foundation/SettingService.h"
#include "ui/control/EditScrollBarControl.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace VK = Platform::VirtualKey;
using Window::WindowMouseService;

EditFocusGroup::~EditFocusGroup() {
  if (group) group->clear();
  group.reset();
}

void EditFocusGroup::setGroup(std::shared_ptr<Members> members) {
  group = std::move(members);
  if (group) group->push_back(this);
}

const std::wregex& compiledPattern(const std::wstring& pattern) {
  // Patterns are a handful of constant texts; each is compiled on its first use.
  static std::map<std::wstring, std::wregex, std::less<>> compiled;
  auto it = compiled.find(pattern);
  if (it == compiled.end()) it = compiled.emplace(pattern, std::wregex(pattern, std::regex::ECMAScript)).first;
  return it->second;
}

void EditControl::setUp() {
  textFormat = &fontEntry(kEditControl);
  updateTextLayout();
  updateScroll();
}

EditControl::~EditControl() {
  caretTimer.clear();
  changeCallback = nullptr;
  scrollCallback = nullptr;
  keyCallback = nullptr;
  hoverCallback = nullptr;
}

bool EditControl::keyHeld(uint32_t virtualKey) const {
  WindowMouseService* s = WindowMouseService::instance();
  return s && s->system().isKeyDown(virtualKey);
}

void EditControl::restartCaret() {
  caretOn = true;
  const Setting::SettingService* settings = Setting::SettingService::instance();
  const auto blink = static_cast<uint32_t>(settings ? settings->caretBlinkTime : 500);
  caretTimer.set(blink, [this] {
    caretOn = !caretOn;
    drawCursor(caretOn);
  });
}

void EditControl::takeFocus() {
  if (!service || focused || service->focusTarget == this) return;
  service->setFocusTarget(this, takesIme);
}

void EditControl::setFocus(bool on) {
  if (!on) {
    onFocusLost(nullptr);
    return;
  }
  restartCaret();
  if (scrollBar) wantsWheel = true;
  if (contextMenuEnabled) wantsRightButton = true;
  takeFocus();
  paint();
}

void EditControl::hideCursor() {
  if (!service) return;
  service->requestedCursor = &WindowMouseService::CursorHidden;
  service->updateWindowCursor();
}

void EditControl::afterEdit() {
  anchor = cursor;
  selectStart = selectEnd = 0;
  restartCaret();
  updateScroll();
  updateImePosition();
  paint();
  hideCursor();
  if (changeCallback) changeCallback(*this);
}

void EditControl::selectFromAnchor(bool shift) {
  if (shift) {
    anchor = std::clamp(anchor, 0, length());
    selectStart = std::min(anchor, cursor);
    selectEnd = std::max(anchor, cursor);
  } else {
    anchor = cursor;
    selectStart = selectEnd = 0;
  }
}

void EditControl::afterMove() {
  selectFromAnchor(keyHeld(VK::Shift));
  restartCaret();
  updateScroll();
  updateImePosition();
  paint();
  hideCursor();
}

void EditControl::deleteRange(int32_t from, int32_t to) {
  from = std::clamp(from, 0, length());
  to = std::clamp(to, from, length());
  if (from == to) return;
  if (from < cursor) cursor = std::max(from, cursor - (to - from));
  text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  updateTextLayout();
}

void EditControl::insertText(const std::wstring& insert) {
  std::wstring kept;
  const std::wstring* what = &insert;
  if (inputPattern) {
    kept = std::regex_replace(insert, compiledPattern(*inputPattern), L"$&", std::regex_constants::format_no_copy);
    if (kept.empty()) return;
    what = &kept;
  }
  // Line ends are made LF before the cursor advances, so that it stays behind what was inserted.
  if (what->find(L'\r') != std::wstring::npos) {
    if (what != &kept) kept = insert;
    normaliseLineEnds(kept);
    what = &kept;
  }
  if (maxLength > 0 && length() + static_cast<int32_t>(what->size()) > maxLength) {
    const auto room = static_cast<size_t>(std::max(maxLength - length(), 0));
    if (room == 0) return;
    if (what != &kept) kept = *what;
    kept.resize(room);
    what = &kept;
  }
  cursor = std::clamp(cursor, 0, length());
  text.insert(static_cast<size_t>(cursor), *what);
  cursor += static_cast<int32_t>(what->size());
  updateTextLayout();
}

void EditControl::typeCharacter(wchar_t character) {
  if (hasSelection()) deleteRange(selectStart, selectEnd);
  if (character == L'\r') character = L'\n';
  const std::wstring one(1, character);
  const bool room = maxLength <= 0 || length() < maxLength;
  if (room && (!inputPattern || std::regex_match(one, compiledPattern(*inputPattern)))) {
    cursor = std::clamp(cursor, 0, length());
    text.insert(static_cast<size_t>(cursor), one);
    ++cursor;
    updateTextLayout();
  }
  afterEdit();
}

namespace {

bool isWordDelimiter(wchar_t c) {
  switch (c) {
    case L' ':
    case L',':
    case L'(':
    case L')':
    case L'{':
    case L'}':
    case L'[':
    case L']':
    case L'=':
    case L'+':
    case L'-':
    case L'/':
    case L'*':
    case L'<':
    case L'>':
    case L'#':
    case L'|':
    case L'"':
    case L'\n':
    case L'\t': return true;
    default: return false;
  }
}

}  // namespace

int32_t EditControl::findWordEnd(int32_t position) const {
  if (position >= length()) return length();
  for (int32_t i = std::max(position, 0); i < length(); ++i) {
    if (isWordDelimiter(text[static_cast<size_t>(i)])) return i;
  }
  return length();
}

int32_t EditControl::getLineStart(int32_t position) const {
  for (int32_t i = std::min(position, length()) - 1; i >= 0; --i) {
    if (text[static_cast<size_t>(i)] == L'\n') return i + 1;
  }
  return 0;
}

int32_t EditControl::getLineEnd(int32_t position) const {
  for (int32_t i = std::max(position, 0); i < length(); ++i) {
    if (text[static_cast<size_t>(i)] == L'\n') return i;
  }
  return length();
}

void EditControl::selectWord(int32_t position) {
  int32_t start = 0;
  if (position > 0 && !text.empty()) {
    for (int32_t i = std::min(length() - 1, position - 1); i >= 0; --i) {
      if (isWordDelimiter(text[static_cast<size_t>(i)])) {
        start = i + 1;
        break;
      }
    }
  }
  int32_t end = findWordEnd(position);
  if (start == selectStart && end == selectEnd) {
    start = getLineStart(position);
    end = getLineEnd(position);
  }
  selectStart = std::min(start, end);
  selectEnd = std::max(start, end);
}

void EditControl::setCursorPosition(int32_t position) { cursor = std::clamp(position, 0, length()); }

bool EditControl::cycleFocus() {
  if (!group || group->size() < 2) return false;
  const auto it = std::find(group->begin(), group->end(), static_cast<EditFocusGroup*>(this));
  if (it == group->end()) return false;
  const auto n = static_cast<int32_t>(group->size());
  const auto i = static_cast<int32_t>(it - group->begin());
  const int32_t d = keyHeld(VK::Shift) ? -1 : 1;
  for (int32_t k = 1; k < n; ++k) {
    EditFocusGroup* member = (*group)[static_cast<size_t>(((i + d * k) % n + n) % n)];
    if (member->canFocus()) {
      setFocus(false);
      member->setFocus(true);
      return true;
    }
  }
  return false;
}

bool EditControl::onChar(wchar_t character) {
  if (character < 32 && hasSelection() && (character == 3 || character == 24)) {
    System::Clipboard::setText(
        text.substr(static_cast<size_t>(selectStart), static_cast<size_t>(selectEnd - selectStart)));
  }
  switch (character) {
    case 1:
      selectStart = 0;
      selectEnd = length();
      updateScroll();
      paint();
      hideCursor();
      return true;
    case 3: return true;
    case 8:
      if (hasSelection()) {
        deleteRange(selectStart, selectEnd);
      } else if (cursor > 0) {
        deleteRange(cursor - 1, cursor);
      }
      afterEdit();
      return true;
    case 9:
      if (group) return cycleFocus();
      typeCharacter(character);
      return true;
    case 13: typeCharacter(L'\n'); return true;
    case 22: {
      std::wstring pasted;
      if (System::Clipboard::getText(pasted)) {
        if (hasSelection()) deleteRange(selectStart, selectEnd);
        insertText(pasted);
      }
      afterEdit();
      return true;
    }
    case 24:
      if (hasSelection()) deleteRange(selectStart, selectEnd);
      afterEdit();
      return true;
    case 127:
      if (hasSelection()) {
        deleteRange(selectStart, selectEnd);
      } else if (keyHeld(VK::Control)) {
        deleteRange(cursor, getLineEnd(cursor));
      } else {
        deleteRange(cursor, cursor + 1);
      }
      afterEdit();
      return true;
    default:
      if (character < 32) return true;
      typeCharacter(character);
      return true;
  }
}

bool EditControl::onKeyDown(uint32_t virtualKey) {
  if (keyCallback && keyCallback(virtualKey)) {
    Window::ShortcutManager::flushCharMessages();
    return true;
  }
  const bool ctrl = keyHeld(VK::Control);
  const bool shift = keyHeld(VK::Shift);
  const auto pageLines = [this] {
    const float line = std::max(lineHeight(), 1.0f);
    return std::max(1, static_cast<int32_t>(static_cast<float>(frame().innerH) / line));
  };
  switch (virtualKey) {
    case VK::Prior: editCursorUp(pageLines()); break;
    case VK::Next: editCursorDown(pageLines()); break;
    case VK::End: cursor = ctrl ? length() : getLineEnd(cursor); break;
    case VK::Home: cursor = ctrl ? 0 : getLineStart(cursor); break;
    case VK::Left: cursor = std::max(cursor - 1, 0); break;
    case VK::Right: cursor = std::min(cursor + 1, length()); break;
    case VK::Up: editCursorUp(1); break;
    case VK::Down: editCursorDown(1); break;
    case VK::Insert:
      if (ctrl) return onChar(3);
      if (shift) return onChar(22);
      return false;
    case VK::Delete:
      if (shift && !ctrl) return onChar(hasSelection() ? 24 : 8);
      return onChar(127);
    default: return false;
  }
  afterMove();
  return true;
}

void EditControl::onMouseMove(int32_t, int32_t) {
  if (focused && service) service->requestedCursor = &WindowMouseService::CursorIBeam;
}

void EditControl::onLeftDown(int32_t x, int32_t y) {
  restartCaret();
  if (scrollBar) wantsWheel = true;
  if (contextMenuEnabled) wantsRightButton = true;
  takeFocus();
  if (service) service->beginDrag(0, 0, &WindowMouseService::CursorIBeam);
  setCursorPosition(getTextPosition(localX(x) + scrollX - 4, localY(y) + scrollY - 4));
  if (service && service->doubleClick) {
    selectWord(cursor);
  } else {
    selectFromAnchor(keyHeld(VK::Shift));
  }
  updateImePosition();
  paint();
}

void EditControl::onDragMove(int32_t x, int32_t y) {
  const int32_t px = localX(x), py = localY(y);
  dragScroll(px, py);
  const int32_t cx = std::clamp(px, 0, controlRect.width);
  const int32_t cy = std::clamp(py, 0, controlRect.height);
  cursor = std::clamp(getTextPosition(cx + scrollX - 4, cy + scrollY - 4), 0, length());
  selectFromAnchor(true);
  paint();
}

void EditControl::onRightDown(int32_t, int32_t) {
  if (service && service->pressTarget) {
    service->pressTarget->pressed = true;
    service->dragStarted = true;
  }
  Window::PopupMenu menu;
  buildContextMenu(menu);
  menu.show();
}

void EditControl::buildContextMenu(Window::PopupMenu& menu) {
  const auto item = [&](const wchar_t* label, wchar_t code) { menu.insertItem(label, [this, code] { onChar(code); }); };
  if (hasSelection()) {
    item(L"切り取り", 24);
    item(L"コピー", 3);
  }
  item(L"貼り付け", 22);
  if (hasSelection()) {
    item(L"削除", 127);
  } else {
    item(L"すべてを選択", 1);
  }
}

void EditControl::onWheel(int32_t x, int32_t y, int32_t delta) {
  if (!scrollBar) return;
  scrollBar->onWheel(x + visibleRect.left - scrollBar->visibleRect.left,
                     y + visibleRect.top - scrollBar->visibleRect.top, delta);
}

void EditControl::onHover() {
  if (hoverCallback) hoverCallback();
}

void EditControl::onImeText(const std::wstring& insert) {
  if (hasSelection()) deleteRange(selectStart, selectEnd);
  insertText(insert);
  afterEdit();
}

void EditControl::onFocusLost(Window::WindowMouse*) {
  if (scrollBar) wantsWheel = false;
  if (contextMenuEnabled) wantsRightButton = false;
  anchor = cursor;
  selectStart = selectEnd = 0;
  caretTimer.clear();
  paint();
}

bool InlineEditControl::onKeyDown(uint32_t virtualKey) {
  if (virtualKey == VK::Return || virtualKey == VK::Escape) {
    if (service && service->focusTarget == this) service->releaseFocus(nullptr);
    return true;
  }
  return EditControl::onKeyDown(virtualKey);
}

void InlineEditControl::onFocusLost(Window::WindowMouse* newTarget) {
  EditControl::onFocusLost(newTarget);
  setOwnerEditing(false);
  if (service) service->requestedCursor = service->defaultCursor;
}

void InlineEditControl::open(const std::wstring& value) {
  visible = true;
  text = value;
  updateTextLayout();
  selectStart = 0;
  selectEnd = cursor = anchor = length();
  updateScroll();
  restartCaret();
  takeFocus();
}

void InlineEditControl::close() {
  visible = false;
  if (service && service->focusTarget == this) service->releaseFocus(nullptr);
}

void InlineEditControl::setFocus(bool on) {
  if (on) {
    setOwnerEditing(true);
  } else {
    onFocusLost(nullptr);
  }
}

}  // namespace Control
