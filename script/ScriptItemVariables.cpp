/*
 * Converts one effect item into an entry of the script's variables. The key is parsed once into a
 * target and a name, then a switch on the item's type code picks the value and passes it to one of
 * three lambdas, which differ in what they do with a key lacking "@". Expression texts and the
 * per-section check bypass the lambdas, as they need another call or another name.
 */
#include "script/ScriptItemVariables.h"

#include "effect/EffectContext.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

namespace Plugin {

namespace {

using Target = ScriptVariables::Target;

// Where a key of the "@" form puts its value; false for any other key.
bool chunkVariable(const std::string& key, Target& target, std::string& name) {
  if (key.empty() || key[0] != '@') return false;
  name = key.substr(1);
  target = Target::Global;
  static const std::string kLocal = "local ";
  // The prefix includes its space: "@local x" gives a local "x", while "@localx" gives a global
  // "localx".
  if (name.compare(0, kLocal.size(), kLocal) == 0) {
    name = name.substr(kLocal.size());
    target = Target::Local;
  }
  return true;
}

// Packs the channels as 0xRRGGBB: red 255, green 128 and blue 0 give 16711680 + 32768 + 0 =
// 16744448.
double colorNumber(const Effect::EffectItemColor& color) {
  return static_cast<double>(color.red) * 65536.0 + static_cast<double>(color.green) * 256.0 +
         static_cast<double>(color.blue);
}

}  // namespace

void addScriptItemVariable(ScriptVariables& variables, const std::string& key, const Effect::EffectItem& item,
                           const Effect::EffectContext& context) {
  Target target = Target::Global;
  std::string name;
  const bool chunk = chunkVariable(key, target, name);
  // Values that only "@" keys pass on; other keys ignore them.
  auto chunkOnly = [&](LuaValue value) {
    if (chunk) variables.add(target, name, std::move(value));
  };
  // Values that other keys hand over as a global of the whole key.
  auto chunkOrGlobal = [&](LuaValue value) {
    if (chunk) {
      variables.add(target, name, std::move(value));
    } else {
      variables.add(Target::Global, key, std::move(value));
    }
  };
  // Values that other keys hand over as an `obj` field.
  auto chunkOrField = [&](LuaValue chunkValue, LuaValue fieldValue) {
    if (chunk) {
      variables.add(target, name, std::move(chunkValue));
    } else {
      variables.add(Target::ObjField, key, std::move(fieldValue));
    }
  };
  auto text = [](const std::wstring& wide) { return LuaValue::fromString(System::toNarrow(wide)); };

  switch (item.type) {
    case 1: {
      const LuaValue number = LuaValue::fromNumber(item.to<Effect::EffectItemNumber>().getValue(context));
      chunkOrField(number, number);
      return;
    }
    case 5: {
      const LuaValue value = LuaValue::fromBoolean(item.to<Effect::EffectItemCheck>().value);
      chunkOrField(value, value);
      return;
    }
    // The two forms differ on purpose of type: a chunk variable gets the number 1 or 0, an `obj`
    // field a boolean. In Lua the number 0 counts as true, so a script must compare the chunk
    // variable instead of testing it bare.
    case 103: {
      const bool value = item.to<Effect::EffectItemCheckInteger>().value;
      chunkOrField(LuaValue::fromNumber(value ? 1 : 0), LuaValue::fromBoolean(value));
      return;
    }
    case 7: chunkOrGlobal(text(item.to<Effect::EffectItemText>().text)); return;
    case 8:
    case 101: chunkOrGlobal(text(item.to<Effect::EffectItemString>().text)); return;
    case 100:
    case 102: {
      const std::string code = System::toNarrow(item.to<Effect::EffectItemString>().text);
      const Target where = chunk ? target : Target::Global;
      const std::string& variable = chunk ? name : key;
      // Only code 100 turns an empty text into nil. An empty code-102 text still goes to
      // addExpression, whose last argument tells the two codes apart.
      if (item.type == 100 && code.empty()) {
        variables.add(where, variable, LuaValue::nil());
      } else {
        variables.addExpression(where, variable, code, item.type == 102);
      }
      return;
    }
    case 9: chunkOnly(text(item.to<Effect::EffectItemFile>().path)); return;
    case 23: chunkOnly(text(item.to<Effect::EffectItemFolder>().path)); return;
    case 10: chunkOnly(LuaValue::fromNumber(colorNumber(item.to<Effect::EffectItemColor>()))); return;
    // Unlike code 10, this colour can be absent; nil keeps that apart from black, which is the
    // number 0.
    case 16: {
      const auto& color = item.to<Effect::EffectItemColor>();
      chunkOnly(color.none ? LuaValue::nil() : LuaValue::fromNumber(colorNumber(color)));
      return;
    }
    case 11: chunkOnly(LuaValue::fromNumber(item.to<Effect::EffectItemSelect>().value)); return;
    case 18: {
      const auto& font = item.to<Effect::EffectItemFontSelect>();
      chunkOnly(text(font.list->getName(font.value)));
      return;
    }
    case 19: {
      const auto& figure = item.to<Effect::EffectItemFigureSelect>();
      // A negative index means the figure is given by its path, so the list is asked only for an
      // index of 0 or more.
      chunkOnly(text(figure.index < 0 ? figure.path : figure.list->getName(figure.index)));
      return;
    }
    case 24: {
      const auto& sections = item.to<Effect::EffectItemCheckSection>().values;
      const int32_t section = context.position.section;
      // A section below zero or past the end counts as unchecked: with three values, section 3
      // gives false. The cast keeps the comparison signed.
      const bool value = section >= 0 && section < static_cast<int32_t>(sections.size()) && sections[section];
      if (chunk) {
        variables.add(target, name, LuaValue::fromBoolean(value));
      } else if (!key.empty()) {
        variables.add(Target::Global, key.substr(1), LuaValue::fromBoolean(value));
      }
      return;
    }
    // These codes are listed so that they end quietly instead of reaching the default, which
    // throws.
    case 21:
    case 201:
    case 203: return;
    default: throw System::makeException("Plugin::LuaInstance::setScriptVariables", "not implement.");
  }
}

}  // namespace Plugin
