/*
 * Turns the header lines of a script, those beginning with "--", into setting items of its effect.
 * makeScriptParams cuts the script's text into lines, passes over long comments and hands the
 * header lines to a DirectiveReader, which picks a branch by the word a line begins with. The
 * reader keeps a cursor in the line, so name, label and values must be taken in the order they are
 * written. Items for local variables get a key with a common prefix, by which findVariableItems
 * finds them again. The script engine is settled last, after the text was read.
 */
#include <algorithm>
#include <charconv>
#include <regex>
#include <string_view>

#include <algorithm>
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemText.h"
#include "effect/ItemText.h"
#include "effect/MessageHost.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"

#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "script/ScriptVariables.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::ScriptEffect::makeScriptParams";
// Pairs of name and pattern parted by zeros; the literal's own end adds the second zero that
// closes the list. Handling it as an ordinary C string would cut it at the first zero.
constexpr wchar_t kAllFiles[] = L"AllFile (*.*)\0*.*\0";
// The build this program is; a script that requires a later one is told so.
constexpr int32_t kThisBuild = 2003700;
// Marks the keys of items that stand for local variables of the script; the space keeps such a key
// from equalling a plain Lua name.
const std::string kLocal = "@local ";

// The cast matters where char is signed: bytes of multi-byte characters would be negative and pass
// as controls. A tab is a control here, so it ends a directive just as a line end does.
bool isControl(char c) { return static_cast<unsigned char>(c) < 32; }

std::string_view trimEnd(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view trimBoth(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return trimEnd(text);
}

std::string_view afterColon(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
}

int32_t readInt(std::string_view text) { return text.empty() ? 0 : ItemText::parseInt(text, kPlace); }

double readDouble(std::string_view text) { return text.empty() ? 0 : ItemText::parseDouble(text, kPlace); }

// A hexadecimal integer with an optional "0x"; empty is 0.
uint32_t readHex(std::string_view text) {
  if (text.empty()) return 0;
  // std::from_chars does not accept a "0x", so it goes first. Digits are read up to the first
  // other character: "ff00zz" is 0xff00, "0x" alone throws, and so does a value above 32 bits.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error == std::errc::result_out_of_range) throw System::makeException(kPlace, "stoi argument out of range");
  if (error != std::errc() || end == text.data()) throw System::makeException(kPlace, "invalid stoi argument");
  return value;
}

std::string_view unquote(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// Splits at '=' into exactly two parts; false for any other count.
bool splitPair(std::string_view token, std::string_view& first, std::string_view& second) {
  const size_t equal = token.find('=');
  if (equal == std::string_view::npos || token.find('=', equal + 1) != std::string_view::npos) return false;
  first = token.substr(0, equal);
  second = token.substr(equal + 1);
  return true;
}

}  // namespace

// Reads one directive line: the name forms and the argument tokens.
class ScriptEffect::DirectiveReader {
 public:
  DirectiveReader(ScriptEffect& effect, std::wstring* label) : effect_(effect), label_(label) {}

  void read(std::string_view line);

  bool engineChosen = false;
  int32_t requiredBuild = 0;

 private:
  // The name after the directive word: the "@" form's variable, else the text after "--". The
  // cursor is left after the ':'.
  std::string readName(std::string_view word, bool& atForm) {
    // With "--track@size:Size" the name is "size"; with "--track0:Size" it starts after the dashes
    // and is "track0". Without a ':' the cursor stands at the end, and the tokens that follow are
    // empty.
    size_t at = word.size();
    atForm = at < line_.size() && line_[at] == '@';
    if (atForm) {
      ++at;
      while (at < line_.size() && line_[at] == ' ') ++at;
    } else {
      at = 2;
    }
    size_t end = at;
    while (end < line_.size() && line_[end] != ':' && !isControl(line_[end])) ++end;
    const std::string name(trimEnd(line_.substr(at, end - at)));
    pos_ = end < line_.size() && line_[end] == ':' ? end + 1 : end;
    return name;
  }
  // localPlain tells whether the form without "@" names a local variable as well: "--track0:"
  // gives the key "track0", "--color:" the key "@local color".
  std::string readKey(std::string_view word, bool localPlain) {
    bool atForm = false;
    const std::string name = readName(word, atForm);
    return (atForm || localPlain) ? kLocal + name : name;
  }
  bool atEnd() const { return pos_ >= line_.size() || isControl(line_[pos_]); }
  // Takes the text up to stop, without the spaces around it, and steps over the stop. At the end
  // of the line it just returns an empty text, so missing fields read as empty.
  std::string_view token(char stop = ',') {
    while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    const size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != stop && !isControl(line_[pos_])) ++pos_;
    const std::string_view text = trimEnd(line_.substr(start, pos_ - start));
    if (pos_ < line_.size() && line_[pos_] == stop) ++pos_;
    return text;
  }
  // Values end at ';' so that they may contain commas.
  std::string_view valueToken() { return token(';'); }
  static std::wstring wide(std::string_view text) { return System::toWide(text); }

  // Locals enter the script through a header, so only Lua names can be locals.
  bool acceptKey(const std::string& key) const {
    if (!key.starts_with(kLocal) || Plugin::isLuaName(key.substr(kLocal.size()))) return true;
    System::Log::warn(kPlace, "invalid script variable name [%s]", key.substr(kLocal.size()).c_str());
    return false;
  }

  void readTrack();
  void readCheck();
  void readColor();
  void readSelect();
  void readDialog();
  void readParam();

  ScriptEffect& effect_;
  std::wstring* label_;
  std::string_view line_;
  size_t pos_ = 0;
};

void ScriptEffect::DirectiveReader::readTrack() {
  // 7 is the length of "--track" and 6 that of "group@". The list of names holds commas, so it is
  // read up to the ':' by hand and not with token().
  if (line_.substr(7).starts_with("group@")) {
    size_t at = 7 + 6;
    size_t end = at;
    while (end < line_.size() && line_[end] != ':' && !isControl(line_[end])) ++end;
    const std::string list(trimBoth(line_.substr(at, end - at)));
    pos_ = end < line_.size() && line_[end] == ':' ? end + 1 : end;
    const std::wstring label = wide(token());
    // Finds tracks declared further up, so a group has to follow its members. No match adds
    // nothing; one match or more than three throws in createTrackGroupItem, which ends the reading
    // of the header.
    const std::vector<EffectItemNumber*> members = effect_.findVariableItems(list);
    if (!members.empty()) effect_.createTrackGroupItem(list, label, members);
    return;
  }
  const std::string key = readKey("--track", false);
  if (!acceptKey(key)) return;
  const std::wstring label = wide(token());
  // The order is minimum, maximum, default, step: "0,100,150,1" starts at 100, as the default is
  // held inside the range. An empty step is 0.1 in float precision.
  const double minimum = readDouble(token());
  const double maximum = readDouble(token());
  // A default outside the range is held as a saved value would be read back, so that an object
  // shows after a reopen what it showed before.
  const double initial = std::max(minimum, std::min(maximum, readDouble(token())));
  const std::string_view stepText = token();
  const double step = stepText.empty() ? static_cast<double>(0.1f) : readDouble(stepText);
  effect_.addItem<EffectItemNumber>(key, label, initial, minimum, maximum, step, uint8_t{1});
}

void ScriptEffect::DirectiveReader::readCheck() {
  if (line_.substr(7).starts_with("section@")) {
    // "--check" + "section" is the word, so the "@" form starts after it.
    const std::string key = readKey("--checksection", false);
    if (!acceptKey(key)) return;
    const std::wstring label = wide(token());
    const bool on = token() == "true";
    // A key taken by an item of another kind returns that item.
    EffectItem& item = effect_.addItem<EffectItemCheckSection>(key, label);
    if (auto* sections = dynamic_cast<EffectItemCheckSection*>(&item); sections && item.type == 24) {
      sections->values.assign(1, on);
    }
    return;
  }
  bool atForm = false;
  std::string name = readName("--check", atForm);
  const std::string key = atForm ? kLocal + name : name;
  if (!acceptKey(key)) return;
  const std::wstring label = wide(token());
  const std::string_view initial = token();
  // The plain form takes a number. The "@" form looks at how the default is written: "true" or
  // "false" makes one kind of item, a number or an empty default the integer kind.
  if (!atForm) {
    effect_.addItem<EffectItemCheck>(key, label, readInt(initial) != 0, uint8_t{5});
  } else if (initial == "true" || initial == "false") {
    effect_.addItem<EffectItemCheck>(key, label, initial == "true", uint8_t{5});
  } else {
    effect_.addItem<EffectItemCheckInteger>(key, label, readInt(initial) != 0);
  }
}

void ScriptEffect::DirectiveReader::readColor() {
  const std::string key = readKey("--color", true);
  if (!acceptKey(key)) return;
  std::string_view first = token();
  std::string_view second = atEnd() ? std::string_view() : token();
  std::wstring label = L"色";
  // One token is the colour and the label stays the default; two are label and colour. So
  // "--color:ff0000" and "--color@edge:Edge,ff0000" both give red.
  std::string_view initial = first;
  if (!second.empty()) {
    label = wide(first);
    initial = second;
  }
  if (initial.empty() || initial == "nil") {
    auto& item = effect_.addItem<EffectItemColor>(key, label, 0u, uint8_t{16});
    // Black is the colour items' none value.
    if (auto* color = dynamic_cast<EffectItemColor*>(&item); color && item.type == 16) color->none = true;
    return;
  }
  effect_.addItem<EffectItemColor>(key, label, readHex(initial) & 0xFFFFFF, uint8_t{10});
}

void ScriptEffect::DirectiveReader::readSelect() {
  const std::string key = readKey("--select", true);
  if (!acceptKey(key)) return;
  const std::string_view head = token();
  std::string_view labelText = head, defaultText;
  int32_t initial = 0;
  // "Mode=2,Off=0,On=2" reads as label Mode, default 2 and two choices. Without an '=' the whole
  // text is the label and the default is 0.
  if (splitPair(head, labelText, defaultText)) {
    initial = readInt(defaultText);
  } else {
    labelText = head;
  }
  auto list = std::make_shared<EffectItemSelect::SharedList>();
  list->translationContext = effect_.name;
  while (!atEnd()) {
    const std::string_view choice = token();
    std::string_view choiceName, choiceValue;
    // The first empty or malformed choice ends the list; what stands after it is ignored.
    if (choice.empty() || !splitPair(choice, choiceName, choiceValue)) break;
    list->add(readInt(choiceValue), wide(choiceName));
  }
  // A default that no choice has is replaced: with choices 1 and 2 and none given, the 0 becomes
  // 1. An empty list keeps the default.
  if (!list->empty() && !list->lookupName(initial)) initial = list->smallestValue();
  effect_.addItem<EffectItemSelect>(key, wide(labelText), initial,
                                    std::shared_ptr<const EffectItemSelect::SharedList>(std::move(list)), uint8_t{11});
}

void ScriptEffect::DirectiveReader::readDialog() {
  pos_ = line_.find(':');
  if (pos_ == std::string_view::npos) return;
  ++pos_;
  // A field is label, ',', variable, '=', value, ';'. So "Round/chk,local r=1;" gives a check item
  // with key "@r", label "Round" and state on. The loop ends at the first empty label or variable.
  while (true) {
    const std::string_view fieldLabel = token();
    if (fieldLabel.empty()) return;
    // The variable follows the ',' that token() consumed; a label ended otherwise has none.
    if (pos_ == 0 || line_[pos_ - 1] != ',') return;
    const size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != '=' && !isControl(line_[pos_])) ++pos_;
    std::string_view variable = line_.substr(start, pos_ - start);
    if (variable.empty()) return;
    if (pos_ < line_.size() && line_[pos_] == '=') ++pos_;
    if (variable.starts_with("local ")) variable.remove_prefix(6);
    const std::string_view value = valueToken();
    // The last four characters of the label choose the item. The known endings are cut from the
    // label and the key gets an "@"; with another ending the label stays whole and the item is
    // made from the form of the value.
    const std::string_view type = fieldLabel.size() >= 4 ? fieldLabel.substr(fieldLabel.size() - 4) : "";
    const std::wstring shortLabel = wide(fieldLabel.substr(0, fieldLabel.size() >= 4 ? fieldLabel.size() - 4 : 0));
    const std::string typedKey = "@" + std::string(variable);
    if (type == "/chk") {
      effect_.addItem<EffectItemCheckInteger>(typedKey, shortLabel, readInt(value) != 0);
    } else if (type == "/col") {
      effect_.addItem<EffectItemColor>(typedKey, shortLabel, readHex(unquote(value)) & 0xFFFFFF, uint8_t{10});
    } else if (type == "/fig") {
      const std::wstring figure = wide(unquote(value));
      effect_.addItem<EffectItemFigureSelect>(typedKey, shortLabel, figure.empty() ? nullptr : figure.c_str(),
                                              EffectItemFigureSelect::kScript);
    } else {
      effect_.createValueItem(std::string(variable), wide(fieldLabel), wide(value));
    }
  }
}

void ScriptEffect::DirectiveReader::readParam() {
  pos_ = line_.find(':');
  if (pos_ == std::string_view::npos) return;
  ++pos_;
  while (!atEnd()) {
    const size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != '=' && !isControl(line_[pos_])) ++pos_;
    const std::string variable(line_.substr(start, pos_ - start));
    if (variable.empty()) return;
    if (pos_ < line_.size() && line_[pos_] == '=') ++pos_;
    const std::string_view value = valueToken();
    effect_.createValueItem(variable, wide(variable), wide(value));
  }
}

void ScriptEffect::DirectiveReader::read(std::string_view line) {
  line_ = line;
  pos_ = 0;
  // The tests look at the beginning of the line, which lets "--track0" and "--track@x" reach the
  // same branch. A comment that matches no word falls through and does nothing.
  if (line.starts_with("--track")) {
    readTrack();
  } else if (line.starts_with("--check")) {
    readCheck();
  } else if (line.starts_with("--color")) {
    readColor();
  } else if (line.starts_with("--file")) {
    const std::string key = readKey("--file", true);
    if (!acceptKey(key)) return;
    std::wstring label = wide(token());
    if (label.empty()) label = L"ファイル";
    effect_.addItem<EffectItemFile>(key, label, std::wstring(), kAllFiles);
  } else if (line.starts_with("--folder")) {
    const std::string key = readKey("--folder", true);
    if (!acceptKey(key)) return;
    effect_.addItem<EffectItemFolder>(key, wide(token()), std::wstring());
  } else if (line.starts_with("--font")) {
    const std::string key = readKey("--font", true);
    if (!acceptKey(key)) return;
    const std::wstring label = wide(token());
    const std::wstring font = wide(token());
    effect_.addItem<EffectItemFontSelect>(key, label, font.empty() ? nullptr : font.c_str());
  } else if (line.starts_with("--figure")) {
    const std::string key = readKey("--figure", true);
    if (!acceptKey(key)) return;
    const std::wstring label = wide(token());
    const std::wstring figure = wide(token());
    effect_.addItem<EffectItemFigureSelect>(key, label, figure.empty() ? nullptr : figure.c_str(),
                                            EffectItemFigureSelect::kScript);
  } else if (line.starts_with("--value")) {
    const std::string key = readKey("--value", true);
    if (!acceptKey(key)) return;
    const std::wstring label = wide(token());
    effect_.createValueItem(key, label, wide(valueToken()));
  } else if (line.starts_with("--text") || line.starts_with("--string")) {
    const bool text = line.starts_with("--text");
    const std::string key = readKey(text ? "--text" : "--string", true);
    if (!acceptKey(key)) return;
    const std::wstring label = wide(token());
    // The pattern matches a backslash followed by the letter n, the two characters as typed in the
    // script, and turns them into a real line break. Static, so the expression is built once.
    static const std::wregex kLineBreak(L"\\\\n");
    const std::wstring value = std::regex_replace(wide(valueToken()), kLineBreak, L"\n");
    if (text) {
      effect_.addItem<EffectItemText>(key, label, value);
    } else {
      effect_.addItem<EffectItemString>(key, label, value, uint8_t{101});
    }
  } else if (line.starts_with("--select")) {
    readSelect();
  } else if (line.starts_with("--dialog")) {
    readDialog();
  } else if (line.starts_with("--param")) {
    readParam();
  } else if (line.starts_with("--data")) {
    bool atForm = false;
    const std::string key = "data." + readName("--data", atForm);
    const int32_t size = readInt(token());
    if (size <= 0) return;
    effect_.addItem<EffectItemData>(key, wide(key), static_cast<size_t>(size), nullptr);
  } else if (line.starts_with("--group")) {
    pos_ = line.find(':');
    pos_ = pos_ == std::string_view::npos ? line.size() : pos_ + 1;
    const std::string_view labelText = token();
    const bool open = token() != "false";
    // The number of items so far goes into the key, so two groups with the same label do not share
    // one: "group.3Color" and "group.7Color".
    const std::string key = "group." + std::to_string(effect_.params_.size()) + std::string(labelText);
    effect_.addItem<EffectItemGroupLabel>(key, wide(labelText), !open);
  } else if (line.starts_with("--filter")) {
    if (effect_.kind == EffectKind::Filter) effect_.filterObject = true;
  } else if (line.starts_with("--script")) {
    const std::string engine(afterColon(line));
    effect_.resource_->info.plugin = Plugin::ScriptService::get().findScriptPlugin(engine.c_str());
    // Set after the lookup: if that throws, the default engine is still chosen at the end of
    // makeScriptParams.
    engineChosen = true;
  } else if (line.starts_with("--label")) {
    if (label_) *label_ = wide(afterColon(line));
  } else if (line.starts_with("--information")) {
    effect_.resource_->info.information = wide(afterColon(line));
  } else if (line.starts_with("--require")) {
    pos_ = line.find(':');
    pos_ = pos_ == std::string_view::npos ? line.size() : pos_ + 1;
    requiredBuild = readInt(token());
  }
}

// label receives the text of a "--label" line and may be null; engineName is the engine used when
// the script names none, and may be null too.
void ScriptEffect::makeScriptParams(std::wstring* label, const std::string* engineName) {
  if (!resource_) createResource();
  ScriptFileParser::ScriptInfo& info = resource_->info;
  DirectiveReader reader(*this, label);
  readingHeader_ = true;
  // The try surrounds the whole loop, so a directive that throws ends the reading: items made
  // before it stay, later lines are not read and the build check is skipped. The flag is cleared
  // after the catch, and so on both ways out.
  try {
    const std::string_view text = info.text;
    size_t at = 0;
    while (at < text.size()) {
      const size_t stop = text.find_first_of("\r\n", at);
      const size_t end = stop == std::string_view::npos ? text.size() : stop;
      size_t next = end;
      if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
      const std::string_view line = text.substr(at, end - at);
      if (line.starts_with("--[[")) {
        // A long comment (or a shader block) is no header: go on from the line holding its "]]".
        const size_t close = text.find("]]", at + 4);
        // Without a "]]" the line alone is skipped and reading goes on below it.
        if (close != std::string_view::npos) {
          const size_t closeEnd = text.find_first_of("\r\n", close);
          next = closeEnd == std::string_view::npos ? text.size() : closeEnd;
          if (next < text.size()) {
            next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
          }
        }
      } else if (line.starts_with("--")) {
        reader.read(line);
      }
      at = next;
    }
    // The script is kept and its items stay; the user just gets a message.
    if (reader.requiredBuild > kThisBuild) {
      const wchar_t* message = L"スクリプトはこの本体バージョンをサポートしていません";
      if (Translate::TranslateService::isActive()) {
        if (const Translate::TranslateService* translate = Translate::TranslateService::instance()) {
          message = translate->translateText(Translate::TranslateService::Table::Message, message);
        }
      }
      showError(L"%ls\n\n[Script]\n%ls\n%ls", message, info.name.c_str(), info.information.c_str());
    }
  } catch (const std::exception& e) {
    System::Log::warn(kPlace, "script params load faild [%s]\n%s", System::toNarrow(info.name).c_str(), e.what());
  }
  readingHeader_ = false;
  // A "--script" line settles the engine even if the lookup gave null: the key is then empty and
  // engineName is not looked at.
  if (reader.engineChosen) {
    info.engine = info.plugin ? info.plugin->key() : std::string();
    return;
  }
  try {
    info.plugin = Plugin::ScriptService::get().findScriptPlugin(engineName ? engineName->c_str() : nullptr);
    info.engine = info.plugin->key();
  } catch (const std::exception& e) {
    System::Log::warn(kPlace, "script params load faild [%s]\n%s", System::toNarrow(info.name).c_str(), e.what());
  }
}

const ScriptEffect::ItemEntry& ScriptEffect::createTrackGroupItem(const std::string& key, const std::wstring& label,
                                                                  const std::vector<EffectItemNumber*>& members) {
  if (members.size() != 2 && members.size() != 3) {
    throw System::makeException("Effect::ScriptEffect::createTrackGroupItem", "invalid track item name");
  }
  addItem<EffectItemNumberGroup>(key, label, members);
  return *keyTable_.find(key);
}

const ScriptEffect::ItemEntry& ScriptEffect::createValueItem(const std::string& key, const std::wstring& label,
                                                             const std::wstring& value) {
  // The form of the value picks the item type: "abc" in quotes gives type 8, {1,2} type 102, both
  // without their enclosing marks, and anything else type 100 unchanged. The size test keeps a
  // single '"' from counting as both ends.
  if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') {
    addItem<EffectItemString>(key, label, value.substr(1, value.size() - 2), uint8_t{8});
  } else if (value.size() >= 2 && value.front() == L'{' && value.back() == L'}') {
    addItem<EffectItemString>(key, label, value.substr(1, value.size() - 2), uint8_t{102});
  } else {
    addItem<EffectItemString>(key, label, value, uint8_t{100});
  }
  return *keyTable_.find(key);
}

std::vector<EffectItemNumber*> ScriptEffect::findVariableItems(std::string_view names) const {
  std::vector<EffectItemNumber*> found;
  while (true) {
    const size_t comma = names.find(',');
    // Stops at the first name that is empty, unknown or not a number item, so the result can be
    // shorter than the list and callers have to look at its size: "x, q, y" without q gives x
    // alone. At the last name comma is npos and substr takes the rest.
    const std::string_view name = trimBoth(names.substr(0, comma));
    if (name.empty()) break;
    EffectItem* item = findItem(kLocal + std::string(name));
    if (!item || item->type != 1) break;
    found.push_back(&item->to<EffectItemNumber>());
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return found;
}

}  // namespace Effect
