// The `obj` functions that copy and clear whole buffers: the object's image, the scene frame, the
// temporary images and image files.
#include <algorithm>
#include <memory>
#include <string>

#include "foundation/Text.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderList.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "render/cache/VramCache.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"

namespace Plugin::ScriptApi {

namespace {

Media::PixelShader& copyShader() { return Media::BuiltinShaders::get().shaders->copy; }

// The object's image changed: the script sees its new size and getpixel reads it again.
void objectReplaced(LuaInstance& run) {
  run.readObjTable();
  run.writeObjTable();
  run.pixelCopy.clear();
}

Render::ResourceCache& temporaryImages(Render::RenderObject& target) {
  if (!target.resourceCache) throw ScriptError("invalid buffer type");
  return *target.resourceCache;
}

// Draws source into the temporary image of that name at the source's size (replacing what it held).
void copyIntoTemporary(Render::RenderObject& target, const std::string& name, Media::ResourceBuffer& source) {
  std::shared_ptr<Media::ResourceBuffer> into = temporaryImages(target).getOrCreate(name, source.width, source.height);
  // Copying a temporary image onto itself finds the same buffer again; a texture cannot be read
  // and drawn to in one pass, so the draw is left out.
  if (into.get() != &source) copyShader().drawResourceFromResourceBlend(*into, source, nullptr);
}

// The copy does not scale, so the sizes must match exactly; a different size is raised as a script
// error rather than cut or stretched.
void copyIntoFrame(Media::RenderBuffer* frame, Media::ResourceBuffer& source) {
  if (!frame || !frame->texture) throw ScriptError("invalid buffer type");
  if (frame->width != source.width || frame->height != source.height) throw ScriptError("different buffer size");
  copyShader().drawRenderFromResourcePlain(*frame, source);
}

// Copies between named buffers; false when the source has nothing to copy.
bool copyBuffer(LuaInstance& run, Render::RenderObject& target, const std::string& to, const std::string& from) {
  // Two kinds of failure: a source that has nothing, such as an empty object or an unknown
  // temporary image, returns false to the script, while a name or pair of buffers that is not
  // supported throws. Except for image files, the source is looked at first, so an empty one
  // returns false even if the destination is not supported.
  Media::RenderBuffer* frame = target.view.target;
  const bool toObject = to == "object";
  const bool toTemporary = isTemporaryName(to);
  if (from == "framebuffer") {
    if (!frame || !frame->texture) return false;
    if (toObject) {
      run.image = frame->createResourceBuffer(true);
    } else if (toTemporary) {
      std::shared_ptr<Media::ResourceBuffer> into =
          temporaryImages(target).getOrCreate(to, frame->width, frame->height);
      copyShader().drawResourceFromRender(*into, *frame);
    } else {
      throw ScriptError("invalid buffer type");
    }
    return true;
  }
  if (from == "object") {
    if (!run.image || run.image->width == 0 || run.image->height == 0) return false;
    if (toTemporary) {
      copyIntoTemporary(target, to, *run.image);
    } else if (to == "framebuffer") {
      copyIntoFrame(frame, *run.image);
    } else {
      throw ScriptError("invalid buffer type");
    }
    return true;
  }
  if (isTemporaryName(from)) {
    std::shared_ptr<Media::ResourceBuffer> source = target.resourceCache ? target.resourceCache->find(from) : nullptr;
    if (!source) return false;
    if (toObject) {
      // A copy of its own, so drawing on the object afterwards leaves the temporary image as it
      // was.
      run.image = source->clone();
    } else if (toTemporary) {
      copyIntoTemporary(target, to, *source);
    } else if (to == "framebuffer") {
      copyIntoFrame(frame, *source);
    } else {
      throw ScriptError("invalid buffer type");
    }
    return true;
  }
  if (from.rfind("image:", 0) == 0) {
    // Tested before the file is loaded, so a call that cannot work costs no reading.
    if (!toObject && !toTemporary) throw ScriptError("invalid buffer type");
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches) return false;
    const std::shared_ptr<Media::ImageBuffer> file =
        caches->image.getImage(scriptFilePath(from.substr(6), run.record().folder));
    std::unique_ptr<Media::ResourceBuffer> uploaded = Cache::makeResourceBuffer(file, Media::YUVParameters{});
    if (!uploaded || uploaded->width == 0 || uploaded->height == 0) return false;
    if (toObject) {
      run.image = std::move(uploaded);
    } else {
      // Worked out ahead of the call, which moves uploaded away, and widened to 64 bits before the
      // multiplication.
      const uint64_t size = static_cast<uint64_t>(uploaded->width) * uploaded->height;
      temporaryImages(target).insert(to, std::move(uploaded), size);
    }
    return true;
  }
  throw ScriptError("invalid buffer type");
}

// Lets copybuffer take short names. "frm" is accepted as a source only; as a destination it stays
// as it is and matches no buffer, while the full "framebuffer" works for an object or temporary
// source.
std::string shortName(std::string name, bool frameAllowed) {
  if (name == "tmp") return "tempbuffer";
  if (name == "obj") return "object";
  if (frameAllowed && name == "frm") return "framebuffer";
  return name;
}

}  // namespace

std::string optionalText(LuaModule& lua, Lua::State* state, int index) {
  if (!isGiven(lua, state, index)) return {};
  return checkString(lua, state, index);
}

void logInvalidBuffer(const std::string& name) {
  logScript("invalid buffer type. name=%s", name.empty() ? "unknown" : name.c_str());
}

// Separators are turned before the test for an absolute path, so a name beginning with "\" counts
// as absolute. An empty name gives the folder with a "/" after it.
std::wstring scriptFilePath(const std::string& name, const std::wstring& folder) {
  std::wstring path = System::toWideKeepingBytes(name);
  std::replace(path.begin(), path.end(), L'\\', L'/');
  if (!path.empty() && path[0] == L'/') return path;
  return folder + L"/" + path;
}

// 0x336699 gives 0.2, 0.4, 0.6 and alpha 1; bits above the lowest 24 are ignored.
std::array<float, 4> opaqueColor(int64_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255, static_cast<float>((rgb >> 8) & 0xFF) / 255,
          static_cast<float>(rgb & 0xFF) / 255, 1};
}

int copybuffer(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string to = shortName(checkString(lua, state, 1), false);
    const std::string from = shortName(checkString(lua, state, 2), true);
    LuaInstance& run = instance();
    Render::RenderObject& target = run.getRenderVideoTarget();
    const bool copied = copyBuffer(run, target, to, from);
    if (copied) {
      // The copy may have put a different buffer under this name, and a script drawing into the
      // temporary image must go on with the one now held. The cache is there, since a copy to this
      // name succeeded.
      if (to == "tempbuffer" && run.drawTarget) run.drawTarget = target.resourceCache->find("tempbuffer");
      if (to == "object") objectReplaced(run);
      // A copy into the frame changes what getpixel may have read from it.
      if (to == "framebuffer") run.pixelCopy.clear();
    }
    lua.lua_pushboolean(state, copied);
    return 1;
  });
}

// Two forms told apart by the argument count: name and colour, or name, width, height and colour.
// So the colour sits at index 2 or 4, and without one the buffer becomes transparent black. For
// the framebuffer a size is checked but not applied.
int clearbuffer(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    const std::string name = checkString(lua, state, 1);
    const bool resize = count >= 3;
    int64_t width = 0, height = 0;
    if (resize) {
      width = checkInteger(lua, state, 2);
      height = checkInteger(lua, state, 3);
      if (width < 1 || height < 1) throw ScriptError("invalid buffer size");
    }
    const int colorIndex = resize ? 4 : 2;
    std::array<float, 4> color{0, 0, 0, 0};
    if (count >= colorIndex && lua.lua_type(state, colorIndex) != Lua::TypeNil) {
      color = opaqueColor(checkInteger(lua, state, colorIndex));
    }
    // Both are at least 1 here if a size was given; the cap also makes the narrowing to 32 bits
    // exact. Without a size they are 0 and unused.
    const auto w = static_cast<uint32_t>(std::min<int64_t>(width, Media::ResourceBuffer::kMaxSize));
    const auto h = static_cast<uint32_t>(std::min<int64_t>(height, Media::ResourceBuffer::kMaxSize));
    LuaInstance& run = instance();
    if (name == "object") {
      if (resize) {
        run.image = std::make_shared<Media::ResourceBuffer>(w, h);
        objectReplaced(run);
      }
      if (run.image && run.image->texture) run.image->clear(color.data());
      run.pixelCopy.clear();
    } else if (isTemporaryName(name)) {
      Render::ResourceCache* cache = run.getRenderVideoTarget().resourceCache;
      std::shared_ptr<Media::ResourceBuffer> buffer;
      // Without a size an image that does not exist is not made, and the call does nothing.
      if (cache) buffer = resize ? cache->getOrCreate(name, w, h) : cache->find(name);
      if (buffer && buffer->texture) buffer->clear(color.data());
      if (resize && name == "tempbuffer" && run.drawTarget) run.drawTarget = buffer;
    } else if (name == "framebuffer") {
      Media::RenderBuffer* frame = run.getRenderVideoTarget().view.target;
      if (frame && frame->texture) {
        frame->Direct3D.context->clearRenderTargetView(frame->createRenderTargetView(), color.data());
        run.pixelCopy.clear();
      }
    } else {
      throw ScriptError("invalid buffer type");
    }
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
