/*
 * Turns a script's "--" lines into movement settings and runs the script for each value.
 * makeScriptParams walks the text line by line, hands directives to readDirective and settles the
 * engine; getValue then uses that engine with the current text. Since setScriptText leaves the
 * settings alone, a changed header has no effect on them.
 */
#include "effect/ScriptMovement.h"

#include <string_view>

#include "effect/ItemText.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace Effect {

namespace {

constexpr const char* kMakeScriptParams = "Effect::ScriptMovement::makeScriptParams";

// Strips spaces only; tabs stay.
std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The text right after the first ':' (empty without one).
std::string_view afterColon(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
}

// A blank field counts as 0, so a directive may leave a number out.
int32_t readOptionalInt(std::string_view field) {
  field = trimSpaces(field);
  return field.empty() ? 0 : ItemText::parseInt(field, kMakeScriptParams);
}

double readDefault(std::string_view field) {
  field = trimSpaces(field);
  return field.empty() ? 0 : ItemText::parseDouble(field, kMakeScriptParams);
}

// Splits the text into lines ending at CR, LF or CR LF.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t stop = text.find_first_of("\r\n", at);
    const size_t end = stop == std::string_view::npos ? text.size() : stop;
    if (!visit(text.substr(at, end - at))) return;
    at = end;
    // CR LF is stepped over as one line end; a lone CR or LF counts as one too.
    if (at < text.size()) at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
  }
}

}  // namespace

ScriptMovement::ScriptMovement(ScriptMovementHost& host, std::wstring name, std::wstring path, std::string text)
    : MovementBase(nullptr, -1), host_(host), name_(std::move(name)), path_(std::move(path)), text_(std::move(text)) {
  // The base's name is a bare pointer into name_, so name_ must not be changed or moved from while
  // the object is in use.
  this->name = name_.c_str();
}

// Directives are matched by prefix, and the first match wins. Lines that match none are ordinary
// comments and are ignored.
void ScriptMovement::readDirective(const std::string& line, std::wstring* labelTarget, bool& engineChosen) {
  const std::string_view l = line;
  if (l.starts_with("--twopoint")) {
    singleSectionSetting = 2;
  } else if (l.starts_with("--speed")) {
    const std::string_view rest = trimSpaces(afterColon(l));
    const size_t comma = rest.find(',');
    // Without a comma substr takes the whole rest. "--speed:1,0" turns acceleration on and
    // deceleration off; "--speed:1" does the same.
    const int32_t first = readOptionalInt(rest.substr(0, comma));
    const int32_t second = comma == std::string_view::npos ? 0 : readOptionalInt(rest.substr(comma + 1));
    accelerationSetting = first > 0 ? 1 : 0;
    decelerationSetting = second > 0 ? 1 : 0;
  } else if (l.starts_with("--param")) {
    std::string_view rest = afterColon(l);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t comma = rest.find(',');
    // "name," with nothing after the comma is one field: a default without a name.
    if (comma == std::string_view::npos || comma + 1 == rest.size()) {
      // "--param:50" adds the default 50 and no name, so paramNames can be shorter than
      // defaultParams.
      defaultParams.push_back(readDefault(rest.substr(0, comma)));
    } else {
      // Read before either list grows, so a number that fails to parse adds neither a default nor
      // a name. "--param:Size,50" adds 50 and "Size".
      const double value = readDefault(rest.substr(comma + 1));
      defaultParams.push_back(value);
      paramNames.push_back(System::toWide(rest.substr(0, comma)));
    }
  } else if (l.starts_with("--timecontrol")) {
    usesTimeCurve = true;
    currentValueAtAnyFrame = false;
  } else if (l.starts_with("--script")) {
    const std::string engineName(afterColon(l));
    engine_ = &host_.findScriptPlugin(&engineName);
    // Set only after the lookup succeeded; if it throws, makeScriptParams still falls back to the
    // registry's engine.
    engineChosen = true;
  } else if (l.starts_with("--label")) {
    if (labelTarget) *labelTarget = System::toWide(afterColon(l));
  } else if (l.starts_with("--information")) {
    information_ = System::toWide(afterColon(l));
  }
}

// Parameters are appended to the lists, so a second call on the same object would add them again.
void ScriptMovement::makeScriptParams(std::wstring* labelTarget, const std::string* engineName) {
  bool engineChosen = false;
  try {
    std::string_view text = text_;
    size_t skipUntil = 0;  // inside a block comment, reading resumes at this offset
    std::string line;
    forEachLine(text, [&](std::string_view current) {
      // The lines are views into text_, so the pointer difference is the line's offset.
      const size_t lineStart = static_cast<size_t>(current.data() - text.data());
      if (lineStart < skipUntil) return true;
      // Other lines are passed over without ending the search, so a directive further down in the
      // body counts as well.
      if (!current.starts_with("--")) return true;
      if (current.starts_with("--[[")) {
        const size_t close = text.find("]]", lineStart + 4);
        // A block comment that is not closed covers the rest of the text, so reading stops.
        if (close == std::string_view::npos) return false;
        // Resume on the line after the one holding the "]]".
        const size_t lineEnd = text.find_first_of("\r\n", close);
        skipUntil = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        return true;
      }
      line.assign(current);
      readDirective(line, labelTarget, engineChosen);
      return true;
    });
  } catch (const std::exception& e) {
    // Settings from directives before the failing one stay in force.
    System::Log::warn(kMakeScriptParams, "script params load faild [%s]\n%s", System::toNarrow(name_).c_str(),
                      e.what());
  }
  if (engineChosen) return;
  try {
    engine_ = &host_.findScriptPlugin(engineName);
  } catch (const std::exception& e) {
    System::Log::warn(kMakeScriptParams, "script params load faild [%s]\n%s", System::toNarrow(name_).c_str(),
                      e.what());
  }
}

double ScriptMovement::getValue(const EffectItemNumber& item, const EffectTimePosition& position,
                                const EffectContext& context) const {
  try {
    // engine_ is null when no lookup succeeded or makeScriptParams has not run.
    if (!engine_) throw System::makeException("Effect::ScriptMovement::getValue", "not found script plugin.");
    const std::unique_ptr<ScriptMovementInstance> instance =
        engine_->createMovementInstance(*this, item, position, context);
    return instance->executeMovement(text_);
  } catch (const System::RepeatedError&) {
    return 0;
  } catch (const std::exception& e) {
    System::Log::warn("Effect::ScriptMovement::getValue", "script exception: %s", e.what());
    return 0;
  }
}

}  // namespace Effect
