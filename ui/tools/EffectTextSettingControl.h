#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/EditService.h"
#include "ui/control/EditControl.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
class EffectItemText;
}  // namespace Effect

namespace Window {
class BaseMenu;
}

namespace Component {

// A control tag of a text: "<", a letter, fields separated by "," and ">".
struct TextTag {
  int32_t open = -1;   // the position of "<"
  int32_t close = -1;  // the position of ">"
  // The character after "<" in the text the tag was found in.
  wchar_t letter(const std::wstring& text) const;

  // The tag around position p: the nearest "<" at or left of p and ">" at or right of p, with no
  // control character, no other ">" on the left and no other "<" on the right between them.
  static bool find(const std::wstring& text, int32_t p, TextTag& tag);
  // Adds the deltas to the tag's signed fields (a field that starts with "+" or "-" and is an
  // integer; others stay as they are); returns the tag's change of length.
  static int32_t addToFields(std::wstring& text, const TextTag& tag, const std::vector<int32_t>& deltas);
};

// One entry of the word menu: its label and the texts put before and after the selection.
struct TextWord {
  std::wstring label, before, after;
};

// The editor of the text window: the text item of one text object, written into the item after
// every change as one undo step. Ctrl and the arrows put position tags around the selection,
// Ctrl and the keypad's plus and minus size tags; Ctrl+Space opens the colour or font menu inside a
// colour, font or size tag and the word menu elsewhere; a dropped .txt file is inserted at the
// caret; the undo and redo keys act on this item's changes alone.
// UI thread only.
class EffectTextSettingControl final : public Control::EditControl, public Edit::EditInstance {
 public:
  template <class Parent>
  EffectTextSettingControl(Parent& parent, int32_t x, int32_t w) : EditControl(parent, x, w) {
    setUpEditor();
  }
  ~EffectTextSettingControl() override;

  // Ctrl+Space, which may switch input methods, opens the menus here.
  bool takesKeyBeforeInputMethod(uint32_t virtualKey, uint32_t modifiers) override;
  bool onDragOver(int32_t x, int32_t y, Window::DropRequest& request) override;
  bool onDrop(int32_t x, int32_t y, Window::DropRequest& request) override;

  // Stores the editor's text in the item as one undo step and tells the effect.
  void commit();
  // The key hook; true when the key was taken.
  bool onEditKey(uint32_t virtualKey);
  // The selection wrapped in position tags moved by (dx, dy), or in size tags by ds.
  void changePositionTag(int32_t dx, int32_t dy);
  void changeSizeTag(int32_t ds);
  // Inserts a menu's texts around the selection (or before at the caret), selecting what comes
  // next to type, and commits.
  void insertWord(const std::wstring& before, const std::wstring& after);
  // What Ctrl+Space opens at the caret: inside a colour tag's first two fields the preset colours,
  // inside a font tag's first field or a size tag's second the fonts, each replacing the field
  // [from, to); anywhere else the word menu.
  struct TagMenu {
    enum Kind { Word, Color, Font } kind = Word;
    int32_t from = 0, to = 0;
  };
  static TagMenu chooseTagMenu(const std::wstring& text, int32_t caret);
  void showWordMenu();
  void fillWordMenu(Window::BaseMenu& menu);
  // The field selected, the menu shown; a choice replaces the field and stays selected.
  void showColorMenu(const TagMenu& field);
  void showFontMenu(const TagMenu& field);
  void replaceSelection(const std::wstring& value);
  // The layout and scroll again, the caret shown and the input method moved to it, and a repaint.
  void refreshView();

  // The word list file's entries ("%Default%/default.word", else the installed one).
  static std::vector<TextWord> loadWordFile();
  static std::vector<TextWord> parseWords(const std::string& text);
  // Whether a dropped file is a text the editor takes.
  static bool isTextFile(const std::wstring& path);

  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  Effect::EffectItemText* item = nullptr;
  std::vector<TextWord> words;

 private:
  void setUpEditor();
  // The selection wraps itself in tags of the letter ("<p+0,+0>" or "<s+0>") unless they are there,
  // then their fields move by the deltas, the ones after by the opposite.
  void wrapInTags(const wchar_t* empty, wchar_t letter, const std::vector<int32_t>& deltas);
  void selectRange(int32_t from, int32_t to);
};

}  // namespace Component
