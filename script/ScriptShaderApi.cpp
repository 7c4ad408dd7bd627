// obj.pixelshader and obj.computeshader: the shader blocks of script files run over the buffers a
// script can name.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectService.h"
#include "foundation/Text.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ComputeShader.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/Direct3DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/PixelShader.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderBufferInstance.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace Gpu = Platform::Gpu;

namespace {

// What one uniform buffer holds: 64 KiB of 32-bit numbers.
constexpr size_t kMostConstants = 16384;
// The most thread groups one dispatch may ask for along each axis.
constexpr int64_t kMostGroups = 65535;

using BufferList = std::vector<std::unique_ptr<Media::ShaderBufferInstance>>;

// The buffer of a name, or null (logged) when it names nothing usable here.
std::unique_ptr<Media::ShaderBufferInstance> namedBuffer(LuaInstance& run, const std::string& name) {
  // Stays null unless a branch finds a buffer that really has a texture, so a known name with
  // nothing behind it ends like an unknown one.
  std::unique_ptr<Media::ShaderBufferInstance> buffer;
  if (name == "object") {
    if (run.image && run.image->texture) buffer = std::make_unique<Media::ShaderResourceBuffer>(run.image);
  } else if (isTemporaryName(name)) {
    // A video target without a cache makes every temporary name invalid.
    Render::ResourceCache* cache = run.getRenderVideoTarget().resourceCache;
    std::shared_ptr<Media::ResourceBuffer> image = cache ? cache->find(name) : nullptr;
    if (image && image->texture) buffer = std::make_unique<Media::ShaderResourceBuffer>(std::move(image));
  } else if (name == "framebuffer") {
    Media::RenderBuffer* frame = run.getRenderVideoTarget().view.target;
    if (frame && frame->texture) buffer = std::make_unique<Media::ShaderRenderBuffer>(*frame);
  } else if (name == "random") {
    if (Media::GraphicsResourceRegistry* registry = Media::GraphicsResourceRegistry::instance()) {
      // The registry keeps the texture; the wrapper only borrows it.
      if (Media::ResourceBuffer* noise = registry->uniformNoiseTable()) {
        // Aliasing an empty shared_ptr gives a pointer without an owner, so destroying the wrapper
        // never deletes the registry's texture.
        buffer = std::make_unique<Media::ShaderResourceBuffer>(
            std::shared_ptr<Media::ResourceBuffer>(std::shared_ptr<Media::ResourceBuffer>(), noise));
      }
    }
  }
  if (!buffer) logInvalidBuffer(name);
  return buffer;
}

// The buffers named by the argument: nil none, a string one, a table each of its values.
BufferList bufferList(LuaModule& lua, Lua::State* state, int index, LuaInstance& run) {
  BufferList list;
  // An argument left out is TypeNone, not nil: it goes on to checkString, while an explicit nil
  // gives an empty list.
  const int type = lua.lua_gettop(state) < index ? Lua::TypeNone : lua.lua_type(state, index);
  if (type == Lua::TypeNil) return list;
  auto add = [&](const std::string& name) {
    // Unusable names are skipped, which closes the gap: if the second of three names is unusable,
    // the third buffer lands in slot 1, not 2.
    if (auto buffer = namedBuffer(run, name)) list.push_back(std::move(buffer));
  };
  if (type != Lua::TypeTable) {
    add(checkString(lua, state, index));
    return list;
  }
  // Walks the table with lua_next, which needs the previous key on top at each turn. The index
  // must be positive, since the pushes here would shift a relative one. The keys are not read; the
  // order of the walk decides the slots.
  lua.lua_pushnil(state);
  while (lua.lua_next(state, index) != 0) {
    // Only a string or a number names a buffer; the number is read as its text.
    if (lua.lua_type(state, -1) != Lua::TypeString && lua.lua_type(state, -1) != Lua::TypeNumber) {
      throw ScriptError("invalid buffer name");
    }
    size_t length = 0;
    lua.lua_pushvalue(state, -1);  // the conversion of a number must not touch the key's slot
    const char* text = lua.lua_tolstring(state, -1, &length);
    // Copied before the pop, because Lua may collect the converted text once it is off the stack.
    std::string name(text, length);
    // Drops the converted copy and the value and leaves the key for lua_next.
    lua.lua_settop(state, -3);
    add(name);
  }
  return list;
}

// The constant buffer of the table argument, or null for nil or an empty table.
Gpu::BufferPtr constantBuffer(LuaModule& lua, Lua::State* state, int index) {
  Gpu::BufferPtr buffer;
  if (lua.lua_gettop(state) < index || lua.lua_type(state, index) == Lua::TypeNil) return buffer;
  if (lua.lua_type(state, index) != Lua::TypeTable) throw ScriptError("invalid shader constant");
  std::vector<float> values;
  lua.lua_pushnil(state);
  while (lua.lua_next(state, index) != 0) {
    // Tested before the push, so exactly 16384 values are accepted and one more throws.
    if (values.size() == kMostConstants) throw ScriptError("invalid shader constant size");
    // Numeric strings pass as well, and each number is narrowed from double to float.
    values.push_back(static_cast<float>(lua.luaL_checknumber(state, -1)));
    lua.lua_settop(state, -2);
  }
  if (values.empty()) return buffer;
  // Direct3D sizes constant buffers in 16-byte registers, so the values are padded with zeros to a
  // multiple of four: 5 values become 8 floats, or 32 bytes.
  values.resize((values.size() + 3) / 4 * 4, 0.0f);
  Media::ConstantBufferCommon::create(buffer, values.data(), static_cast<uint32_t>(values.size() * sizeof(float)));
  return buffer;
}

// The shader's block: a plain name in the running script, "name@effect" in that script effect's.
template <typename Shader, Shader* (Effect::ScriptEffect::CommonResource::*Find)(const std::string&)>
Shader& findShader(LuaInstance& run, const std::string& text) {
  // Find is the resource's getter for one shader kind, so the same lookup serves both. The
  // reference returned owns nothing: the script effect's resource must stay alive while the caller
  // uses the shader.
  const size_t at = text.find('@');
  if (at == std::string::npos) {
    Shader* shader = (run.getEffect().resource().get()->*Find)(text);
    if (!shader) throw ScriptError("invalid shader name");
    return *shader;
  }
  std::string name = text.substr(0, at);
  // Cuts the name at its first control character, the same limit that createShaderList puts on
  // block names.
  name.erase(std::find_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }),
             name.end());
  const std::string effectName = text.substr(at + 1);
  if (name.empty() || effectName.empty()) throw ScriptError("invalid shader name");
  Effect::EffectService* effects = Effect::EffectService::instance();
  const auto other =
      effects ? std::dynamic_pointer_cast<Effect::ScriptEffect>(effects->getEffect(System::toWide(effectName)))
              : nullptr;
  // An unknown effect, one that is not a script, one without a resource and one without such a
  // block all end in the same error.
  Shader* shader = other && other->resource() ? (other->resource().get()->*Find)(name) : nullptr;
  if (!shader) throw ScriptError("invalid shader name");
  return *shader;
}

// Maps a keyword to one of the entries 0, 4, 8 and 12 of the shared blend table. An unknown
// keyword throws, so a misspelt one does not silently draw with another mode.
Gpu::BlendState* blendOf(const std::string& keyword) {
  size_t entry = 0;
  if (keyword == "draw") {
    entry = 0;
  } else if (keyword == "copy") {
    entry = 4;
  } else if (keyword == "mask") {
    entry = 8;
  } else if (keyword == "add") {
    entry = 12;
  } else {
    throw ScriptError("invalid shader blend mode");
  }
  return (*Media::BuiltinShaders::get().blends)[entry].createResource();
}

// getpixel's copy is stale once one of these buffers has been written.
void forgetWritten(LuaInstance& run, const BufferList& written) {
  // Compares the underlying buffers, not the names, so the copy is also dropped when the script
  // reached its source under a different name.
  for (const auto& buffer : written) {
    if (buffer->getBuffer() == run.pixelCopy.source) run.pixelCopy.clear();
  }
}

// Compares buffer identity, so an input and an output that name one buffer in two ways still count
// as the same.
bool isAmong(const Media::ShaderBufferInstance& input, const BufferList& targets) {
  return std::any_of(targets.begin(), targets.end(),
                     [&](const auto& target) { return target->getBuffer() == input.getBuffer(); });
}

// The inputs' views: a private copy of any input that is also written.
std::vector<Gpu::ShaderResourceView*> inputViews(BufferList& inputs, const BufferList& targets) {
  // The views are raw pointers obtained from the buffers, so the input list has to be kept until
  // the draw or dispatch is done.
  std::vector<Gpu::ShaderResourceView*> views;
  views.reserve(inputs.size());
  for (auto& input : inputs) {
    // Direct3D 11 does not keep one resource bound for reading and writing at once; the input slot
    // would end up empty. The snapshot lets a shader read the buffer it is writing.
    views.push_back(isAmong(*input, targets) ? input->getSnapshotView() : input->getShaderResourceView());
  }
  return views;
}

}  // namespace

// Arguments: shader name, output, inputs, constants, blend keyword, sampler keyword. The last
// three may be left out; the inputs may be nil but must be present. Nothing is returned to the
// script.
int pixelshader(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    LuaInstance& run = instance();
    Media::PixelShader& shader = findShader<Media::PixelShader, &Effect::ScriptEffect::CommonResource::getPixelShader>(
        run, checkString(lua, state, 1));
    BufferList targets = bufferList(lua, state, 2, run);
    // The output may come as a string or a table, but exactly one buffer must remain. A single
    // unusable name is first logged and then fails here.
    if (targets.size() != 1) throw ScriptError("invalid shader output parameter");
    forgetWritten(run, targets);
    if (count < 3) lua.luaL_checktype(state, 3, Lua::TypeNil);  // the input list must be given
    BufferList inputs = bufferList(lua, state, 3, run);
    const Gpu::BufferPtr constants = constantBuffer(lua, state, 4);
    Gpu::BlendState* blend = count >= 5 ? blendOf(checkString(lua, state, 5)) : nullptr;
    Media::Direct3DService& d3d = shader.Direct3D;
    Gpu::DeviceContext& context = *d3d.context;
    if (count >= 6) {
      Gpu::SamplerState* sampler = samplerOf(checkString(lua, state, 6));
      // The service remembers the sampler in pixel slot 0 to skip needless changes. Whoever sets
      // that slot must update the record too, or a later call would skip a change it needs.
      if (d3d.bound.pixelSampler0 != sampler) {
        context.setSamplers(Gpu::ShaderStage::Pixel, 0, 1, &sampler);
        d3d.bound.pixelSampler0 = sampler;
      }
    }
    // Without constants this call leaves slot 0 as it finds it.
    if (constants) {
      Gpu::Buffer* bound = constants.get();
      context.setConstantBuffers(Gpu::ShaderStage::Pixel, 0, 1, &bound);
    }
    // Runs before the target is bound and drawn to, so that snapshots hold the contents from
    // before this draw.
    std::vector<Gpu::ShaderResourceView*> views = inputViews(inputs, targets);
    targets.front()->setRenderTarget();
    if (!views.empty())
      context.setShaderResources(Gpu::ShaderStage::Pixel, 0, static_cast<uint32_t>(views.size()), views.data());
    shader.drawFunction(shader, blend, nullptr);
    if (!views.empty()) {
      // Overwrites the used input slots with null, so that a later pass can write to these buffers
      // without a conflict.
      std::fill(views.begin(), views.end(), nullptr);
      context.setShaderResources(Gpu::ShaderStage::Pixel, 0, static_cast<uint32_t>(views.size()), views.data());
    }
    // Releases the target as well, so that the next pass can read it as an input.
    context.setRenderTarget(nullptr);
    return 0;
  });
}

// Arguments: shader name, outputs, inputs, constants, group counts for x, y and z, sampler
// keyword. It follows pixelshader, except that several outputs are allowed and there is no blend
// mode.
int computeshader(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    LuaInstance& run = instance();
    Media::ComputeShader& shader =
        findShader<Media::ComputeShader, &Effect::ScriptEffect::CommonResource::getComputeShader>(
            run, checkString(lua, state, 1));
    BufferList outputs = bufferList(lua, state, 2, run);
    if (outputs.empty()) throw ScriptError("invalid shader output parameter");
    forgetWritten(run, outputs);
    if (count < 3) lua.luaL_checktype(state, 3, Lua::TypeNil);
    BufferList inputs = bufferList(lua, state, 3, run);
    const Gpu::BufferPtr constants = constantBuffer(lua, state, 4);
    int64_t groups[3] = {1, 1, 1};
    // Axes left out stay at 1, so a call that gives only 64 as its fifth argument dispatches 64 x
    // 1 x 1 groups. Zero passes the check.
    for (int i = 0; i < 3; ++i) {
      if (count >= 5 + i) groups[i] = checkInteger(lua, state, 5 + i);
      // A negative count would become a huge dispatch and lose the device.
      if (groups[i] < 0 || groups[i] > kMostGroups) throw ScriptError("invalid shader dispatch size");
    }
    Media::Direct3DService& d3d = shader.Direct3D;
    Gpu::DeviceContext& context = *d3d.context;
    if (count >= 8) {
      // Set on each call that names a sampler, since no record of the compute slot is consulted
      // here as there is for pixel slot 0.
      Gpu::SamplerState* sampler = samplerOf(checkString(lua, state, 8));
      context.setSamplers(Gpu::ShaderStage::Compute, 0, 1, &sampler);
    }
    if (constants) {
      Gpu::Buffer* bound = constants.get();
      context.setConstantBuffers(Gpu::ShaderStage::Compute, 0, 1, &bound);
    }
    std::vector<Gpu::UnorderedAccessView*> targets;
    targets.reserve(outputs.size());
    // The order of the list fixes the slots: the first usable output is slot 0.
    for (auto& output : outputs) targets.push_back(output->getUnorderedAccessView());
    // Inputs that are also outputs come back as snapshots, so binding them next to the outputs
    // below causes no conflict.
    std::vector<Gpu::ShaderResourceView*> views = inputViews(inputs, outputs);
    context.setComputeUnorderedAccessViews(0, static_cast<uint32_t>(targets.size()), targets.data());
    if (!views.empty()) {
      context.setShaderResources(Gpu::ShaderStage::Compute, 0, static_cast<uint32_t>(views.size()), views.data());
    }
    shader.dispatch(static_cast<uint32_t>(groups[0]), static_cast<uint32_t>(groups[1]),
                    static_cast<uint32_t>(groups[2]));
    if (!views.empty()) {
      std::fill(views.begin(), views.end(), nullptr);
      context.setShaderResources(Gpu::ShaderStage::Compute, 0, static_cast<uint32_t>(views.size()), views.data());
    }
    // Outputs must be unbound too: Direct3D 11 would refuse to bind a buffer as a shader input
    // while it is still attached for unordered access.
    std::fill(targets.begin(), targets.end(), nullptr);
    context.setComputeUnorderedAccessViews(0, static_cast<uint32_t>(targets.size()), targets.data());
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
