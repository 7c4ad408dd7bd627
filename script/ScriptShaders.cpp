/*
 * Finds the shader blocks hidden in a script's Lua comments, compiles them and hands them out by
 * name. The first lookup of either kind scans the whole text and fills one table that pixel and
 * compute shaders share; later lookups only read it. A block opens at the start of a line and runs
 * to the next "]]".
 */
#include <string_view>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/ComputeShader.h"
#include "graphics/PixelShader.h"
#include "script/ScriptEffect.h"

namespace Effect {

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) < 32; }

// Treats "\r\n" as one break: in "a\r\nb" an end of 1 gives 3, while a lone '\r' or '\n' would
// give 2.
size_t nextLine(std::string_view text, size_t end) {
  if (end >= text.size()) return text.size();
  return end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
}

}  // namespace

Media::PixelShader* ScriptEffect::CommonResource::getPixelShader(const std::string& name) {
  if (!shaders) createShaderList();
  const auto found = shaders->find(name);
  // Both kinds share the table, so the cast yields null when the name belongs to a compute block.
  return found == shaders->end() ? nullptr : dynamic_cast<Media::PixelShader*>(found->second.get());
}

Media::ComputeShader* ScriptEffect::CommonResource::getComputeShader(const std::string& name) {
  if (!shaders) createShaderList();
  const auto found = shaders->find(name);
  return found == shaders->end() ? nullptr : dynamic_cast<Media::ComputeShader*>(found->second.get());
}

void ScriptEffect::CommonResource::createShaderList() {
  // Installed first, so that a failing block is not compiled again at the next lookup.
  shaders = std::make_shared<ShaderTable>();
  ShaderTable& table = *shaders;
  const std::string base = System::toNarrow(info.folder) + "/" + System::toNarrow(info.name);
  const std::string_view text = info.text;
  try {
    size_t at = 0;
    while (at < text.size()) {
      const size_t stop = text.find_first_of("\r\n", at);
      const size_t end = stop == std::string_view::npos ? text.size() : stop;
      const std::string_view line = text.substr(at, end - at);
      // Only a marker in the first column counts; an indented one is passed over like any other
      // line.
      const bool pixel = line.starts_with("--[[pixelshader");
      const bool compute = line.starts_with("--[[computeshader");
      if (!pixel && !compute) {
        at = nextLine(text, end);
        continue;
      }
      const size_t word = pixel ? 15 : 17;  // "--[[" and the kind
      // Without '@' the kind itself is the name: "--[[pixelshader:" declares "pixelshader", while
      // "--[[pixelshader@ blur :" declares "blur".
      size_t nameStart = at + 4;
      if (at + word < text.size() && text[at + word] == '@') {
        nameStart = at + word + 1;
        while (nameStart < text.size() && text[nameStart] == ' ') ++nameStart;
      }
      size_t nameEnd = nameStart;
      while (nameEnd < text.size() && text[nameEnd] != ':' && !isControl(text[nameEnd])) ++nameEnd;
      std::string_view name = text.substr(nameStart, nameEnd - nameStart);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      // The colon is optional. Without it the source starts at the control character that ended
      // the name, usually the line break.
      const size_t sourceStart = nameEnd < text.size() && text[nameEnd] == ':' ? nameEnd + 1 : nameEnd;
      // As in a Lua long comment, the first "]]" closes the block, so shader source must not
      // contain an index such as a[b[0]].
      const size_t close = text.find("]]", sourceStart);
      // An unclosed or empty block ends the collection.
      if (close == std::string_view::npos || close == sourceStart) return;
      const std::string source(text.substr(sourceStart, close - sourceStart));
      const std::string blockName(name);
      const std::string sourceName = base + "." + blockName;
      std::unique_ptr<Media::ShaderBase> shader;
      if (pixel) {
        auto made = std::make_unique<Media::PixelShader>();
        made->compileFromMemory(sourceName, source, blockName);
        shader = std::move(made);
      } else {
        auto made = std::make_unique<Media::ComputeShader>();
        made->compileFromMemory(sourceName, source, blockName);
        shader = std::move(made);
      }
      // The first block of a name wins.
      table.try_emplace(blockName, std::move(shader));
      // Scanning resumes on the line after the closing one; whatever follows "]]" on the same line
      // is not examined.
      const size_t closeEnd = text.find_first_of("\r\n", close);
      at = closeEnd == std::string_view::npos ? text.size() : nextLine(text, closeEnd);
    }
  } catch (const std::exception& e) {
    // An exception ends the whole scan: blocks already in the table stay usable, and those after
    // the failing one are not reached.
    System::Log::warn("Effect::ScriptEffect::CommonResource::createShaderList", "script shader load faild [%s]\n%s",
                      System::toNarrow(info.name).c_str(), e.what());
  }
}

}  // namespace Effect
