#include "graphics/ModelLoaderObj.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "effect/MediaFileProbe.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/BuiltinShaders.h"
#include "platform/system/Encoding.h"

namespace Media {

namespace {

constexpr const char* kLoadPlace = "Media::ModelLoaderObj::loadFromFile";

// Numbers are read as in the "C" locale whatever the process's locale is.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// The text NUL-terminated for the C conversions, on the stack when it is short.
template <typename Convert>
auto withTerminated(std::string_view text, Convert convert) {
  char small[64];
  if (text.size() < sizeof(small)) {
    if (!text.empty()) std::memcpy(small, text.data(), text.size());  // an empty view may hold no pointer
    small[text.size()] = 0;
    return convert(small);
  }
  const std::string copy(text);
  return convert(copy.c_str());
}

// The length of a plain decimal at the start of text ("-12.5", ".5", "7."): short enough that it
// neither overflows nor underflows, and not followed by an exponent or a hexadecimal mark, which
// only the C library reads; 0 when text does not start with one.
size_t plainDecimalLength(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i > 24) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'x' || text[i] == 'X')) return 0;
  return i;
}

// The standard conversions: leading blanks and a sign allowed, trailing characters ignored. Plain
// decimals, nearly all numbers of a model file, are read without the C library, to the same
// correctly rounded value.
float toFloat(std::string_view text) {
  if (const size_t length = plainDecimalLength(text)) {
    float value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + length, value);
    if (read.ec == std::errc() && read.ptr == text.data() + length) return value;
  }
  return withTerminated(text, [](const char* s) {
    char* end = nullptr;
    errno = 0;
    const float value = strtof_l(s, &end, cLocale());
    if (end == s) throw std::invalid_argument("invalid stof argument");
    if (errno == ERANGE) throw std::out_of_range("stof argument out of range");
    return value;
  });
}

int32_t toInt(std::string_view text) {
  // Plain digits, the common case, without the C library; anything else (blanks, a sign, too many
  // digits, trailing text) goes the standard way.
  if (!text.empty() && text.size() <= 9) {
    int32_t value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    if (i == text.size()) return value;
  }
  return withTerminated(text, [](const char* s) {
    char* end = nullptr;
    errno = 0;
    const long value = strtol_l(s, &end, 10, cLocale());
    if (end == s) throw std::invalid_argument("invalid stoi argument");
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) throw std::out_of_range("stoi argument out of range");
    return static_cast<int32_t>(value);
  });
}

bool isFloat(std::string_view text) {
  return withTerminated(text, [](const char* s) {
    char* end = nullptr;
    strtof_l(s, &end, cLocale());
    return end != s;
  });
}

bool isSpace(char c) { return c == ' '; }
bool isTokenByte(char c) { return static_cast<unsigned char>(c) > 0x20; }
bool isKeywordByte(char c) { return static_cast<unsigned char>(c) >= 0x21; }

std::string_view skipSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  return text.substr(i);
}

// The next token (a run of bytes above 0x20 after spaces); empty at the end of the list.
std::string_view nextToken(std::string_view& text) {
  text = skipSpaces(text);
  size_t i = 0;
  while (i < text.size() && isTokenByte(text[i])) ++i;
  const std::string_view token = text.substr(0, i);
  text = text.substr(i);
  return token;
}

// Up to `limit` tokens; the list ends at the first empty one (the end of the line, a tab or any
// other control byte).
template <size_t N>
size_t splitTokens(std::string_view text, std::array<std::string_view, N>& tokens) {
  size_t count = 0;
  while (count < N) {
    const std::string_view token = nextToken(text);
    if (token.empty()) break;
    tokens[count++] = token;
  }
  return count;
}

void allTokens(std::string_view text, std::vector<std::string_view>& tokens) {
  tokens.clear();
  for (std::string_view token = nextToken(text); !token.empty(); token = nextToken(text)) tokens.push_back(token);
}

// Calls line(keyword, rest) for every line with a keyword: leading spaces and tabs skipped, the
// keyword a run of bytes from '!' up, one space after it skipped. Lines end at LF (CR LF as well).
template <typename Line>
void forEachLine(std::string_view bytes, Line line) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!text.empty() && text.back() == '\r' && end != std::string_view::npos) text.remove_suffix(1);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t k = i;
    while (k < text.size() && isKeywordByte(text[k])) ++k;
    if (k == i) continue;
    const std::string_view keyword = text.substr(i, k - i);
    if (k < text.size() && text[k] == ' ') ++k;
    line(keyword, text.substr(k));
  }
}

// Names in files are UTF-8 when they are valid UTF-8, else in the legacy code page.
std::wstring toWideName(std::string_view bytes) {
  if (Platform::Encoding::isValidUtf8(bytes)) return Platform::Encoding::utf8ToWide(bytes);
  return System::fromLegacyCodePage(bytes);
}

// A name written with the desktop's '\' separators names the same relative file here.
std::wstring underDirectory(const std::wstring& directory, std::wstring name) {
  for (wchar_t& c : name) {
    if (c == L'\\') c = L'/';
  }
  return directory + name;
}

// An absolute name put behind the folder names no file (as a drive path would not).
bool isAbsoluteName(const std::wstring& name) {
  return (!name.empty() && (name[0] == L'/' || name[0] == L'\\')) || (name.size() >= 2 && name[1] == L':');
}

bool isTextureFile(const std::wstring& path) {
  Effect::MediaFileProbe* probe = Effect::MediaFileProbe::current();
  return probe && probe->hasVideoReader(System::FileName::getExtension(path)) && System::File::exists(path);
}

// A face corner "p/t/n": the position, the texture coordinate (may be empty) and the normal
// (required) numbers, each made 0-based.
ModelLoaderObj::Index parseCorner(std::string_view token) {
  const size_t first = token.find('/');
  const std::string_view position = token.substr(0, first);
  std::string_view texcoord, normal;
  if (first != std::string_view::npos) {
    const std::string_view rest = token.substr(first + 1);
    const size_t second = rest.find('/');
    texcoord = rest.substr(0, second);
    if (second != std::string_view::npos) normal = rest.substr(second + 1);
  }
  // The smallest number wraps round to the largest index (out of range) instead of overflowing.
  auto zeroBased = [](std::string_view number) {
    return static_cast<int32_t>(static_cast<uint32_t>(toInt(number)) - 1u);
  };
  ModelLoaderObj::Index index;
  index.position = zeroBased(position);
  index.texcoord = texcoord.empty() ? -1 : zeroBased(texcoord);
  index.normal = zeroBased(normal);
  return index;
}

[[noreturn]] void throwIndex(const char* message, int32_t index) {
  const std::string detail = std::to_string(index);
  throw System::makeException(kLoadPlace, message, detail.c_str());
}

}  // namespace

std::shared_ptr<ModelBuffer> ModelLoaderObj::loadFromFile(const std::wstring& path, bool mirrored) {
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  std::string bytes;
  if (!System::File::readBytes(expanded, bytes)) throw System::makeException(kLoadPlace, "obj file read failed");
  const FileOpener opener = [](const std::wstring& file) -> std::optional<std::string> {
    std::string content;
    if (!System::File::readBytes(file, content)) return std::nullopt;
    return content;
  };
  // Without the GPU's shader set (a probe before the device is up) the model still loads, with no
  // sampler: it is only drawn where the set exists.
  const BuiltinShaders* builtins = BuiltinShaders::installed();
  Platform::Gpu::SamplerState* sampler = builtins ? (*builtins->samplers)[2].createResource() : nullptr;
  const size_t separator = expanded.find_last_of(L"/\\");
  const std::wstring folder = separator == std::wstring::npos ? L"./" : expanded.substr(0, separator) + L"/";
  return loadFromMemory(bytes, folder, mirrored, opener, sampler);
}

std::shared_ptr<ModelBuffer> ModelLoaderObj::loadFromMemory(std::string_view bytes, const std::wstring& folder,
                                                            bool mirrored, const FileOpener& opener,
                                                            Platform::Gpu::SamplerState* sampler) {
  directory = folder;
  positions.clear();
  texcoords.clear();
  normals.clear();
  groups.clear();
  materials.clear();
  currentGroup.reset();
  currentMaterial = nullptr;
  mirror = mirrored;
  opener_ = &opener;
  forEachLine(bytes, [this](std::string_view keyword, std::string_view rest) { parseObjLine(keyword, rest); });
  opener_ = nullptr;
  if (groups.empty()) throw System::makeException(kLoadPlace, "no model object");
  return buildModel(sampler);
}

ModelLoaderObj::Group& ModelLoaderObj::newGroup() {
  groups.emplace_back();
  currentGroup = groups.size() - 1;
  return groups.back();
}

void ModelLoaderObj::parseObjLine(std::string_view keyword, std::string_view rest) {
  std::array<std::string_view, 3> tokens;
  switch (keyword[0]) {
    case 'v':
      if (keyword == "v") {
        if (splitTokens(rest, tokens) == 3) {
          positions.push_back({toFloat(tokens[0]), -toFloat(tokens[1]), toFloat(tokens[2])});
        }
      } else if (keyword == "vt") {
        if (splitTokens(rest, tokens) >= 2) texcoords.push_back({toFloat(tokens[0]), toFloat(tokens[1])});
      } else if (keyword == "vn") {
        if (splitTokens(rest, tokens) == 3) {
          normals.push_back({toFloat(tokens[0]), -toFloat(tokens[1]), toFloat(tokens[2])});
        }
      }
      break;
    case 'f': {
      if (keyword != "f") break;
      std::vector<std::string_view>& corners = tokens_;
      allTokens(rest, corners);
      Group& group = currentGroup ? groups[*currentGroup] : newGroup();
      if (corners.size() < 3) break;
      const Index first = parseCorner(corners[0]);
      Index previous = parseCorner(corners[1]);
      for (size_t i = 2; i < corners.size(); ++i) {
        const Index next = parseCorner(corners[i]);
        group.corners.push_back(first);
        group.corners.push_back(previous);
        group.corners.push_back(next);
        previous = next;
      }
      break;
    }
    case 'g':
      if (keyword == "g" && splitTokens(rest, tokens) > 0) {
        if (!currentGroup || !groups[*currentGroup].corners.empty()) newGroup();
      }
      break;
    case 'u':
      if (keyword == "usemtl" && splitTokens(rest, tokens) > 0) {
        Group& group = !currentGroup || !groups[*currentGroup].corners.empty() ? newGroup() : groups[*currentGroup];
        group.material = std::string(tokens[0]);
      }
      break;
    case 'm': parseMaterial(keyword, rest); break;
    default: break;
  }
}

void ModelLoaderObj::parseMaterial(std::string_view keyword, std::string_view rest) {
  if (keyword != "mtllib") return;
  std::wstring path = underDirectory(directory, toWideName(rest));
  System::FileName::expandVariable(path);
  std::optional<std::string> bytes;
  if (opener_ && *opener_) bytes = (*opener_)(path);
  if (!bytes) throw System::makeException("Media::ModelLoaderObj::parseMaterial", "mtllib file read failed");
  parseMtl(*bytes);
}

void ModelLoaderObj::parseMtl(std::string_view bytes) {
  forEachLine(bytes, [this](std::string_view keyword, std::string_view rest) { parseMtlLine(keyword, rest); });
}

ModelLoaderObj::Material& ModelLoaderObj::getCurrentMaterial() {
  if (!currentMaterial) throw System::makeException("Media::ModelLoaderObj::getCurrentMaterial", "invalid material");
  return *currentMaterial;
}

void ModelLoaderObj::parseMtlLine(std::string_view keyword, std::string_view rest) {
  std::array<std::string_view, 3> tokens;
  switch (keyword[0]) {
    case 'K':
      if (keyword == "Kd") {
        if (splitTokens(rest, tokens) < 3) {
          throw System::makeException("Media::ModelLoaderObj::parseMaterialK", "invalid Kd params");
        }
        const std::array<float, 3> kd{toFloat(tokens[0]), toFloat(tokens[1]), toFloat(tokens[2])};
        getCurrentMaterial().kd = kd;
      }
      break;
    case 'T': {
      // The number is read before the keyword is looked at: any "T..." line must start with one.
      const float value = toFloat(rest);
      if (keyword == "Tr") getCurrentMaterial().alpha = 1 - value;
      break;
    }
    case 'd': {
      const float value = toFloat(rest);
      if (keyword == "d") getCurrentMaterial().alpha = value;
      break;
    }
    case 'm':
      if (keyword == "map_Kd") {
        while (!rest.empty() && rest[0] == '-') rest = parseMaterialMapOption(rest);
        getCurrentMaterial().mapKd = std::string(rest);
      }
      break;
    case 'n':
      if (keyword == "newmtl") {
        if (splitTokens(rest, tokens) == 0) {
          throw System::makeException("Media::ModelLoaderObj::parseMaterialNew", "invalid newmtl params");
        }
        currentMaterial = &materials[std::string(tokens[0])];
      }
      break;
    default: break;
  }
}

std::string_view ModelLoaderObj::parseMaterialMapOption(std::string_view text) {
  text = skipSpaces(text.substr(1));
  size_t i = 0;
  while (i < text.size() && isKeywordByte(text[i])) ++i;
  const std::string_view name = text.substr(0, i);
  text = text.substr(i);
  if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  if (name != "o" && name != "s" && name != "t") {
    throw System::makeException("Media::ModelLoaderObj::parseMaterialMapOption", "invalid map option");
  }
  // Up to three values; the first token that is no number is left for the caller.
  for (int value = 0; value < 3; ++value) {
    std::string_view after = text;
    const std::string_view token = nextToken(after);
    if (token.empty() || !isFloat(token)) break;
    text = after;
  }
  return skipSpaces(text);
}

std::shared_ptr<ModelBuffer> ModelLoaderObj::buildModel(Platform::Gpu::SamplerState* sampler) const {
  auto model = std::make_shared<ModelBuffer>();
  model->meshes.reserve(groups.size());
  for (const Group& group : groups) {
    ModelBuffer::Mesh& mesh = model->meshes.emplace_back();
    mesh.sampler = sampler;
    if (!group.material.empty()) {
      const auto found = materials.find(group.material);
      if (found == materials.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
      const Material& material = found->second;
      mesh.color = {material.kd[0], material.kd[1], material.kd[2], material.alpha};
      if (!material.mapKd.empty()) {
        const std::wstring name = toWideName(material.mapKd);
        const std::wstring path = underDirectory(directory, name);
        if (!isAbsoluteName(name) && isTextureFile(path)) mesh.texturePath = path;
        if (mesh.texturePath.empty()) System::Log::warn(kLoadPlace, L"map file not available : %ls", path.c_str());
      }
    }
    mesh.vertices.reserve(group.corners.size());
    const size_t count = group.corners.size();
    for (size_t i = 0; i < count; ++i) {
      const Index& index = group.corners[mirror ? count - 1 - i : i];
      if (index.position < 0 || static_cast<size_t>(index.position) >= positions.size()) {
        throwIndex("invalid vertex index", index.position);
      }
      if (index.texcoord >= 0 && static_cast<size_t>(index.texcoord) >= texcoords.size()) {
        throwIndex("invalid texture index", index.texcoord);
      }
      if (index.normal < 0 || static_cast<size_t>(index.normal) >= normals.size()) {
        throwIndex("invalid normal index", index.normal);
      }
      const auto& p = positions[index.position];
      const auto& n = normals[index.normal];
      const std::array<float, 2> uv = index.texcoord >= 0 ? texcoords[index.texcoord] : std::array<float, 2>{0, 0};
      if (mirror) {
        mesh.vertices.push_back({p[0], p[1], -p[2], uv[0], 1 - uv[1], n[0], n[1], -n[2]});
      } else {
        mesh.vertices.push_back({p[0], p[1], p[2], uv[0], uv[1], n[0], n[1], n[2]});
      }
    }
  }
  return model;
}

bool isModelFile(const std::wstring& path) { return System::FileName::getExtension(path) == L"obj"; }

std::shared_ptr<ModelBuffer> loadModelFile(const std::wstring& path, bool mirror) {
  if (!isModelFile(path)) return nullptr;
  try {
    ModelLoaderObj loader;
    return loader.loadFromFile(path, mirror);
  } catch (const std::exception&) {
    // The program's errors are in the log already; conversion errors and a lack of memory end the
    // load the same way.
    return nullptr;
  }
}

}  // namespace Media
