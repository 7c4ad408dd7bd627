#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/LuaApi.h"
#include "script/LuaEngine.h"

namespace Plugin {

class LuaModule;

// A Lua value held outside any state: what the parameter items hand a script, and what a
// project expression evaluated to. Tables hold numbers, strings, booleans and tables of them.
struct LuaValue {
  enum class Kind : uint8_t { Nil, Boolean, Number, String, Table };
  Kind kind = Kind::Nil;
  bool boolean = false;
  double number = 0;
  std::string text;  // any bytes
  std::vector<std::pair<LuaValue, LuaValue>> table;

  static LuaValue nil() { return {}; }
  static LuaValue fromBoolean(bool value);
  static LuaValue fromNumber(double value);
  static LuaValue fromString(std::string value);
};

// Whether the text can name a Lua local: letters, digits and '_', not starting with a digit, no keyword.
bool isLuaName(const std::string& name);

// The variables a script run receives, in item order. Values enter the chunk as Lua values, never
// as spliced source text: locals are chunk arguments declared by a header on the script's first
// line, globals and `obj` fields are set in the state. Expressions (project code) are evaluated on
// a restricted state first and only their values are copied over.
class ScriptVariables {
 public:
  enum class Target : uint8_t { Local, Global, ObjField };
  // The most values and the deepest nesting an expression's result may have.
  static constexpr int32_t kValueLimit = 100000;
  static constexpr int32_t kDepthLimit = 64;

  // A plain value.
  void add(Target target, std::string name, LuaValue value);
  // Project code: "return <text>" for an expression, "return {<text>}" for a table constructor.
  void addExpression(Target target, std::string name, std::string text, bool tableConstructor);
  // The object's variables, set as `obj` fields of the run's state and of the evaluation state.
  void addObjectNumber(std::string name, double value);

  // Evaluates the expressions on lease (a restricted state), each in an environment of this
  // evaluation that holds the object's numbers and the variables before it (as globals, or `obj`
  // fields) over the state's globals, so nothing of one evaluation is seen by another. An
  // expression that fails throws with its Lua message; a result holding functions, userdata or
  // threads has those parts replaced by nil, with a SCRIPT line under scriptName.
  void evaluate(LuaBase::Lease& lease, const std::wstring& scriptName);

  // "local a,b=...;" for the locals, empty without locals; throws for a name that is no Lua name.
  std::string chunkHeader() const;
  int localCount() const;
  bool hasExpressions() const;
  // Runs text as a script on lease with these variables (evaluate first when there are
  // expressions): globals and `obj` fields are set, the locals passed as chunk arguments, and the
  // header shares line 1 with the text.
  void run(LuaBase::Lease& lease, const std::string& text, int nresults, const char* place,
           const std::wstring& scriptName) const;

  bool empty() const { return entries_.empty() && objectNumbers_.empty(); }
  const std::vector<std::pair<std::string, double>>& objectNumbers() const { return objectNumbers_; }

 private:
  struct FieldRange;
  struct Entry {
    Target target;
    std::string name;
    LuaValue value;
    std::string expression;  // the code of an expression; empty for a plain value
    bool tableConstructor = false;
    bool evaluated = false;
  };
  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, double>> objectNumbers_;
};

// Pushes value onto state (with room checked: "stack overflow").
void pushLuaValue(LuaModule& lua, Lua::State* state, const LuaValue& value);
// Copies the value at index of state; functions, userdata and threads become nil and set dropped.
LuaValue copyLuaValue(LuaModule& lua, Lua::State* state, int index, bool& dropped);

}  // namespace Plugin
