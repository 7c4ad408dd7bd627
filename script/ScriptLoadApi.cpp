#include <algorithm>
#include <memory>
#include <string>

#include "foundation/ColorText.h"
#include "foundation/Text.h"
#include "graphics/FigureList.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/ScriptApi.h"

namespace Plugin::ScriptApi {

namespace {

// The position of the figure of that name (exact) in the registry's list, or -1.
int32_t figureIndex(const Resource::FigureList* figures, const std::wstring& name) {
  for (int32_t i = 0; figures && i < figures->getCount(); ++i) {
    if (figures->getFigure(i)->name == name) return i;
  }
  return -1;
}

}  // namespace

// obj.load("figure", name, [colour], [size], [line width], [round corners]): the figure drawn at
// size x size replaces the object's image; a size of 0 or less leaves it without one.
int load(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    if (checkString(lua, state, 1) != "figure") throw ScriptError("invalid load type");
    const std::wstring name = System::toWide(checkString(lua, state, 2));
    const auto rgb = static_cast<uint32_t>(lua.lua_isnumber(state, 3) ? checkInteger(lua, state, 3) : 0xFFFFFF);
    const int64_t size = lua.lua_isnumber(state, 4) ? checkInteger(lua, state, 4) : 100;
    const double lineWidth = lua.lua_isnumber(state, 5) ? lua.lua_tonumber(state, 5) : 4000;
    const bool round = lua.lua_toboolean(state, 6) != 0;
    if (name.empty()) return 0;
    LuaInstance& run = instance();
    const Resource::FigureList* figures = Resource::FigureResource().figureList;
    const int32_t index = figureIndex(figures, name);
    if (index < 0) throw ScriptError("figure not exist");
    run.image.reset();
    if (size <= 0) return 0;
    const auto side = static_cast<uint32_t>(std::min<int64_t>(size, Media::ResourceBuffer::kMaxSize));
    Resource::FigureList::SceneSize frame;
    if (const Edit::Scene* scene = run.getRenderVideoTarget().scene) {
      frame.width = static_cast<uint32_t>(std::max(scene->width, 0));
      frame.height = static_cast<uint32_t>(std::max(scene->height, 0));
    }
    const System::ColorRGBA colour{static_cast<float>((rgb >> 16) & 0xFF) / 255,
                                   static_cast<float>((rgb >> 8) & 0xFF) / 255, static_cast<float>(rgb & 0xFF) / 255, 1};
    std::unique_ptr<Media::D2DImageTarget> drawn =
        figures->createFigureImage(index, frame, side, side, colour, static_cast<float>(lineWidth), round);
    if (auto* buffer = dynamic_cast<Media::ResourceBuffer*>(drawn.get())) {
      drawn.release();
      run.image.reset(buffer);
    }
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
