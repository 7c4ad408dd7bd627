// The `obj` functions that read and write pixels and whole images of the object's image, the
// scene frame and the temporary images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "effect/EffectItemData.h"
#include "graphics/BuiltinShaders.h"
#include "graphics/ComputeShader.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/Direct3DService.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderBufferInstance.h"
#include "graphics/ShaderList.h"
#include "render/RenderObject.h"
#include "render/ResourceCache.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace Gpu = Platform::Gpu;

namespace {

// Lets a script ask the size of the object's image or the scene frame, and read or write their
// pixels singly or as whole images, temporary images included. pixeloption stores its choices in
// run.pixelOptions, where getpixel, putpixel and copypixel pick them up later; the data functions
// take a buffer name instead. Reading draws the source into a new frame and copies its bytes to
// main memory, and getpixel keeps those bytes in run.pixelCopy for the calls that follow.
// Single-pixel writes and copies run as compute shaders, while whole images are uploaded and then
// drawn into place.
uint64_t readBackCount = 0;  // under the Lua lock

constexpr int64_t kLargestSide = 16384;
// Converts a 0 to 255 channel to the 0 to 4096 range of the "yc" type: 255 * 16.062746 rounds to
// 4096.
constexpr double kYcScale = 16.062746;  // 4096 / 255

Shader::ShaderList& shaders() { return *Media::BuiltinShaders::get().shaders; }

// Text other than "rgb" and "yc", the empty string included, gives type 0, the packed colour with
// a separate alpha.
int32_t typeOf(const std::string& text) { return text == "rgb" ? 1 : text == "yc" ? 2 : 0; }

// The get or put buffer: the scene frame (which 1) or the object's image; null when missing or empty.
std::unique_ptr<Media::ShaderBufferInstance> optionBuffer(LuaInstance& run, int32_t which) {
  // The frame belongs to the render target and is wrapped by reference to the existing object,
  // while the object's image is passed on as the run's own pointer.
  if (which == 1) {
    Media::RenderBuffer* frame = run.getRenderVideoTarget().view.target;
    if (!frame || !frame->texture || frame->width == 0 || frame->height == 0) return nullptr;
    return std::make_unique<Media::ShaderRenderBuffer>(*frame);
  }
  if (!run.image || run.image->width == 0 || run.image->height == 0) return nullptr;
  return std::make_unique<Media::ShaderResourceBuffer>(run.image);
}

void pushSize(LuaModule& lua, Lua::State* state, const Media::ShaderBufferInstance* buffer) {
  lua.lua_pushinteger(state, buffer ? buffer->getWidth() : 0);
  lua.lua_pushinteger(state, buffer ? buffer->getHeight() : 0);
}

// Draws the view into a new frame of that format and size.
std::unique_ptr<Media::RenderBuffer> copyOut(Gpu::ShaderResourceView* view, uint32_t w, uint32_t h,
                                             Gpu::Format format) {
  // The format fixes the byte order the caller reads back: with B8G8R8A8 blue comes first, which
  // getpixel relies on when it picks channels out of its copy.
  auto copy = std::make_unique<Media::RenderBuffer>(format);
  copy->createTexture2D(w, h);
  shaders().copy.drawRenderFromView(*copy, view, nullptr);
  return copy;
}

// Binds the constants and views, runs one group and unbinds the views.
void dispatchOne(LuaInstance& run, Media::ComputeShader& shader, const std::array<uint8_t, 32>& constants,
                 Gpu::UnorderedAccessView* target, Gpu::UnorderedAccessView* source) {
  Gpu::DeviceContext& context = *Media::Direct3DService::Get().context;
  // One 32-byte buffer is created on first use and then rewritten for each dispatch. The shaders
  // lay out those bytes differently, so the whole block is replaced each time and nothing carries
  // over from the previous call.
  if (run.pixelConstants) {
    context.updateBuffer(run.pixelConstants.get(), constants.data());
  } else {
    Media::ConstantBufferCommon::create(run.pixelConstants, constants.data(), 32);
  }
  Gpu::Buffer* bound = run.pixelConstants.get();
  context.setConstantBuffers(Gpu::ShaderStage::Compute, 0, 1, &bound);
  Gpu::UnorderedAccessView* views[2] = {target, source};
  context.setComputeUnorderedAccessViews(0, source ? 2 : 1, views);
  shader.dispatch(1, 1, 1);
  // A resource still bound for unordered access cannot be read as a shader input at the same time,
  // so the slots are emptied before later draws use these images. The count matches the one used
  // for binding, which leaves slot 1 untouched when there is no source.
  Gpu::UnorderedAccessView* none[2] = {nullptr, nullptr};
  context.setComputeUnorderedAccessViews(0, source ? 2 : 1, none);
}

template <typename T>
void put(std::array<uint8_t, 32>& bytes, size_t offset, const T& value) {
  // No bounds check is made here: offset plus the size of the value must stay within 32. The
  // value's type also decides how many bytes are written, so it must match what the shader reads.
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// The buffer a data function reads.
std::unique_ptr<Media::ShaderBufferInstance> readBuffer(LuaInstance& run, const std::string& name) {
  std::unique_ptr<Media::ShaderBufferInstance> buffer;
  if (name == "object") {
    if (run.image) buffer = std::make_unique<Media::ShaderResourceBuffer>(run.image);
  } else if (isTemporaryName(name)) {
    Render::ResourceCache* cache = run.getRenderVideoTarget().resourceCache;
    // A missing cache and a missing image end the same way: buffer stays null, the name is logged
    // below and the caller returns nothing to the script.
    if (std::shared_ptr<Media::ResourceBuffer> image = cache ? cache->find(name) : nullptr) {
      buffer = std::make_unique<Media::ShaderResourceBuffer>(std::move(image));
    }
  } else if (name == "framebuffer") {
    if (Media::RenderBuffer* frame = run.getRenderVideoTarget().view.target; frame && frame->texture) {
      buffer = std::make_unique<Media::ShaderRenderBuffer>(*frame);
    }
  }
  if (!buffer) logInvalidBuffer(name);
  return buffer;
}

// The buffer a data function writes w x h pixels into; the object's image is replaced when its size differs.
std::unique_ptr<Media::ShaderBufferInstance> writeBuffer(LuaInstance& run, const std::string& name, uint32_t w,
                                                         uint32_t h) {
  if (name == "object") {
    // An image of the right size is reused and overwritten in place. Otherwise the run gets a new
    // one, whose contents do not matter because putpixeldata fills the whole area.
    if (!run.image || run.image->width != w || run.image->height != h) {
      run.image = std::make_shared<Media::ResourceBuffer>(w, h);
    }
    return std::make_unique<Media::ShaderResourceBuffer>(run.image);
  }
  if (isTemporaryName(name)) {
    Render::ResourceCache* cache = run.getRenderVideoTarget().resourceCache;
    if (!cache) {
      logInvalidBuffer(name);
      return nullptr;
    }
    std::shared_ptr<Media::ResourceBuffer> image = cache->find(name);
    // getOrCreate is needed only when the image is absent or its size differs; a matching one is
    // taken as found.
    if (!image || image->width != w || image->height != h) image = cache->getOrCreate(name, w, h);
    return std::make_unique<Media::ShaderResourceBuffer>(std::move(image));
  }
  if (name == "framebuffer") {
    Media::RenderBuffer* frame = run.getRenderVideoTarget().view.target;
    if (!frame || !frame->texture) {
      logInvalidBuffer(name);
      return nullptr;
    }
    // The frame is shared by the scene and cannot be replaced to fit the data, so a different size
    // is logged and nothing is written.
    if (frame->width != w || frame->height != h) {
      logScript("different buffer size");
      return nullptr;
    }
    return std::make_unique<Media::ShaderRenderBuffer>(*frame);
  }
  logInvalidBuffer(name);
  return nullptr;
}

// The data format of argument index when given: "rgba" (the default) or "bgra"; false for another name.
bool dataFormat(LuaModule& lua, Lua::State* state, int index, Gpu::Format& format) {
  // The default is set before the argument is looked at, so format holds a value on each path. A
  // false result makes the callers return without doing any work.
  format = Gpu::Format::R8G8B8A8_UNORM;
  if (lua.lua_gettop(state) < index) return true;
  const std::string name = checkString(lua, state, index);
  if (name == "rgba") return true;
  if (name == "bgra") {
    format = Gpu::Format::B8G8R8A8_UNORM;
    return true;
  }
  logScript("invalid format type. name=%s", name.c_str());
  return false;
}

// Whether the userdata at index holds at least size bytes: a full userdata by its length; a light
// one when it points into a long enough data item of the script, or in a trusted run, whose
// modules may pass buffers of their own.
bool userdataHolds(LuaModule& lua, Lua::State* state, int index, const void* data, uint64_t size, LuaInstance& run) {
  if (lua.lua_type(state, index) == Lua::TypeUserdata) return lua.lua_objlen(state, index) >= size;
  if (run.record().origin == ScriptOrigin::TrustedFile) return true;
  const auto* address = static_cast<const uint8_t*>(data);
  for (const Effect::EffectItem* item : run.getEffect().items) {
    const auto* dataItem = item->type == 21 ? dynamic_cast<const Effect::EffectItemData*>(item) : nullptr;
    if (!dataItem || dataItem->bytes.empty()) continue;
    const uint8_t* begin = dataItem->bytes.data();
    const uint8_t* end = begin + dataItem->bytes.size();
    // What counts is the room left after the address, not the item's full length. For a 400-byte
    // item and an address 100 bytes in, 300 remain: enough for 10 x 7 pixels (280 bytes) but not
    // for 10 x 8 (320). The first item containing the address decides.
    if (address >= begin && address < end) return static_cast<uint64_t>(end - address) >= size;
  }
  // The address lies in none of the script's data items, so its length is unknown and the caller
  // refuses it.
  return false;
}

}  // namespace

// Counts how often getpixel had to fetch a fresh copy from the graphics device; calls served from
// the kept copy and reads by getpixeldata do not add to it.
uint64_t pixelReadBacks() { return readBackCount; }

int pixeloption(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string option = checkString(lua, state, 1);
    LuaInstance& run = instance();
    LuaInstance::PixelOptions& options = run.pixelOptions;
    if (option == "type") {
      options.type = typeOf(optionalText(lua, state, 2));
    } else if (option == "get" || option == "put") {
      const std::string value = optionalText(lua, state, 2);
      // Any value other than the two frame names selects the object's image, so a misspelt name
      // raises no error.
      const int32_t which = value == "framebuffer" || value == "frm" ? 1 : 0;
      if (option == "get") {
        options.get = which;
        // The kept copy belongs to the previous choice, so it is dropped and the next getpixel
        // reads back again.
        run.pixelCopy.clear();
      } else {
        options.put = which;
      }
    } else if (option == "blend") {
      const bool given = isGiven(lua, state, 2);
      // Leaving out the value stores -1, which is passed to the shaders as it stands and thus
      // differs from an explicit mode 0.
      options.blend = given ? checkInteger32(lua, state, 2) : -1;
    } else {
      throw ScriptError("unsupported");
    }
    return 0;
  });
}

int getpixel(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    LuaInstance& run = instance();
    const int top = lua.lua_gettop(state);
    const int32_t which = run.pixelOptions.get;
    // The source without a wrapper: this is the per-pixel path.
    const void* source = nullptr;
    uint32_t w = 0, h = 0;
    Media::RenderBuffer* frame = nullptr;
    if (which == 1) {
      frame = run.getRenderVideoTarget().view.target;
      if (frame && frame->texture) {
        source = frame;
        w = frame->width;
        h = frame->height;
      }
    } else if (run.image) {
      source = run.image.get();
      w = run.image->width;
      h = run.image->height;
    }
    // Called without arguments, the function reports the size of the chosen source, or 0 and 0
    // when there is none, and needs no read-back.
    if (top == 0) {
      lua.lua_pushinteger(state, source ? w : 0);
      lua.lua_pushinteger(state, source ? h : 0);
      return 2;
    }
    const int32_t x = top >= 1 ? checkInteger32(lua, state, 1) : 0;
    const int32_t y = top >= 2 ? checkInteger32(lua, state, 2) : 0;
    // A third argument overrides the stored type for this call alone; pixelOptions stays
    // unchanged.
    const int32_t type = top >= 3 ? typeOf(checkString(lua, state, 3)) : run.pixelOptions.type;
    if (!source || w == 0 || h == 0) return 0;
    LuaInstance::PixelCopy& copy = run.pixelCopy;
    // Reading back makes the processor wait for the graphics device, so a loop over many pixels
    // must not do it for each one. The copy is reused while the source pointer and size match; the
    // empty test covers a copy that was never filled.
    if (copy.source != source || copy.width != w || copy.height != h || copy.pixels.empty()) {
      std::unique_ptr<Media::ShaderBufferInstance> buffer = optionBuffer(run, which);
      if (!buffer) return 0;
      auto target = copyOut(buffer->getShaderResourceView(), w, h, Gpu::Format::B8G8R8A8_UNORM);
      // The cast comes first so that the product is formed in size_t: in 32 bits, 32768 * 32768 *
      // 4 would wrap to 0.
      copy.pixels.resize(static_cast<size_t>(w) * h * 4);
      target->copyToRGBA(copy.pixels.data());
      copy.source = source;
      copy.width = w;
      copy.height = h;
      ++readBackCount;
    }
    // Coordinates outside the image take the nearest edge pixel: with a width of 100, x = -3 reads
    // column 0 and x = 100 reads column 99. The subtraction relies on w and h being at least 1,
    // which was tested above.
    const auto px = static_cast<size_t>(std::clamp<int32_t>(x, 0, static_cast<int32_t>(w) - 1));
    const auto py = static_cast<size_t>(std::clamp<int32_t>(y, 0, static_cast<int32_t>(h) - 1));
    // Rows are packed without padding at 4 bytes a pixel: for a width of 100, pixel (3, 2) starts
    // at (2 * 100 + 3) * 4 = 812.
    const uint8_t* p = copy.pixels.data() + (py * w + px) * 4;
    const uint32_t blue = p[0], green = p[1], red = p[2], alpha = p[3];
    if (type == 0) {
      // Packs the colour as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000, or 16744448.
      // Alpha follows as a number from 0 to 1, not 0 to 255.
      lua.lua_pushinteger(state, static_cast<Lua::Integer>((red << 16) | (green << 8) | blue));
      lua.lua_pushnumber(state, alpha / 255.0);
      return 2;
    }
    if (type == 1) {
      lua.lua_pushinteger(state, red);
      lua.lua_pushinteger(state, green);
      lua.lua_pushinteger(state, blue);
      lua.lua_pushinteger(state, alpha);
      return 4;
    }
    // The luma weights add up to 1 and each set of chroma weights to 0, so white becomes 4096, 0,
    // 0 and greys carry no chroma.
    const double r = red * kYcScale, g = green * kYcScale, b = blue * kYcScale;
    lua.lua_pushnumber(state, std::round(0.299 * r + 0.587 * g + 0.114 * b));
    lua.lua_pushnumber(state, std::round(-0.169 * r - 0.331 * g + 0.5 * b));
    lua.lua_pushnumber(state, std::round(0.5 * r - 0.419 * g - 0.081 * b));
    lua.lua_pushnumber(state, std::round(alpha * kYcScale));
    return 4;
  });
}

int putpixel(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    LuaInstance& run = instance();
    if (lua.lua_gettop(state) == 0) {
      // Reports the size of the buffer chosen for writing, which can differ from the one getpixel
      // reports.
      const auto buffer = optionBuffer(run, run.pixelOptions.put);
      pushSize(lua, state, buffer.get());
      return 2;
    }
    const int32_t x = checkInteger32(lua, state, 1);
    const int32_t y = checkInteger32(lua, state, 2);
    float red = 0, green = 0, blue = 0, alpha = 0;
    switch (run.pixelOptions.type) {
      case 0: {
        const int64_t color = checkInteger(lua, state, 3);
        alpha = static_cast<float>(lua.luaL_checknumber(state, 4));
        // Takes the packed colour apart again: 0xFF8000 gives red 1, green 128 / 255 and blue 0.
        // Bits above the lowest 24 are ignored, and alpha is expected on a scale where 1 is
        // opaque.
        red = ((color >> 16) & 255) / 255.0f;
        green = ((color >> 8) & 255) / 255.0f;
        blue = (color & 255) / 255.0f;
        break;
      }
      case 1:
        red = static_cast<float>(checkInteger(lua, state, 3) / 255.0);
        green = static_cast<float>(checkInteger(lua, state, 4) / 255.0);
        blue = static_cast<float>(checkInteger(lua, state, 5) / 255.0);
        alpha = static_cast<float>(checkInteger(lua, state, 6) / 255.0);
        break;
      // typeOf yields just 0, 1 or 2, so this branch handles "yc".
      default: {
        const double yv = static_cast<double>(checkInteger(lua, state, 3));
        const double cb = static_cast<double>(checkInteger(lua, state, 4));
        const double cr = static_cast<double>(checkInteger(lua, state, 5));
        const double a = static_cast<double>(checkInteger(lua, state, 6));
        // Rounds to a whole 8-bit step before dividing, so the result is a value such a channel
        // can hold exactly: 2048 becomes 127.5, then 128, then 128 / 255.
        auto channel = [](double v) { return static_cast<float>(std::round(v * 255 / 4096) / 255); };
        alpha = channel(a);
        blue = channel(yv + 1.772 * cb);
        green = channel(yv - 0.344 * cb - 0.714 * cr);
        red = channel(yv + 1.402 * cr);
        break;
      }
    }
    const auto buffer = optionBuffer(run, run.pixelOptions.put);
    if (!buffer) return 0;
    std::array<uint8_t, 32> constants{};
    // Colours are multiplied by alpha before they reach the shader, so red 1 at alpha 0.5 is sent
    // as 0.5.
    const float color[4] = {red * alpha, green * alpha, blue * alpha, alpha};
    put(constants, 0, color);
    // The block holds the colour in bytes 0 to 15, the position from 16 and the blend mode from
    // 24; the rest stays zero from the initialiser. The position is passed on without clamping,
    // unlike in getpixel.
    const int32_t position[2] = {x, y};
    put(constants, 16, position);
    put(constants, 24, run.pixelOptions.blend);
    dispatchOne(run, shaders().pixelPut, constants, buffer->getUnorderedAccessView(), nullptr);
    return 0;
  });
}

int copypixel(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int32_t positions[4] = {checkInteger32(lua, state, 1), checkInteger32(lua, state, 2),
                                  checkInteger32(lua, state, 3), checkInteger32(lua, state, 4)};
    LuaInstance& run = instance();
    const LuaInstance::PixelOptions& options = run.pixelOptions;
    const auto target = optionBuffer(run, options.put);
    if (!target) return 0;
    std::array<uint8_t, 32> constants{};
    put(constants, 0, positions);
    put(constants, 16, options.blend);
    // When both options name the same buffer, a single view serves for reading and writing, since
    // one resource should not be bound to two output slots at once. Different buffers need the
    // second shader, which takes the source in slot 1.
    if (options.get == options.put) {
      dispatchOne(run, shaders().pixelCopy, constants, target->getUnorderedAccessView(), nullptr);
      return 0;
    }
    const auto source = optionBuffer(run, options.get);
    if (!source) return 0;
    dispatchOne(run, shaders().pixelCopyFrom, constants, target->getUnorderedAccessView(),
                source->getUnorderedAccessView());
    return 0;
  });
}

int getpixeldata(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string name = optionalText(lua, state, 1);
    LuaInstance& run = instance();
    const auto buffer = readBuffer(run, name);
    // An unknown or empty buffer gives the script no values at all, so it sees nil rather than
    // empty data with a size of 0.
    if (!buffer || buffer->getWidth() == 0 || buffer->getHeight() == 0) return 0;
    Gpu::Format format;
    if (!dataFormat(lua, state, 2, format)) return 0;
    const uint32_t w = buffer->getWidth(), h = buffer->getHeight();
    auto copy = copyOut(buffer->getShaderResourceView(), w, h, format);
    // Lua owns this memory and frees it once the script drops the value. It holds exactly w * h *
    // 4 bytes, so it can be handed back to putpixeldata with the same size and pass the length
    // check there.
    void* data = lua.lua_newuserdata(state, static_cast<size_t>(w) * h * 4);
    copy->copyToRGBA(data);
    lua.lua_pushinteger(state, w);
    lua.lua_pushinteger(state, h);
    // The results are the data, the width and the height, in the order they were pushed.
    return 3;
  });
}

int putpixeldata(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int kind = lua.lua_type(state, 2);
    if (kind != Lua::TypeUserdata && kind != Lua::TypeLightUserdata) throw ScriptError("invalid userdata");
    const std::string name = optionalText(lua, state, 1);
    // For a full userdata this is the address of its block, for a light one the stored pointer
    // itself, so the code below can treat both alike.
    const void* data = lua.lua_touserdata(state, 2);
    if (!data) return 0;
    const int64_t w = checkInteger(lua, state, 3);
    const int64_t h = checkInteger(lua, state, 4);
    Gpu::Format format;
    if (!dataFormat(lua, state, 5, format)) return 0;
    // Sizes below 1 are quietly ignored, while those above the limit raise an error. Both tests
    // come before the casts to unsigned types, where a negative number would turn into a large
    // one.
    if (w < 1 || h < 1) return 0;
    // With both sides limited to 16384, the byte count reaches at most 16384 * 16384 * 4 =
    // 1073741824, so the product below cannot overflow.
    if (w > kLargestSide || h > kLargestSide) throw ScriptError("invalid buffer size");
    LuaInstance& run = instance();
    // The length has to be checked before copyFromRGBA, which is given just a pointer and a size
    // and cannot tell where the script's memory ends.
    if (!userdataHolds(lua, state, 2, data, static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4, run)) {
      throw ScriptError("invalid userdata size");
    }
    // Comes after the argument checks because it may already replace the object's image or a
    // temporary one; a rejected call thus leaves both as they were.
    const auto target = writeBuffer(run, name, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (!target || target->getWidth() == 0 || target->getHeight() == 0) return 0;
    Media::ResourceBuffer upload(0, 0);
    // The bytes go into an image of their own in the script's format, and the draw that follows
    // carries them over to the destination, so "bgra" data needs no swapping by hand.
    upload.copyFromRGBA(format, data, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (auto* resource = dynamic_cast<Media::ShaderResourceBuffer*>(target.get())) {
      shaders().copy.drawResourceFromResource(resource->buffer(), upload, nullptr, nullptr);
    } else {
      // Anything that is not an image wrapper is the scene frame. The pointer can be used without
      // a test here because writeBuffer returns null when the frame is missing.
      shaders().copy.drawRenderFromResource(*run.getRenderVideoTarget().view.target, upload, nullptr, nullptr);
    }
    if (name == "object") {
      run.readObjTable();
      run.writeObjTable();
      // An image of unchanged size is overwritten in place, so its pointer and size would still
      // match the kept copy and getpixel would go on returning the old pixels.
      run.pixelCopy.clear();
    }
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
