/*
 * Reads and patches SPIR-V directly as a stream of 32-bit words. A Walk records where each
 * instruction starts, an Interface gathers semantics and storage classes by variable id, and the
 * patch functions use these to find the words to change. Overwriting a word keeps the recorded
 * positions valid, but inserting shifts every later one. Functions that insert therefore either
 * return at once or work from the end of the module towards its start.
 */
#include "platform/gpu/SpirvPatch.h"

#include <spirv/unified1/spirv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace Platform::Gpu::Spirv {

namespace {

// Magic number, version, generator, id bound and schema; the first instruction follows.
constexpr size_t kHeaderWords = 5;

uint16_t opcodeOf(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFF); }
uint16_t lengthOf(uint32_t word) { return static_cast<uint16_t>(word >> 16); }
// The low half of an instruction's first word is the opcode, the high half its length in words
// including this one. OpDecorate (71) with four words is 0x00040047.
uint32_t instruction(uint16_t opcode, uint16_t length) { return (static_cast<uint32_t>(length) << 16) | opcode; }

// Stops at the terminator or at the end of the given words, so text without a terminator does not
// run into the next instruction.
std::string literalString(const uint32_t* words, size_t count) {
  const char* text = reinterpret_cast<const char*>(words);
  return std::string(text, strnlen(text, count * 4));
}

std::vector<uint32_t> encodeString(const char* text) {
  const size_t length = std::strlen(text) + 1;
  // Rounds up with the terminator included and zeroes the padding. Four characters make 5 bytes
  // and take 2 words.
  std::vector<uint32_t> words((length + 3) / 4, 0);
  std::memcpy(words.data(), text, length);
  return words;
}

// Positions of the instructions of a module, walked once.
struct Walk {
  // Word indices of the first word of each instruction, in module order.
  std::vector<size_t> positions;
  explicit Walk(const std::vector<uint32_t>& words) {
    for (size_t i = kHeaderWords; i < words.size();) {
      const uint16_t length = lengthOf(words[i]);
      // A length of 0 would keep the loop in place, and one past the end would lead to reads
      // outside the module. The walk ends there and keeps what it has found so far.
      if (length == 0 || i + length > words.size()) break;
      positions.push_back(i);
      i += length;
    }
  }
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Semantics and storage classes of the module's variables.
struct Interface {
  // Keyed by variable id. The text is in upper case with its index still attached, as in
  // "SV_TARGET1".
  std::unordered_map<uint32_t, std::string> semantics;
  std::unordered_map<uint32_t, uint32_t> storageClasses;

  // Decorations come before the variables they refer to, so the storage class of a decorated id is
  // not known while its decoration is being read. Collecting both first lets the patches combine
  // them in a second pass.
  explicit Interface(const std::vector<uint32_t>& words, const Walk& walk) {
    for (size_t p : walk.positions) {
      const uint16_t op = opcodeOf(words[p]);
      const uint16_t length = lengthOf(words[p]);
      if (op == SpvOpDecorateString && length >= 4 && words[p + 2] == SpvDecorationUserSemantic) {
        semantics[words[p + 1]] = upper(literalString(&words[p + 3], length - 3));
      } else if (op == SpvOpVariable && length >= 4) {
        // The operands are result type, result id and storage class; an initializer may follow,
        // hence the minimum length and not an exact one.
        storageClasses[words[p + 2]] = words[p + 3];
      }
    }
  }
  bool isStorage(uint32_t id, SpvStorageClass storage) const {
    auto it = storageClasses.find(id);
    return it != storageClasses.end() && it->second == static_cast<uint32_t>(storage);
  }
};

}  // namespace

// A cheap check of the magic number and of there being something after the header. It rejects
// modules in the other byte order and does not look at the instructions.
bool isValidModule(const uint32_t* words, size_t count) {
  return words && count > kHeaderWords && words[0] == SpvMagicNumber;
}

std::string entryPointName(const uint32_t* words, size_t count) {
  for (size_t i = kHeaderWords; i < count;) {
    const uint16_t length = lengthOf(words[i]);
    if (length == 0 || i + length > count) break;
    // The operands are execution model, function id and name. The interface ids after the name are
    // not picked up, because literalString stops at the terminator. The first entry point wins.
    if (opcodeOf(words[i]) == SpvOpEntryPoint && length > 3) return literalString(&words[i + 3], length - 3);
    i += length;
  }
  return {};
}

std::vector<std::string> embeddedSources(const uint32_t* words, size_t count) {
  std::vector<std::string> sources;
  for (size_t i = kHeaderWords; i < count;) {
    const uint16_t length = lengthOf(words[i]);
    if (length == 0 || i + length > count) break;
    const uint16_t op = opcodeOf(words[i]);
    // Language, version and file id come before the text, so an instruction of four words or fewer
    // carries no source.
    if (op == SpvOpSource && length > 4) {
      sources.push_back(literalString(&words[i + 4], length - 4));
    } else if (op == SpvOpSourceContinued && length > 1 && !sources.empty()) {
      // An instruction's length has only 16 bits, so long source text is split over several
      // instructions and joined again here.
      sources.back() += literalString(&words[i + 1], length - 1);
    } else if (op == SpvOpFunction) {
      break;  // debug information comes before any function
    }
    i += length;
  }
  return sources;
}

// Splits off the trailing digits: "texcoord12" gives "TEXCOORD" and 12, "POSITION" gives index 0.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index) {
  size_t end = semantic.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) --end;
  name = upper(semantic.substr(0, end));
  index = end < semantic.size() ? static_cast<uint32_t>(std::stoul(semantic.substr(end))) : 0;
}

// Turns the second colour output into the second blend source: location 1 becomes location 0 with
// index 1, beside the first output at location 0. Returns false and changes nothing if there is no
// such output or it is not at location 1.
bool rewriteDualSourceOutput(std::vector<uint32_t>& words) {
  const Walk walk(words);
  const Interface interface(words, walk);
  uint32_t target = 0;
  for (const auto& [id, semantic] : interface.semantics) {
    if (semantic == "SV_TARGET1" && interface.isStorage(id, SpvStorageClassOutput)) target = id;
  }
  // 0 can stand for "not found" because it is not a valid SPIR-V id.
  if (!target) return false;
  for (size_t p : walk.positions) {
    // glslang places SV_Target1 at location 1; a module rewritten before has it at 0 already.
    if (opcodeOf(words[p]) == SpvOpDecorate && lengthOf(words[p]) == 4 && words[p + 1] == target &&
        words[p + 2] == SpvDecorationLocation && words[p + 3] == 1) {
      words[p + 3] = 0;
      const uint32_t index[] = {instruction(SpvOpDecorate, 4), target, SpvDecorationIndex, 1};
      // Placed right behind the location decoration, which keeps it within the module's
      // annotations. The positions after p are stale from here on, hence the immediate return.
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(p + 4), std::begin(index), std::end(index));
      return true;
    }
  }
  return false;
}

bool storageImagesAsHalfFloat(std::vector<uint32_t>& words) {
  const Walk walk(words);
  bool changed = false;
  for (size_t p : walk.positions) {
    // OpTypeImage: result, sampled type, dim, depth, arrayed, multisampled, sampled, format.
    if (opcodeOf(words[p]) != SpvOpTypeImage || lengthOf(words[p]) < 9) continue;
    // Sampled is 2 for images used without a sampler, that is storage images. Other formats are
    // left alone, and the instruction keeps its length.
    if (words[p + 7] == 2 && words[p + 8] == SpvImageFormatRgba32f) {
      words[p + 8] = SpvImageFormatRgba16f;
      changed = true;
    }
  }
  return changed;
}

// locationOf receives the semantic in upper case, with an index only if the module's text has one,
// and returns the new location or a negative number to keep the present one. Returns true only if
// a word really changed.
bool remapInputLocations(std::vector<uint32_t>& words, const std::function<int(const std::string&)>& locationOf) {
  const Walk walk(words);
  const Interface interface(words, walk);
  bool changed = false;
  for (size_t p : walk.positions) {
    if (opcodeOf(words[p]) != SpvOpDecorate || lengthOf(words[p]) != 4 || words[p + 2] != SpvDecorationLocation) {
      continue;
    }
    const uint32_t id = words[p + 1];
    // Outputs can carry the same semantics as inputs, so the storage class has to be checked too.
    if (!interface.isStorage(id, SpvStorageClassInput)) continue;
    auto semantic = interface.semantics.find(id);
    if (semantic == interface.semantics.end()) continue;
    const int location = locationOf(semantic->second);
    if (location >= 0 && words[p + 3] != static_cast<uint32_t>(location)) {
      words[p + 3] = static_cast<uint32_t>(location);
      changed = true;
    }
  }
  return changed;
}

// Copies the module without its semantic decorations and the two extensions that provide them.
// Both have to go together, since the decorations are not valid without the extensions. Expects at
// least the five header words; the id bound can stay, as none of the dropped instructions defines
// an id.
std::vector<uint32_t> withoutSemantics(const std::vector<uint32_t>& words) {
  const Walk walk(words);
  std::vector<uint32_t> out(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(kHeaderWords));
  out.reserve(words.size());
  for (size_t p : walk.positions) {
    const uint16_t op = opcodeOf(words[p]);
    const uint16_t length = lengthOf(words[p]);
    bool drop = false;
    if (op == SpvOpExtension) {
      const std::string name = literalString(&words[p + 1], length - 1);
      drop = name == "SPV_GOOGLE_hlsl_functionality1" || name == "SPV_GOOGLE_decorate_string";
    } else if (op == SpvOpDecorateString && length >= 3) {
      drop = words[p + 2] == SpvDecorationUserSemantic;
    } else if (op == SpvOpMemberDecorateString && length >= 4) {
      drop = words[p + 3] == SpvDecorationUserSemantic;
    } else if (op == SpvOpDecorateId && length >= 3) {
      // The counter buffer decoration comes from the same extension as the semantics, so it must
      // go as well.
      drop = words[p + 2] == SpvDecorationCounterBuffer;
    }
    if (!drop)
      out.insert(out.end(), words.begin() + static_cast<std::ptrdiff_t>(p),
                 words.begin() + static_cast<std::ptrdiff_t>(p + length));
  }
  return out;
}

// Shifts every binding by the same amount, whatever its kind. reflectModule compares against the
// unshifted bases, so reflection has to be done on the module before this: with a delta of 16, a
// constant buffer at 0 would land on the first t register.
void offsetBindings(std::vector<uint32_t>& words, uint32_t delta) {
  const Walk walk(words);
  for (size_t p : walk.positions) {
    if (opcodeOf(words[p]) == SpvOpDecorate && lengthOf(words[p]) == 4 && words[p + 2] == SpvDecorationBinding) {
      words[p + 3] += delta;
    }
  }
}

// Wraps the entry function of a pixel shader in an ordered interlock, so that overlapping
// fragments run it one after another in primitive order. The checks that return false all come
// before the first insertion, so in that case words is unchanged.
bool addPixelInterlock(std::vector<uint32_t>& words) {
  Walk walk(words);
  uint32_t entry = 0;
  // 0 means not found; real positions start at 5, after the header.
  size_t lastCapability = 0, lastExtension = 0, entryPoint = 0, lastExecutionMode = 0;
  for (size_t p : walk.positions) {
    switch (opcodeOf(words[p])) {
      case SpvOpCapability:
        if (words[p + 1] == SpvCapabilityFragmentShaderPixelInterlockEXT) return false;
        lastCapability = p;
        break;
      case SpvOpExtension: lastExtension = p; break;
      case SpvOpEntryPoint:
        if (words[p + 1] != SpvExecutionModelFragment) return false;
        entry = words[p + 2];
        entryPoint = p;
        break;
      case SpvOpExecutionMode: lastExecutionMode = p; break;
      default: break;
    }
  }
  if (!entry || !lastCapability) return false;

  // Function body first, so that the positions of the header stay valid while the body changes.
  std::vector<size_t> returns;
  size_t begin = 0;
  bool inEntry = false;
  for (size_t i = 0; i < walk.positions.size(); ++i) {
    const size_t p = walk.positions[i];
    const uint16_t op = opcodeOf(words[p]);
    // The result id is the second operand. Functions called by the entry point are not touched, as
    // they run between its begin and its end.
    if (op == SpvOpFunction) inEntry = words[p + 2] == entry;
    if (!inEntry) continue;
    // Only the first label counts: it opens the entry block, which every invocation passes
    // through.
    if (op == SpvOpLabel && !begin) {
      // After the block's variables, which must come first in the block (line markers may sit
      // between them).
      begin = p + lengthOf(words[p]);
      for (size_t j = i + 1; j < walk.positions.size(); ++j) {
        const size_t q = walk.positions[j];
        const uint16_t next = opcodeOf(words[q]);
        if (next == SpvOpVariable) {
          begin = q + lengthOf(words[q]);
        } else if (next != SpvOpLine && next != SpvOpNoLine) {
          break;
        }
      }
    }
    if (op == SpvOpReturn || op == SpvOpReturnValue) returns.push_back(p);
    if (op == SpvOpFunctionEnd) inEntry = false;
  }
  // Without a return, as in a shader whose paths all end in a discard, there is no place to end
  // the interlock.
  if (!begin || returns.empty()) return false;
  // Backwards, so that positions not yet used stay valid: with returns at 200 and 260, inserting
  // at 260 first leaves 200 correct.
  for (auto it = returns.rbegin(); it != returns.rend(); ++it) {
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(*it), instruction(SpvOpEndInvocationInterlockEXT, 1));
  }
  // begin is not after the first return, so the insertions above have not moved it. If the two are
  // equal, the begin instruction still lands before the end instruction.
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(begin), instruction(SpvOpBeginInvocationInterlockEXT, 1));

  const uint32_t mode[] = {instruction(SpvOpExecutionMode, 3), entry, SpvExecutionModePixelInterlockOrderedEXT};
  // Execution modes must follow the entry points, so without one the place right behind the entry
  // point is used. This part lies before the function bodies and its positions still hold.
  const size_t modeAt = lastExecutionMode ? lastExecutionMode + lengthOf(words[lastExecutionMode])
                                          : entryPoint + lengthOf(words[entryPoint]);
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(modeAt), std::begin(mode), std::end(mode));

  std::vector<uint32_t> extension = encodeString("SPV_EXT_fragment_shader_interlock");
  // The name takes 34 bytes with its terminator, so 9 words, and the first word makes the length
  // 10.
  extension.insert(extension.begin(), instruction(SpvOpExtension, static_cast<uint16_t>(extension.size() + 1)));
  const size_t extensionAt =
      lastExtension ? lastExtension + lengthOf(words[lastExtension]) : lastCapability + lengthOf(words[lastCapability]);
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(extensionAt), extension.begin(), extension.end());

  const uint32_t capability[] = {instruction(SpvOpCapability, 2), SpvCapabilityFragmentShaderPixelInterlockEXT};
  // Last because capabilities stand at the very front of a module; inserting here earlier would
  // have moved all the positions used above.
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(lastCapability + lengthOf(words[lastCapability])),
               std::begin(capability), std::end(capability));
  return true;
}

}  // namespace Platform::Gpu::Spirv
