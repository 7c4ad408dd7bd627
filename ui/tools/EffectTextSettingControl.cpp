/*
 * Edits a text with inline tags such as <s+0> and writes it into the effect's text item.
 * setUpEditor connects the base editor's change and key callbacks to commit and onEditKey; the key
 * handler then wraps the selection in tags, opens a menu that suits the tag at the caret, or
 * undoes text. Operations that change the text directly follow one order: change text, lay it out,
 * set the selection, refresh the view, then commit. Positions are character indexes into text, and
 * they must be moved by hand whenever something is inserted before them.
 */
#include "ui/tools/EffectTextSettingControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <regex>

#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/PaletteManager.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "graphics/ColorConvert.h"
#include "graphics/FontManager.h"
#include "platform/window/KeyTranslation.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "ui/menu/EffectMenus.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace VK = Platform::VirtualKey;

namespace {

// The default keys of the undo and redo commands, by which the shortcut table names them.
constexpr int32_t kUndoCommand = 0x405A, kRedoCommand = 0x605A;
constexpr size_t kTextEditFont = 8;

// Matches one character outside U+FE00 to U+FE0F. The editor keeps a pointer to this string, so it
// has to live as long as the program.
const std::wstring kNoVariationSelectors = L"[^\uFE00-\uFE0F]";

// A text that is one whole tag of a letter the text engine knows.
bool isWholeTag(const std::wstring& text) {
  // Static, so the pattern is compiled once. The dot does not match a line break, so a tag spread
  // over two lines is refused.
  static const std::wregex pattern(L"^<[#@srwcp?].*>$");
  return std::regex_match(text, pattern);
}

// "+3" or "-12": a sign and decimal digits.
bool parseSigned(const std::wstring& field, int64_t& value) {
  // A sign alone is too short, and a number without a sign is refused. value is written only on
  // success.
  if (field.size() < 2 || (field[0] != L'+' && field[0] != L'-')) return false;
  int64_t v = 0;
  for (size_t i = 1; i < field.size(); ++i) {
    if (field[i] < L'0' || field[i] > L'9') return false;
    v = v * 10 + (field[i] - L'0');
    // The limit is tested after each digit, so the next multiplication by ten stays far inside 64
    // bits.
    if (v > (int64_t{1} << 40)) return false;
  }
  value = field[0] == L'-' ? -v : v;
  return true;
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, because an empty string is found everywhere.
void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// ---- tags ----

wchar_t TextTag::letter(const std::wstring& text) const {
  // Gives a null character for "<>", which has no room for a letter.
  return open >= 0 && open + 1 < close ? text[static_cast<size_t>(open) + 1] : L'\0';
}

// Walks left from p to '<' and right to '>'. Another tag's bracket or a control character, line
// breaks included, ends the search without a result and leaves tag as it was. The bracket at p
// itself is allowed, so both ends belong to the tag: in "ab<s+5>c", positions 2 to 6 give open 2
// and close 6, while 7 finds nothing.
bool TextTag::find(const std::wstring& text, int32_t p, TextTag& tag) {
  const int32_t n = static_cast<int32_t>(text.size());
  if (p < 0 || p >= n) return false;
  int32_t left = p;
  for (;; --left) {
    if (left < 0) return false;
    const wchar_t c = text[static_cast<size_t>(left)];
    if (c == L'<') break;
    if (c < 32 || (c == L'>' && left != p)) return false;
  }
  int32_t right = p;
  for (;; ++right) {
    if (right >= n) return false;
    const wchar_t c = text[static_cast<size_t>(right)];
    if (c == L'>') break;
    if (c < 32 || (c == L'<' && right != p)) return false;
  }
  tag.open = left;
  tag.close = right;
  return true;
}

// Adds deltas to the comma-separated fields behind the letter and returns how much longer the text
// became. With deltas 1 and 0, "<p+9,-12>" becomes "<p+10,-12>" and the result is 1. Unsigned
// fields, as in "<s40>", and fields beyond the deltas are copied unchanged. The tag's close is not
// updated, so callers shift later positions by the result.
int32_t TextTag::addToFields(std::wstring& text, const TextTag& tag, const std::vector<int32_t>& deltas) {
  const size_t first = static_cast<size_t>(tag.open) + 2;
  const size_t end = static_cast<size_t>(tag.close);
  if (first > end) return 0;
  std::wstring inside = text.substr(first, end - first);
  std::wstring changed;
  size_t field = 0, start = 0;
  for (;;) {
    const size_t comma = inside.find(L',', start);
    std::wstring part = inside.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    int64_t value = 0;
    if (field < deltas.size() && parseSigned(part, value)) {
      value += deltas[field];
      // Zero is written as "+0"; without its sign the field would not be recognised at the next
      // change.
      part = (value < 0 ? L"" : L"+") + std::to_wstring(value);
    }
    changed += part;
    if (comma == std::wstring::npos) break;
    changed += L',';
    start = comma + 1;
    ++field;
  }
  text.replace(first, end - first, changed);
  return static_cast<int32_t>(changed.size()) - static_cast<int32_t>(inside.size());
}

// ---- the word list ----

std::vector<TextWord> EffectTextSettingControl::parseWords(const std::string& text) {
  // A line holds label, text before and optional text after, separated by '|'. Empty lines, lines
  // starting with ';' and lines with fewer than two fields are skipped, and further fields are
  // ignored.
  std::vector<TextWord> words;
  for (std::string& line : System::splitString(text, '\n')) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line.front() == ';') continue;
    const std::vector<std::string> fields = System::splitString(line, '|');
    if (fields.size() < 2) continue;
    TextWord word{System::toWide(fields[0]), System::toWide(fields[1]),
                  fields.size() > 2 ? System::toWide(fields[2]) : std::wstring()};
    // The file spells a line break as a backslash and an n, since a real one would end the entry.
    replaceAll(word.before, L"\\n", L"\n");
    replaceAll(word.after, L"\\n", L"\n");
    words.push_back(std::move(word));
  }
  return words;
}

// The file in the first folder wins as a whole; the second is tried only when the first does not
// exist, not when reading it fails. A failed read gives an empty list.
std::vector<TextWord> EffectTextSettingControl::loadWordFile() {
  std::wstring path = L"%Default%/default.word";
  System::FileName::expandVariable(path);
  if (!System::File::exists(path)) {
    path = L"%AppInstall%/default.word";
    System::FileName::expandVariable(path);
  }
  std::string bytes;
  if (!System::File::readBytes(path, bytes)) return {};
  return parseWords(bytes);
}

// The extension may come with or without its dot, and case does not matter, so "A.TXT" is
// accepted.
bool EffectTextSettingControl::isTextFile(const std::wstring& path) {
  std::wstring extension = System::FileName::getExtension(path);
  if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](wchar_t c) { return std::towlower(c); });
  return extension == L"txt";
}

// ---- the editor ----

void EffectTextSettingControl::setUpEditor() {
  // The font has to be set before the first layout. The editor starts disabled and is enabled by
  // its window once a text item is assigned.
  textFormat = &fontEntry(kTextEditFont);
  inputPattern = &kNoVariationSelectors;
  wantsDrop = true;
  enabled = false;
  updateTextLayout();
  changeCallback = [this](EditControl&) { commit(); };
  keyCallback = [this](uint32_t virtualKey) { return onEditKey(virtualKey); };
}

// Both callbacks call methods of this class, so they are emptied before the object is taken apart.
EffectTextSettingControl::~EffectTextSettingControl() {
  changeCallback = nullptr;
  keyCallback = nullptr;
}

// Does nothing without a target or a current scene. If the update section already has an undo
// step, the change joins it; otherwise one is begun here.
void EffectTextSettingControl::commit() {
  if (!item || !object || !effect || !editService->currentScene) return;
  Edit::UpdateSection scope = editService->beginEdit();
  scope.target = object;
  scope.notifyObjectChanged = true;
  scope.updateTimeSetting = true;
  if (!scope.undoBegun) {
    scope.beginUndo();
    if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushEffectUpdate(effect);
  }
  // The effect is recorded for undo above, before this line overwrites the old text, and listeners
  // are told after it.
  item->text = text;
  Effect::EffectBase::notifyItemEvent(*item, scope, object, effect);
}

void EffectTextSettingControl::refreshView() {
  updateTextLayout();
  updateScroll();
  restartCaret();
  updateImePosition();
  paint();
}

// Both ends are forced into the text, and a reversed range becomes empty: 5 to 2 gives 5 to 5. The
// caret lands at the start and the anchor at the end, so callers that want the caret behind the
// selection exchange them afterwards.
void EffectTextSettingControl::selectRange(int32_t from, int32_t to) {
  from = std::clamp(from, 0, length());
  to = std::clamp(to, from, length());
  selectStart = from;
  selectEnd = to;
  anchor = to;
  cursor = from;
}

bool EffectTextSettingControl::onEditKey(uint32_t virtualKey) {
  if (!item) return false;
  const bool ctrl = keyHeld(VK::Control);
  // Alt is excluded because AltGr is reported as Ctrl and Alt together on many keyboard layouts.
  if (ctrl && !keyHeld(VK::Menu)) {
    switch (virtualKey) {
      case VK::Space: {
        Window::ShortcutManager::flushCharMessages();
        const TagMenu menu = chooseTagMenu(text, cursor);
        if (menu.kind == TagMenu::Color) {
          showColorMenu(menu);
        } else if (menu.kind == TagMenu::Font) {
          showFontMenu(menu);
        } else {
          showWordMenu();
        }
        return true;
      }
      // Without a selection the tag change does nothing, and the result is false so that the key
      // is not claimed. The change itself keeps the selection, so asking afterwards gives the
      // right answer.
      case VK::Left: changePositionTag(-1, 0); return hasSelection();
      case VK::Up: changePositionTag(0, -1); return hasSelection();
      case VK::Right: changePositionTag(1, 0); return hasSelection();
      case VK::Down: changePositionTag(0, 1); return hasSelection();
      case VK::Add: changeSizeTag(1); return hasSelection();
      case VK::Subtract: changeSizeTag(-1); return hasSelection();
      default: break;
    }
  }
  const Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance();
  Undo::UndoService* undo = Undo::UndoService::instance();
  if (!shortcuts) return false;
  const int32_t command = shortcuts->findCommandId(virtualKey);
  // These act on the item's text alone. The key counts as handled even when there is no undo
  // service.
  if (command == kUndoCommand) {
    if (undo) undo->undoText(*item);
  } else if (command == kRedoCommand) {
    if (undo) undo->redoText(*item);
  } else {
    return false;
  }
  return true;
}

// Puts a tag on each side of the selection, or reuses tags of the same letter that touch it.
// Growing the "b" in "abc" gives "a<s+1>b<s-1>c", and a second press turns the numbers into +2 and
// -2 instead of nesting more tags. The selection stays on "b" throughout, which is what makes the
// next press find the tags.
void EffectTextSettingControl::wrapInTags(const wchar_t* empty, wchar_t letter, const std::vector<int32_t>& deltas) {
  if (!item || !hasSelection()) return;
  const std::wstring blank = empty;
  const auto blankLength = static_cast<int32_t>(blank.size());
  int32_t s = selectStart, e = selectEnd;
  TextTag before, after;
  const bool hasBefore = s > 0 && text[static_cast<size_t>(s) - 1] == L'>' && TextTag::find(text, s - 1, before) &&
                         before.letter(text) == letter;
  if (!hasBefore) {
    text.insert(static_cast<size_t>(s), blank);
    // In the example the five characters go in at 1, so the tag covers 1 to 5 and the selection
    // moves from 1..2 to 6..7.
    before = {s, s + blankLength - 1};
    s += blankLength;
    e += blankLength;
  }
  const bool hasAfter = e < length() && text[static_cast<size_t>(e)] == L'<' && TextTag::find(text, e, after) &&
                        after.letter(text) == letter;
  if (!hasAfter) {
    text.insert(static_cast<size_t>(e), blank);
    after = {e, e + blankLength - 1};
  }
  std::vector<int32_t> opposite;
  // The closing tag takes back what the opening tag adds, so the text behind the selection keeps
  // its look.
  for (int32_t d : deltas) opposite.push_back(-d);
  // The tag after first: its change leaves the positions before it where they are.
  TextTag::addToFields(text, after, opposite);
  const int32_t grown = TextTag::addToFields(text, before, deltas);
  // Going from "+9" to "+10" makes the opening tag one character longer, which pushes the
  // selection along by one.
  s += grown;
  e += grown;
  updateTextLayout();
  selectRange(s, e);
  anchor = s;
  cursor = e;
  refreshView();
  commit();
}

void EffectTextSettingControl::changePositionTag(int32_t dx, int32_t dy) { wrapInTags(L"<p+0,+0>", L'p', {dx, dy}); }

void EffectTextSettingControl::changeSizeTag(int32_t ds) { wrapInTags(L"<s+0>", L's', {ds}); }

// A selection is surrounded, not replaced. The closing part goes in first, because inserting at
// the start would move selectEnd; without a selection it is left out.
void EffectTextSettingControl::insertWord(const std::wstring& before, const std::wstring& after) {
  if (!item) return;
  int32_t s = cursor;
  if (hasSelection()) {
    s = selectStart;
    if (!after.empty()) text.insert(static_cast<size_t>(selectEnd), after);
  }
  text.insert(static_cast<size_t>(std::clamp(s, 0, length())), before);
  updateTextLayout();
  const auto n = static_cast<int32_t>(before.size());
  // For a whole tag, the part behind the letter is selected so that it can be typed over: "<s+0>"
  // inserted at 0 selects 2 to 4. Any other word is selected entirely, with the caret behind it.
  if (n >= 3 && isWholeTag(before)) {
    selectRange(s + 2, s + n - 1);
  } else {
    selectRange(s, s + n);
    std::swap(anchor, cursor);
  }
  refreshView();
  if (service) service->requestedCursor = service->defaultCursor;
  commit();
}

void EffectTextSettingControl::showWordMenu() {
  Window::PopupMenu menu;
  fillWordMenu(menu);
  menu.show();
}

void EffectTextSettingControl::fillWordMenu(Window::BaseMenu& menu) {
  // The list is read at first use and then kept, so later changes to the file are not seen. An
  // empty list is tried again each time.
  if (words.empty()) words = loadWordFile();
  for (const TextWord& word : words) {
    const std::wstring shown = std::wstring(Window::translateMenuText(word.label.c_str())) + L"\t" + word.before;
    // The entry holds its own copy of the word and does not depend on the list.
    menu.insertItem(shown.c_str(), [this, word] { insertWord(word.before, word.after); });
  }
}

// Picks a menu from the tag and the field the caret stands in; an empty result makes onEditKey
// open the word menu. A caret directly before '<' counts as outside the tag.
EffectTextSettingControl::TagMenu EffectTextSettingControl::chooseTagMenu(const std::wstring& text, int32_t caret) {
  TextTag tag;
  if (caret < static_cast<int32_t>(text.size()) && text[static_cast<size_t>(caret)] == L'<') return {};
  if (!TextTag::find(text, caret, tag)) return {};
  const wchar_t letter = tag.letter(text);
  const int32_t inside = tag.open + 2;
  const int32_t at = std::clamp(caret, inside, tag.close);
  const int32_t commas = static_cast<int32_t>(std::count(text.begin() + inside, text.begin() + at, L','));
  TagMenu menu;
  // The number of commas before the caret is the field's index: colours fill the first two fields
  // of '#', a font name the first of '@' or the second of 's'.
  if (letter == L'#' && commas <= 1) {
    menu.kind = TagMenu::Color;
  } else if ((letter == L'@' && commas == 0) || (letter == L's' && commas == 1)) {
    menu.kind = TagMenu::Font;
  } else {
    return {};
  }
  // Widens from the caret to the commas or tag ends around it. In "<s40,Abc>" with the caret at 6,
  // the field runs from 5 to 8, which is "Abc".
  menu.from = at;
  while (menu.from > inside && text[static_cast<size_t>(menu.from) - 1] != L',') --menu.from;
  menu.to = at;
  while (menu.to < tag.close && text[static_cast<size_t>(menu.to)] != L',') ++menu.to;
  return menu;
}

void EffectTextSettingControl::replaceSelection(const std::wstring& value) {
  // Kept in a local, since the selection may change during the deletion but is still needed for
  // the insertion.
  const int32_t from = selectStart;
  deleteRange(selectStart, selectEnd);
  text.insert(static_cast<size_t>(std::clamp(from, 0, length())), value);
  updateTextLayout();
  selectRange(from, from + static_cast<int32_t>(value.size()));
  refreshView();
  commit();
}

void EffectTextSettingControl::showColorMenu(const TagMenu& field) {
  // Selecting the field marks it on screen and also tells replaceSelection what to overwrite when
  // an entry is picked.
  selectRange(field.from, field.to);
  paint();
  if (service) service->requestedCursor = service->defaultCursor;
  Window::PopupMenu menu;
  Menu::buildPresetColorMenu(menu, [this](Effect::PresetColorDefine& preset) {
    const std::array<uint8_t, 3> rgb =
        Media::convertColorToBytes({preset.color[0], preset.color[1], preset.color[2], preset.color[3]});
    wchar_t hex[8];
    // Six digits and the terminator fit the buffer; bytes 255, 128 and 0 give "ff8000". Alpha is
    // not written.
    std::swprintf(hex, 8, L"%02x%02x%02x", unsigned{rgb[0]}, unsigned{rgb[1]}, unsigned{rgb[2]});
    replaceSelection(hex);
  });
  menu.show();
}

void EffectTextSettingControl::showFontMenu(const TagMenu& field) {
  selectRange(field.from, field.to);
  paint();
  if (service) service->requestedCursor = service->defaultCursor;
  Window::PopupMenu menu;
  Menu::buildFontMenu(
      menu, [this](Media::FontDefine& font) { replaceSelection(font.name); }, Setting::Style::DefaultFamily);
  menu.show();
}

// The modifiers must equal Ctrl exactly, so Ctrl+Shift+Space is not claimed, nor is anything
// without a target.
bool EffectTextSettingControl::takesKeyBeforeInputMethod(uint32_t virtualKey, uint32_t modifiers) {
  return item && virtualKey == VK::Space && modifiers == Platform::KeyTranslation::ModControl;
}

bool EffectTextSettingControl::onDragOver(int32_t, int32_t, Window::DropRequest& request) {
  if (!item || request.files.empty() || !isTextFile(request.files.front())) return false;
  Window::ToolTips::showAtCursor(L"テキストを追加", 0);
  return true;
}

bool EffectTextSettingControl::onDrop(int32_t, int32_t, Window::DropRequest& request) {
  // The same test as in onDragOver; only the first of several files is looked at.
  if (!item || request.files.empty() || !isTextFile(request.files.front())) return false;
  std::wstring content;
  if (!System::File::read(request.files.front(), content)) {
    Dialog::postNotice(L"ファイルの読み込みに失敗しました");
    // The drop counts as handled although the text stays unchanged, as the user has been told.
    return true;
  }
  // The selection is let go first, so the dropped text does not replace what was selected.
  if (hasSelection()) {
    anchor = cursor;
    selectStart = selectEnd = 0;
  }
  insertText(content);
  anchor = cursor;
  refreshView();
  commit();
  return true;
}

}  // namespace Component
