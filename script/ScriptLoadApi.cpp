// obj.load and setfont: a new image for the object from a file, a figure, a plane, the frame, a
// temporary image, another layer, the previous object or text.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "effect/EffectBase.h"
#include "foundation/ColorText.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "graphics/FigureList.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/SvgDocument.h"
#include "graphics/TextDraw.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"
#include "render/ResourceCache.h"
#include "render/cache/VramCache.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/TextInput.h"

namespace Plugin::ScriptApi {

namespace {

// Upper limit for a side of a figure, plane or text image. Larger requests are cut down to it, not
// refused, and the cut comes before the narrowing to 32 bits.
constexpr int64_t kLargestSide = Media::ResourceBuffer::kMaxSize;

// A load kind: reads its arguments from index k on and returns how many values it pushed.
using Kind = int (*)(LuaModule& lua, Lua::State* state, int k, LuaInstance& run);

System::ColorRGBA colorOf(int64_t rgb) {
  const std::array<float, 4> c = opaqueColor(rgb);
  return {c[0], c[1], c[2], c[3]};
}

// The value of the script's `time`: seconds since the object (or its part) began.
double objectTime(const LuaInstance& run) {
  const Effect::EffectContext& context = run.context();
  const Edit::Scene* scene = context.scene;
  if (!scene || scene->videoRate <= 0) return 0;
  const double scale = scene->videoScale > 0 ? scene->videoScale : 1;
  const int32_t start = context.object ? context.object->start : 0;
  // Frames since the object's start, less the part's offset, plus the overrun. With time 130,
  // start 100, no part offset or overrun, rate 30 and scale 1, the result is 30 * 1 / 30 = 1
  // second.
  const double frame = context.time - start - context.partFrame + context.timeOverrun;
  return frame * scale / scene->videoRate;
}

// The rectangle argument k..k+3 clamped to a w x h image: false when it holds no pixel.
bool clampRect(LuaModule& lua, Lua::State* state, int k, uint32_t width, uint32_t height, uint32_t rect[4]) {
  const int64_t w = width, h = height;
  // The position is clamped first and the size then to what remains beyond it, so the rectangle
  // stays inside the image. For 100 x 50, the arguments 80, 10, 40, 20 become 80, 10, 20, 20,
  // while x = 100 leaves width 0 and returns false. A negative x moves to 0 without shortening the
  // width.
  const int64_t x = std::clamp<int64_t>(checkInteger(lua, state, k), 0, w);
  const int64_t y = std::clamp<int64_t>(checkInteger(lua, state, k + 1), 0, h);
  rect[0] = static_cast<uint32_t>(x);
  rect[1] = static_cast<uint32_t>(y);
  rect[2] = static_cast<uint32_t>(std::clamp<int64_t>(checkInteger(lua, state, k + 2), 0, w - x));
  rect[3] = static_cast<uint32_t>(std::clamp<int64_t>(checkInteger(lua, state, k + 3), 0, h - y));
  return rect[2] > 0 && rect[3] > 0;
}

// The source's rectangle as the object's image: the source itself when it is the whole of it and
// may be taken; else the object's own image when it may be reused and has the rectangle's size, or
// a new one.
void takeRect(LuaInstance& run, std::shared_ptr<Media::ResourceBuffer> source, const uint32_t rect[4], bool take,
              bool reuse) {
  // After this the object holds the very buffer it was given, so a caller passes take only for a
  // source that may be drawn into later.
  if (take && rect[0] == 0 && rect[1] == 0 && rect[2] == source->width && rect[3] == source->height) {
    run.image = std::move(source);
    return;
  }
  // Reuse overwrites the pixels of run.image in place, and whoever shares that buffer sees the
  // change. The sizes must match, because the copy below fills the whole image from the rectangle.
  if (!reuse || !run.image || run.image->width != rect[2] || run.image->height != rect[3]) {
    run.image = std::make_shared<Media::ResourceBuffer>(rect[2], rect[3]);
  }
  run.image->copyRegionFrom(*source, rect[0], rect[1], rect[2], rect[3]);
}

// Shows the frame at the given time, by default the object's own time, and pushes the movie's
// length in seconds. An empty file name pushes nothing and keeps the current image.
int loadMovie(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const std::string file = checkString(lua, state, k);
  if (file.empty()) return 0;
  const std::wstring path = scriptFilePath(file, run.record().folder);
  const double time = optionalNumber(lua, state, k + 1, objectTime(run));
  if (isGiven(lua, state, k + 2)) checkInteger(lua, state, k + 2);  // read, not used
  Cache::CacheService* caches = Cache::CacheService::instance();
  run.image =
      caches ? Cache::makeResourceBuffer(caches->image.getFrame(path, 0, time), Media::YUVParameters{}) : nullptr;
  double length = 0;
  if (InputService* inputs = InputService::instance()) {
    if (const std::shared_ptr<InputFile> opened = inputs->getFileHandle(path, MediaKind::Video);
        opened && opened->rate) {
      // 300 frames at rate 30 and scale 1 give 300 * 1 / 30 = 10. The length stays 0 when the file
      // does not open as video or has a zero rate.
      length = static_cast<double>(opened->frameCount) * opened->scale / opened->rate;
    }
  }
  lua.lua_pushnumber(state, length);
  return 1;
}

// An empty name keeps the current image. Any other name replaces it, with no image at all when
// there is no cache service.
int loadImage(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const std::string file = checkString(lua, state, k);
  if (file.empty()) return 0;
  Cache::CacheService* caches = Cache::CacheService::instance();
  run.image = caches ? Cache::makeResourceBuffer(caches->image.getImage(scriptFilePath(file, run.record().folder)),
                                                 Media::YUVParameters{})
                     : nullptr;
  return 0;
}

// The position of the figure of that name (exact) in the registry's list, or -1.
int32_t figureIndex(const Resource::FigureList* figures, const std::wstring& name) {
  // The list pointer is part of the loop condition, so a null list simply gives -1.
  for (int32_t i = 0; figures && i < figures->getCount(); ++i) {
    if (figures->getFigure(i)->name == name) return i;
  }
  return -1;
}

// The arguments are name, colour, size, line width and a flag for round. A name in the figure list
// wins over a file of that name; the file branch draws through SvgDocument and leaves line width
// and flag unused.
int loadFigure(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const std::wstring name = System::toWideKeepingBytes(checkString(lua, state, k));
  if (name.empty()) return 0;
  const int64_t rgb = isGiven(lua, state, k + 1) ? checkInteger(lua, state, k + 1) : 0xFFFFFF;
  const int64_t size = isGiven(lua, state, k + 2) ? checkInteger(lua, state, k + 2) : 100;
  const double lineWidth = optionalNumber(lua, state, k + 3, 4000);
  const bool round = lua.lua_toboolean(state, k + 4) != 0;
  const Resource::FigureList* figures = Resource::FigureResource().figureList;
  const int32_t index = figureIndex(figures, name);
  std::error_code error;
  // The error_code overload reports a failed query as false instead of throwing, so it ends in the
  // same script error as a missing file. That error comes before the reset below and leaves the
  // current image in place.
  if (index < 0 && !std::filesystem::is_regular_file(std::filesystem::path(System::toNarrow(name)), error)) {
    throw ScriptError("figure not exist");
  }
  run.image.reset();
  // A size of zero or less is no error: the object just ends up without an image.
  if (size <= 0) return 0;
  const auto side = static_cast<uint32_t>(std::min(size, kLargestSide));
  const System::ColorRGBA colour = colorOf(rgb);
  std::unique_ptr<Media::D2DImageTarget> drawn;
  if (index >= 0) {
    Resource::FigureList::SceneSize frame;
    if (const Edit::Scene* scene = run.getRenderVideoTarget().scene) {
      // Negative scene sizes become 0 first; cast directly to unsigned they would turn into huge
      // values.
      frame.width = static_cast<uint32_t>(std::max(scene->width, 0));
      frame.height = static_cast<uint32_t>(std::max(scene->height, 0));
    }
    drawn = figures->createFigureImage(index, frame, side, side, colour, static_cast<float>(lineWidth), round);
  } else {
    drawn = Media::SvgDocument::setSize(name, side, side, colour, 0);
    if (!drawn) throw ScriptError("not supported figure file");
  }
  // Ownership moves from drawn to run.image only when the result really is a ResourceBuffer. The
  // release comes first so that the buffer never has two owners. A null or other result stays with
  // drawn, which destroys it, and the image remains empty.
  if (auto* buffer = dynamic_cast<Media::ResourceBuffer*>(drawn.get())) {
    drawn.release();
    run.image.reset(buffer);
  }
  return 0;
}

int loadPlane(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const int64_t w = checkInteger(lua, state, k);
  const int64_t h = checkInteger(lua, state, k + 1);
  std::array<float, 4> color{0, 0, 0, 0};
  // With no colour given the plane is fully transparent; a given one goes through opaqueColor.
  if (isGiven(lua, state, k + 2)) color = opaqueColor(checkInteger(lua, state, k + 2));
  // A side below 1 removes the image rather than raising an error.
  if (w < 1 || h < 1) {
    run.image.reset();
    return 0;
  }
  run.image = Media::ResourceBuffer::cleared(static_cast<uint32_t>(std::min(w, kLargestSide)),
                                             static_cast<uint32_t>(std::min(h, kLargestSide)), color.data());
  return 0;
}

int loadFramebuffer(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const int n = lua.lua_gettop(state);
  // The flag is recognized by the argument count: alone, or after four rectangle values. For
  // load("framebuffer", 0, 0, 100, 50, true) k is 2 and n is 6, so 2 to 5 are the rectangle and 6
  // is the flag.
  const bool direct = (n == k || n == k + 4) && lua.lua_toboolean(state, n) != 0;
  Media::RenderBuffer* frame = run.getRenderVideoTarget().view.target;
  if (!frame || !frame->texture) return 0;
  uint32_t rect[4] = {0, 0, frame->width, frame->height};
  // A rectangle without a pixel is logged and the object keeps its current image.
  if (n >= k + 3 && !clampRect(lua, state, k, frame->width, frame->height, rect)) {
    logScript("invalid framebuffer range");
    return 0;
  }
  // The whole frame is handed over as created, without a second copy. A part goes into a new
  // buffer, since reuse is off here.
  takeRect(run, frame->createResourceBuffer(direct), rect, true, false);
  return 0;
}

int loadTempbuffer(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  Render::ResourceCache* cache = run.getRenderVideoTarget().resourceCache;
  std::shared_ptr<Media::ResourceBuffer> source = cache ? cache->find("tempbuffer") : nullptr;
  if (!source || !source->texture) throw ScriptError("tempbuffer not exist");
  uint32_t rect[4] = {0, 0, source->width, source->height};
  // The rectangle is read only when an argument stands at k. A range without a pixel is logged and
  // changes nothing, whereas a missing temporary image raises a script error.
  if (isGiven(lua, state, k) && !clampRect(lua, state, k, source->width, source->height, rect)) {
    logScript("invalid tempbuffer range");
    return 0;
  }
  // The temporary image stays the cache's: a whole copy is a clone.
  if (rect[2] == source->width && rect[3] == source->height) {
    run.image = source->clone();
    return 0;
  }
  // With take off, the cache's buffer never becomes the object's, and the object's image is
  // written in place when its size fits.
  takeRect(run, std::move(source), rect, false, true);
  return 0;
}

bool isSwitchedOnVideo(const Effect::EffectBase& effect, Effect::EffectKind kind) {
  return effect.kind == kind && !effect.disabled &&
         (effect.media == Effect::EffectMedia::Video || effect.media == Effect::EffectMedia::VideoAudio);
}

// Lets the other object's first effect produce a picture and, if the second argument is true, runs
// its enabled video filters over it in list order. When no object is found on the layer, the
// script's object is left without an image.
int loadLayer(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const int64_t layer = checkInteger(lua, state, k);
  const bool filters = lua.lua_toboolean(state, k + 1) != 0;
  // Works on a copy, so that setCurrentObject below switches the object there and not in the
  // target the running script uses.
  Render::RenderObject copy = run.getRenderVideoTarget();
  const std::shared_ptr<Edit::Object> other = copy.scene ? layerObject(copy, layer) : nullptr;
  run.image.reset();
  if (!other) return 0;
  copy.setCurrentObject(other);
  std::shared_ptr<Media::ResourceBuffer> picture = other->effects.front()->inputVideo(copy);
  if (filters) {
    for (const auto& effect : other->effects) {
      if (!picture) break;
      // A filter that only reads its picture gets the buffer as it is; any other gets it through
      // Media::writable, as it may change the pixels. The picture is moved out and assigned again
      // in one statement, and the loop stops once a filter returns none.
      if (isSwitchedOnVideo(*effect, Effect::EffectKind::Filter))
        picture = effect->filterVideo(
            copy, effect->readsPictureOnly ? std::move(picture) : Media::writable(std::move(picture)));
    }
  }
  // The input may hand out a picture it keeps (a cache's); the object works on its own.
  if (picture && picture->texture) run.image = picture->clone();
  return 0;
}

int loadBefore(LuaModule&, Lua::State*, int, LuaInstance& run) {
  Render::RenderVideoWorker* worker = run.getRenderVideoTarget().worker;
  // The previous object may have shown a cache's shared picture as it is; the script draws into its own.
  run.image = worker ? Media::writable(worker->takePreviousObjectImage()) : nullptr;
  return 0;
}

// The text engine set up with the font state for the text at k, laid out.
void layoutText(LuaModule& lua, Lua::State* state, int k, LuaInstance& run, const std::wstring& text,
                Media::TextDraw& engine) {
  const LuaInstance::FontState& font = LuaInstance::font();
  // setfont stores the type unchecked, so the clamp belongs here: type 9 is drawn as type 6, and
  // -1 as type 0.
  const Effect::TextInput::Decoration& look = Effect::TextInput::decoration(std::clamp(font.type, 0, 6));
  Media::TextDraw::Settings s;
  s.text = text.c_str();
  s.fontName = font.name;
  s.size = font.size;
  s.edgeRatio = look.edgeRatio;
  s.shadowAlpha = look.shadowAlpha;
  s.roundJoins = look.roundJoins;
  s.bold = font.bold;
  s.italic = font.italic;
  s.characterSpacing = font.letterSpacing;
  s.lineSpacing = font.lineSpacing;
  s.speed = optionalNumber(lua, state, k + 1, 0);
  s.elapsed = optionalNumber(lua, state, k + 2, objectTime(run));
  s.textColor = {font.color1[0], font.color1[1], font.color1[2], font.color1[3]};
  s.edgeColor = {font.color2[0], font.color2[1], font.color2[2], font.color2[3]};
  engine.initialize(s);
  engine.layout(nullptr);
}

int loadText(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const std::wstring text = System::toWide(checkString(lua, state, k));
  // One engine per call: nothing of this text's state outlives it.
  Media::TextDraw engine({});
  layoutText(lua, state, k, run, text, engine);
  const uint32_t w = std::min<uint32_t>(engine.imageWidth(), kLargestSide);
  const uint32_t h = std::min<uint32_t>(engine.imageHeight(), kLargestSide);
  // Text without extent returns before run.image is touched, so the object keeps its earlier
  // image.
  if (w == 0 || h == 0) return 0;
  const float transparent[4] = {0, 0, 0, 0};
  std::shared_ptr<Media::ResourceBuffer> image = Media::ResourceBuffer::cleared(w, h, transparent);
  // Drawing goes to a local buffer, and run.image changes only afterwards; an exception on the way
  // leaves the old image whole.
  engine.drawToResource(*image);
  run.image = std::move(image);
  return 0;
}

// Pushes the width and height, capped as in loadText, and leaves the object's image alone.
int loadTextLayout(LuaModule& lua, Lua::State* state, int k, LuaInstance& run) {
  const std::wstring text = System::toWide(checkString(lua, state, k));
  Media::TextDraw engine({});
  layoutText(lua, state, k, run, text, engine);
  lua.lua_pushinteger(state, std::min<uint32_t>(engine.imageWidth(), kLargestSide));
  lua.lua_pushinteger(state, std::min<uint32_t>(engine.imageHeight(), kLargestSide));
  return 2;
}

// The keys view string literals, which live as long as the program, so the map can hold views
// without owning text.
const std::unordered_map<std::string_view, Kind>& kinds() {
  static const std::unordered_map<std::string_view, Kind> map{
      {"movie", loadMovie},
      {"image", loadImage},
      {"text", loadText},
      {"textlayout", loadTextLayout},
      {"figure", loadFigure},
      {"plane", loadPlane},
      {"framebuffer", loadFramebuffer},
      {"tempbuffer", loadTempbuffer},
      {"layer", loadLayer},
      {"before", loadBefore},
  };
  return map;
}

// The kind a bare first argument stands for: its extension's reader, an SVG file, a figure name, or text.
std::string_view kindOf(const std::string& argument) {
  const std::wstring wide = System::toWideKeepingBytes(argument);
  const std::wstring extension = System::FileName::getExtension(wide);
  // The order settles what fits several kinds: image extensions, then video, then svg, then figure
  // names, and text for the rest. A figure name containing a dot is still found by name when its
  // extension is unknown. Each name returned is a key of kinds().
  if (!extension.empty()) {
    if (const InputService* inputs = InputService::instance()) {
      const std::shared_ptr<const InputService::ExtTypeTable> table = inputs->extTypeTable();
      if (table && table->image.count(extension)) return "image";
      if (table && table->video.count(extension)) return "movie";
    }
    if (extension == L"svg") return "figure";
  }
  if (figureIndex(Resource::FigureResource().figureList, wide) >= 0) return "figure";
  return "text";
}

}  // namespace

int load(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const std::string first = checkString(lua, state, 1);
    // A known kind name is consumed and its arguments start at 2. Otherwise the first argument is
    // itself the reader's first one and k is 1: load("image", "a.png") reads the path at 2,
    // load("a.png") at 1. A text equal to a kind name, such as "plane", counts as the kind.
    auto found = kinds().find(first);
    int k = 2;
    if (found == kinds().end()) {
      found = kinds().find(kindOf(first));
      k = 1;
      if (found == kinds().end()) throw ScriptError("invalid load type");
    }
    LuaInstance& run = instance();
    // Measuring returns before the reset below, so it disturbs neither the object's placement nor
    // its image.
    if (found->second == loadTextLayout) return loadTextLayout(lua, state, k, run);
    Effect::OutputView& view = run.getRenderVideoTarget().view;
    // The reset precedes the reader, so loadLayer copies a target that already has the neutral
    // placement. It also applies to readers that end without a new image.
    view.x = view.y = view.z = 0;
    view.rotationX = view.rotationY = view.rotationZ = 0;
    view.zoomX = view.zoomY = view.zoomZ = 1;
    view.centerX = view.centerY = view.centerZ = 0;
    view.alpha = 1;
    const int results = found->second(lua, state, k, run);
    // The script sees the reset placement and the new size at once; getpixel reads again.
    run.writeObjTable();
    run.pixelCopy.clear();
    return results;
  });
}

// Changes only the settings that are passed; the others keep their values from earlier calls, so
// setfont("x", 40) sets name and size alone. Arguments count by position: a nil given for the size
// raises an error instead of being skipped. They are stored one by one, so an error at a later
// argument leaves the earlier ones in effect.
int setfont(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int n = lua.lua_gettop(state);
    LuaInstance::FontState& font = LuaInstance::font();
    if (n >= 1) font.name = System::toWide(checkString(lua, state, 1));
    if (n >= 2) font.size = static_cast<float>(lua.luaL_checknumber(state, 2));
    if (n >= 3) font.type = checkInteger32(lua, state, 3);
    if (n >= 4) font.color1 = opaqueColor(checkInteger(lua, state, 4));
    if (n >= 5) font.color2 = opaqueColor(checkInteger(lua, state, 5));
    if (n >= 6) font.bold = lua.lua_toboolean(state, 6) != 0;
    if (n >= 7) font.italic = lua.lua_toboolean(state, 7) != 0;
    if (n >= 8) font.letterSpacing = static_cast<float>(lua.luaL_checknumber(state, 8));
    if (n >= 9) font.lineSpacing = static_cast<float>(lua.luaL_checknumber(state, 9));
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
