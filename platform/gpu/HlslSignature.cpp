/*
 * Finds the inputs and outputs of an HLSL entry point by cutting the text into tokens and matching
 * a few declaration shapes, without a full parser. readSignature makes two passes: the first
 * tokenizes each source and gathers its structures into one shared map, the second looks for the
 * entry point's body. Both passes cut token ranges with matching and split and hand the pieces to
 * parseDeclaration. The entry point's declarations then go through expand, which follows the map
 * down to scalar, vector and matrix types. A parameter that cannot be parsed makes the whole read
 * fail.
 */
#include "platform/gpu/HlslSignature.h"

#include <cctype>
#include <map>

#include "platform/gpu/SpirvPatch.h"

namespace Platform::Gpu::Hlsl {

namespace {

using Tokens = std::vector<std::string>;

// The cast matters because the <cctype> functions are undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Identifiers, numbers and single punctuation characters; comments, strings and preprocessor lines
// are left out.
Tokens tokenize(const std::string& text) {
  Tokens tokens;
  // True while only blanks and comments have been seen on the current line, since neither clears
  // it; a '#' counts as a directive only then. Directives are dropped unevaluated, so macros stay
  // unexpanded and the text of both sides of an #if is kept.
  bool lineStart = true;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#' && lineStart) {
      while (i < text.size() && text[i] != '\n') i += (text[i] == '\\' && i + 1 < text.size()) ? 2 : 1;
    } else if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      // An unclosed comment swallows the rest of the text.
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Steps over the escaped character, so that \" does not end the string.
        if (text[i] == '\\') ++i;
      }
      ++i;
      lineStart = false;
    } else if (isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c))) {
      // A '.' continues the token, so "1.5" and "v.xyz" are one token each, and a member call such
      // as "a.main(" cannot match an entry point named "main".
      const size_t start = i;
      while (i < text.size() && (isIdentifierChar(text[i]) || text[i] == '.')) ++i;
      tokens.push_back(text.substr(start, i - start));
      lineStart = false;
    } else {
      // Operators of several characters come out as single ones. No token is ever empty, which the
      // t[i][0] tests further down rely on.
      tokens.emplace_back(1, c);
      ++i;
      lineStart = false;
    }
  }
  return tokens;
}

bool isModifier(const std::string& t) {
  static const char* const kModifiers[] = {"in",        "out",          "inout",         "const",  "nointerpolation",
                                           "linear",    "centroid",     "noperspective", "sample", "precise",
                                           "row_major", "column_major", "snorm",         "unorm",  "static"};
  for (const char* m : kModifiers) {
    if (t == m) return true;
  }
  return false;
}

struct Declaration {
  std::string type;
  std::string semantic;
  uint32_t count = 1;  // array length
  bool input = true;
  bool output = false;
  bool uniform = false;
};

using Structs = std::map<std::string, std::vector<Declaration>>;

// One declaration: [modifiers] type name ['[' n ']'] [':' semantic] ['=' ...].
bool parseDeclaration(const Tokens& t, size_t begin, size_t end, Declaration& d) {
  size_t i = begin;
  bool sawIn = false, sawOut = false;
  for (; i < end && (isModifier(t[i]) || t[i] == "uniform"); ++i) {
    sawIn |= t[i] == "in" || t[i] == "inout";
    sawOut |= t[i] == "out" || t[i] == "inout";
    d.uniform |= t[i] == "uniform";
  }
  // A type and a name must both be left, so the reads up to the name stay inside the range.
  if (i + 1 >= end || !isIdentifierStart(t[i][0])) return false;
  d.type = t[i++];
  if (i < end && t[i] == "<") return false;  // template types are beyond this reader
  if (!isIdentifierStart(t[i][0])) return false;
  ++i;  // the name
  // For "a[3] : T" i stands on "[", the count becomes 3 and i moves on to ":".
  if (i + 2 < end && t[i] == "[" && t[i + 2] == "]") {
    d.count = static_cast<uint32_t>(std::stoul(t[i + 1]));
    i += 3;
  }
  if (i + 1 < end && t[i] == ":") d.semantic = t[i + 1];
  d.output = sawOut;
  // No direction means input, "out" alone means output only, and "inout" or "in out" means both.
  d.input = !sawOut || sawIn;
  return true;
}

// Splits [begin, end) at commas or semicolons outside brackets.
std::vector<std::pair<size_t, size_t>> split(const Tokens& t, size_t begin, size_t end, const char* separator) {
  std::vector<std::pair<size_t, size_t>> parts;
  int depth = 0;
  size_t start = begin;
  for (size_t i = begin; i < end; ++i) {
    // Brackets of all kinds share one counter, so a comma inside "vector<float, 4>" or
    // "[numthreads(8, 8, 1)]" does not split.
    if (t[i] == "(" || t[i] == "[" || t[i] == "{" || t[i] == "<") ++depth;
    if (t[i] == ")" || t[i] == "]" || t[i] == "}" || t[i] == ">") --depth;
    if (depth == 0 && t[i] == separator) {
      // Empty parts are dropped: "()" yields no parameters, and the ";" after the last member adds
      // nothing.
      if (i > start) parts.emplace_back(start, i);
      start = i + 1;
    }
  }
  if (end > start) parts.emplace_back(start, end);
  return parts;
}

// Expects t[open] to be the opening token and returns the index of its partner. An unclosed
// bracket gives t.size(), which callers can use as an end but must not read.
size_t matching(const Tokens& t, size_t open, const char* openText, const char* closeText) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i] == openText) ++depth;
    if (t[i] == closeText && --depth == 0) return i;
  }
  return t.size();
}

void collectStructs(const Tokens& t, Structs& structs) {
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    // Only "struct Name {" is recognised. A structure with a base list is not collected, so an
    // entry point parameter of that type makes expand fail.
    if (t[i] != "struct" || !isIdentifierStart(t[i + 1][0]) || t[i + 2] != "{") continue;
    const size_t close = matching(t, i + 2, "{", "}");
    std::vector<Declaration>& members = structs[t[i + 1]];
    // A later definition of the same name replaces the earlier one, across sources too, instead of
    // adding to its members.
    members.clear();
    for (auto [b, e] : split(t, i + 3, close, ";")) {
      // "float a : A, b : B" declares two members of one type.
      const auto declarators = split(t, b, e, ",");
      Declaration first;
      if (declarators.empty() || !parseDeclaration(t, declarators[0].first, declarators[0].second, first)) continue;
      members.push_back(first);
      for (size_t k = 1; k < declarators.size(); ++k) {
        // Puts the type back in front of each further declarator: for "float a : A, b : B" the
        // second becomes "float b : B", which parseDeclaration can read as usual.
        Tokens again{first.type};
        again.insert(again.end(), t.begin() + static_cast<std::ptrdiff_t>(declarators[k].first),
                     t.begin() + static_cast<std::ptrdiff_t>(declarators[k].second));
        Declaration d;
        if (parseDeclaration(again, 0, again.size(), d)) members.push_back(d);
      }
    }
  }
}

// Splits a type name into base and shape: "float3" gives 1 row of 3 columns, "float2x3" gives 2
// rows of 3, and a bare "float" is 1 by 1. The outputs are meant for use only when it returns
// true.
bool scalarType(const std::string& type, ComponentType& component, uint32_t& rows, uint32_t& columns) {
  static const std::pair<const char*, ComponentType> kBases[] = {
      {"float", ComponentType::Float32},      {"half", ComponentType::Float32},
      {"double", ComponentType::Float32},     {"min16float", ComponentType::Float32},
      {"min10float", ComponentType::Float32}, {"int", ComponentType::Sint32},
      {"min16int", ComponentType::Sint32},    {"min12int", ComponentType::Sint32},
      {"uint", ComponentType::Uint32},        {"min16uint", ComponentType::Uint32},
      {"dword", ComponentType::Uint32},       {"bool", ComponentType::Uint32}};
  for (auto [base, kind] : kBases) {
    const size_t n = std::char_traits<char>::length(base);
    if (type.compare(0, n, base) != 0) continue;
    const std::string rest = type.substr(n);
    rows = 1;
    columns = 1;
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
      columns = static_cast<uint32_t>(rest[0] - '0');
    } else if (rest.size() == 3 && rest[1] == 'x') {
      rows = static_cast<uint32_t>(rest[0] - '0');
      columns = static_cast<uint32_t>(rest[2] - '0');
    } else if (!rest.empty()) {
      // The name merely begins like a base type, as "interface" does with "int".
      continue;
    }
    component = kind;
    return true;
  }
  return false;
}

// Appends the parameters a declaration stands for: one per row and array element, or the members
// of a structure.
bool expand(const Declaration& d, const Structs& structs, std::vector<DeclaredParameter>& out, int depth = 0) {
  auto s = structs.find(d.type);
  if (s != structs.end()) {
    // Bounds the recursion, which a structure containing itself would otherwise never end.
    if (depth > 8) return false;
    for (uint32_t k = 0; k < d.count; ++k) {
      for (const Declaration& member : s->second) {
        if (!expand(member, structs, out, depth + 1)) return false;
      }
    }
    return true;
  }
  ComponentType component;
  uint32_t rows = 1, columns = 1;
  // Structures are handled above and need no semantic of their own; a plain value without one has
  // no place in a signature.
  if (!scalarType(d.type, component, rows, columns) || d.semantic.empty()) return false;
  std::string name;
  uint32_t index = 0;
  Spirv::splitSemantic(d.semantic, name, index);
  // Each row takes the next semantic index. With a split index of 2, "float2x3 m[2]" gives four
  // parameters of 3 components, at indices 2 to 5.
  for (uint32_t k = 0; k < d.count * rows; ++k) {
    out.push_back({name, index + k, component, static_cast<uint8_t>(columns)});
  }
  return true;
}

}  // namespace

// Clears out first, but a false return can leave it partly filled, so callers must check the
// result before using it.
bool readSignature(const std::vector<std::string>& sources, const std::string& entry, DeclaredSignature& out) {
  out = {};
  std::vector<Tokens> all;
  Structs structs;
  for (const std::string& source : sources) {
    all.push_back(tokenize(source));
    // Structures of all sources must be known before the search starts, since the entry point may
    // use one that a later source defines.
    collectStructs(all.back(), structs);
  }
  for (const Tokens& t : all) {
    int depth = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] == "{") ++depth;
      if (t[i] == "}") --depth;
      // Only names outside all braces count, which rules out calls inside function bodies. A token
      // must come before the name because it is read as the return type.
      if (depth != 0 || i == 0 || t[i] != entry || t[i + 1] != "(") continue;
      const size_t close = matching(t, i + 1, "(", ")");
      size_t after = close + 1;
      std::string returnSemantic;
      if (after + 1 < t.size() && t[after] == ":") {
        returnSemantic = t[after + 1];
        after += 2;
      }
      // Also catches an unclosed parameter list, where close is t.size() and after lies beyond the
      // end.
      if (after >= t.size() || t[after] != "{") continue;  // a declaration, not the definition
      for (auto [b, e] : split(t, i + 2, close, ",")) {
        Declaration d;
        if (e - b == 1 && t[b] == "void") continue;
        if (!parseDeclaration(t, b, e, d)) return false;
        // Uniform parameters are constants rather than per-vertex or per-pixel values, so they
        // stay out of both lists.
        if (d.uniform) continue;
        if (d.input && !expand(d, structs, out.inputs)) return false;
        // An "inout" parameter is expanded twice, once into each list.
        if (d.output && !expand(d, structs, out.outputs)) return false;
      }
      const std::string& returnType = t[i - 1];
      if (returnType != "void") {
        Declaration result;
        result.type = returnType;
        // Stays empty when the function returns a structure whose members carry the semantics;
        // expand ignores it for structures.
        result.semantic = returnSemantic;
        if (!expand(result, structs, out.outputs)) return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace Platform::Gpu::Hlsl
