// obj.draw and obj.drawpoly: the object's image drawn any number of times in one run, into the
// frame through the object's own output or into the draw target.
#include <algorithm>
#include <cwchar>
#include <memory>
#include <vector>

#include "effect/EffectBase.h"
#include "effects/objects/OutputShaderEffect.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/VertexList.h"
#include "project/Object.h"
#include "render/RenderObject.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace {

// The drawing engine of the outputs, for the scripts' own draws.
class ScriptOutput final : public Effect::OutputShaderEffect {};

// The static is built on the first call and lives until the program ends, so the draws of all
// scripts go through one engine and share whatever state it holds.
ScriptOutput& scriptOutput() {
  static ScriptOutput output;
  return output;
}

// A zero width or height counts as no image, which also keeps the texture coordinate divisions
// below from dividing by zero.
bool hasImage(const LuaInstance& run) { return run.image && run.image->width > 0 && run.image->height > 0; }

// The view of a draw into the draw target: the object's blend mode and sampler, nothing else of it.
Effect::OutputView targetView(const Render::RenderObject& target) {
  // Position, rotation, zoom and alpha stay at the OutputView defaults until the caller sets them,
  // so where the object itself stands does not matter here.
  Effect::OutputView view;
  view.blendMode = target.view.blendMode;
  view.sampler = target.view.sampler;
  return view;
}

// Draws the image (and the vertex list, when given) into the draw target with the view.
void outputToResource(LuaInstance& run, const Effect::OutputView& view, Media::VertexList* list) {
  // Without a draw target or its texture the draw is dropped silently. Unlike drawIntoFrame, this
  // path leaves run.drawn alone, and run.image may be null when a coloured vertex list is drawn.
  if (!run.drawTarget || !run.drawTarget->texture) return;
  scriptOutput().drawObjectToBuffer(view, *run.drawTarget, run.image.get(), list);
}

// Draws the image through the copy of the render object as the object's own output would, and
// marks the run as drawn.
void drawIntoFrame(LuaInstance& run, Render::RenderObject& copy) {
  // With no frame attached nothing is drawn, yet the run still counts as drawn.
  if (Media::RenderBuffer* frame = copy.view.target) {
    const Edit::Object* current = copy.currentObject();
    const Effect::EffectBase* first = current && !current->effects.empty() ? current->effects.front().get() : nullptr;
    // Only the first effect of the current object decides: a filter object or scene change script
    // is drawn straight into the frame, while any other object, also one without effects, goes
    // through applyPartialFilter.
    const bool ownDrawing = first && first->kind == Effect::EffectKind::Control &&
                            (std::wcscmp(first->name, L"フィルタオブジェクト") == 0 ||
                             dynamic_cast<const Effect::SceneChangeScript*>(first));
    if (ownDrawing) {
      scriptOutput().drawObject(copy, *frame, run.image);
    } else {
      copy.applyPartialFilter(*frame, run.image);
    }
  }
  run.drawn = true;
}

// The values of the table at the stack top, in traversal order.
void collectNumbers(LuaModule& lua, Lua::State* state, std::vector<float>& out) {
  // The caller reuses one vector for all entries, so the values of the previous entry have to go
  // first.
  out.clear();
  lua.lua_pushnil(state);
  while (lua.lua_next(state, -2) != 0) {
    out.push_back(static_cast<float>(lua.luaL_checknumber(state, -1)));
    // Pops the value but leaves the key, which the next lua_next needs to go on. The last lua_next
    // removes the key itself, so the table is on top again afterwards.
    lua.lua_settop(state, -2);
  }
}

// One entry of the table form as vertices; forms 20 to 40 are one quad per entry.
template <typename Vertex>
void appendEntry(std::vector<Vertex>& out, const std::vector<float>& v, size_t d, float width, float height);

template <>
void appendEntry(std::vector<Media::XYZ_UV>& out, const std::vector<float>& v, size_t d, float width, float height) {
  // Five values are a single vertex whose texture coordinates are passed on undivided; only the
  // quad form below takes them in pixels.
  if (d == 5) {
    out.push_back({v[0], v[1], v[2], v[3], v[4], 1, 0});
    return;
  }
  // Twenty values are four positions (0 to 11), then four texture points in pixels (12 to 19).
  // Vertex 2 reads v[6] to v[8] and v[16], v[17]; with an image 200 wide, v[16] = 50 becomes 0.25.
  for (size_t i = 0; i < 4; ++i) {
    out.push_back({v[i * 3], v[i * 3 + 1], v[i * 3 + 2], v[12 + i * 2] / width, v[13 + i * 2] / height, 1, 0});
  }
}

template <>
void appendEntry(std::vector<Media::XYZ_COL>& out, const std::vector<float>& v, size_t d, float, float) {
  if (d == 7) {
    out.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    return;
  }
  // Twenty-eight values are 12 for the positions and 16 for the colours, so vertex 3 reads v[9] to
  // v[11] and v[24] to v[27].
  for (size_t i = 0; i < 4; ++i) {
    out.push_back({v[i * 3], v[i * 3 + 1], v[i * 3 + 2], v[12 + i * 4], v[13 + i * 4], v[14 + i * 4], v[15 + i * 4]});
  }
}

template <>
void appendEntry(std::vector<Media::XYZ_UV_NORM>& out, const std::vector<float>& v, size_t d, float width,
                 float height) {
  if (d == 8) {
    // The script gives the normal last, but the vertex holds it before the texture coordinates,
    // hence 5, 6, 7 ahead of 3, 4.
    out.push_back({v[0], v[1], v[2], v[5], v[6], v[7], v[3], v[4], 1, 0});
    return;
  }
  // Thirty-two values are 12 for positions, 8 for texture points and 12 for normals. Vertex 1
  // takes its position from v[3] to v[5], its normal from v[23] to v[25] and its texture point
  // from v[14], v[15].
  for (size_t i = 0; i < 4; ++i) {
    out.push_back({v[i * 3], v[i * 3 + 1], v[i * 3 + 2], v[20 + i * 3], v[21 + i * 3], v[22 + i * 3],
                   v[12 + i * 2] / width, v[13 + i * 2] / height, 1, 0});
  }
}

template <>
void appendEntry(std::vector<Media::XYZ_COL_NORM>& out, const std::vector<float>& v, size_t d, float, float) {
  if (d == 10) {
    out.push_back({v[0], v[1], v[2], v[7], v[8], v[9], v[3], v[4], v[5], v[6]});
    return;
  }
  // Forty values are 12 for positions, 16 for colours and 12 for normals; vertex 3 takes its
  // colour from v[24] to v[27] and its normal from v[37] to v[39].
  for (size_t i = 0; i < 4; ++i) {
    out.push_back({v[i * 3], v[i * 3 + 1], v[i * 3 + 2], v[28 + i * 3], v[29 + i * 3], v[30 + i * 3], v[12 + i * 4],
                   v[13 + i * 4], v[14 + i * 4], v[15 + i * 4]});
  }
}

// The list of the table at index 1: count entries of d values each, vertices per primitive known.
template <typename List>
std::shared_ptr<Media::VertexList> buildList(LuaModule& lua, Lua::State* state, size_t count, size_t d, size_t perEntry,
                                             const LuaInstance& run) {
  auto list = std::make_shared<List>();
  // perEntry is 1 when an entry is one vertex and 4 when it is a whole quad, so two entries of 20
  // values reserve 8 vertices.
  list->vertices.reserve(count * perEntry);
  // The fallback of 1 only serves the coloured forms, which ignore the size; tableList has already
  // returned for a textured form without an image.
  const float width = run.image ? static_cast<float>(run.image->width) : 1;
  const float height = run.image ? static_cast<float>(run.image->height) : 1;
  std::vector<float> values;
  values.reserve(d);
  for (size_t i = 1; i <= count; ++i) {
    lua.lua_rawgeti(state, 1, static_cast<int>(i));
    if (lua.lua_type(state, -1) != Lua::TypeTable) throw ScriptError("invalid number of argument");
    collectNumbers(lua, state, values);
    // appendEntry indexes the values without checking, so each entry must have exactly the length
    // of the first. The traversal counts named keys too, so an extra numeric field is refused as
    // well.
    if (values.size() != d) throw ScriptError("invalid number of argument");
    appendEntry(list->vertices, values, d, width, height);
    lua.lua_settop(state, -2);
  }
  return list;
}

// The table form: the list, or null when a textured form has no image to draw.
std::shared_ptr<Media::VertexList> tableList(LuaModule& lua, Lua::State* state, const LuaInstance& run, float& alpha) {
  // The count has to be read before the first entry is pushed, or that entry would pass for an
  // argument.
  const int arguments = lua.lua_gettop(state);
  const auto count = static_cast<size_t>(lua.lua_objlen(state, 1));
  // The first entry decides the form for the whole table. An empty table yields nil here and is
  // refused.
  lua.lua_rawgeti(state, 1, 1);
  if (lua.lua_type(state, -1) != Lua::TypeTable) throw ScriptError("argument not table");
  const auto d = static_cast<size_t>(lua.lua_objlen(state, -1));
  lua.lua_settop(state, -2);
  int64_t vertices = 4;
  if (d >= 20) {
    // The quad forms take no vertex count, so alpha moves up to argument 2.
    alpha = static_cast<float>(optionalNumber(lua, state, 2, 1));
  } else {
    if (arguments >= 2) vertices = checkInteger(lua, state, 2);
    alpha = static_cast<float>(optionalNumber(lua, state, 3, 1));
    // The vertex count is tested first, so a zero never reaches the remainder. Six entries pass as
    // two triangles with 3, but fail with 4.
    if ((vertices != 3 && vertices != 4) || count % static_cast<size_t>(vertices) != 0) {
      throw ScriptError("invalid vertex num (" + std::to_string(count) + "/" + std::to_string(vertices) + ")");
    }
  }
  const bool quads = vertices == 4;
  const bool textured = d == 5 || d == 8 || d == 20 || d == 32;
  if (textured && !hasImage(run)) return nullptr;
  switch (d) {
    case 5:
      return quads ? buildList<Media::VertexListQuadPosUv>(lua, state, count, d, 1, run)
                   : buildList<Media::VertexListTrianglePosUv>(lua, state, count, d, 1, run);
    case 7:
      return quads ? buildList<Media::VertexListQuadPosColor>(lua, state, count, d, 1, run)
                   : buildList<Media::VertexListTrianglePosColor>(lua, state, count, d, 1, run);
    case 8:
      return quads ? buildList<Media::VertexListQuadPosUvNorm>(lua, state, count, d, 1, run)
                   : buildList<Media::VertexListTrianglePosUvNorm>(lua, state, count, d, 1, run);
    case 10:
      return quads ? buildList<Media::VertexListQuadPosColorNorm>(lua, state, count, d, 1, run)
                   : buildList<Media::VertexListTrianglePosColorNorm>(lua, state, count, d, 1, run);
    case 20: return buildList<Media::VertexListQuadPosUv>(lua, state, count, d, 4, run);
    case 28: return buildList<Media::VertexListQuadPosColor>(lua, state, count, d, 4, run);
    case 32: return buildList<Media::VertexListQuadPosUvNorm>(lua, state, count, d, 4, run);
    case 40: return buildList<Media::VertexListQuadPosColorNorm>(lua, state, count, d, 4, run);
    // Lengths that match no form, such as 24, end here.
    default: throw ScriptError("invalid number of argument");
  }
}

// The quad form: a list of its own (the shared full-image quad stays as later objects expect it).
std::shared_ptr<Media::VertexList> quadList(LuaModule& lua, Lua::State* state, const LuaInstance& run, float& alpha) {
  const int arguments = lua.lua_gettop(state);
  float p[12];
  // The numbers are checked before the image is, so wrong arguments raise an error even when there
  // is nothing to draw.
  for (int i = 0; i < 12; ++i) p[i] = static_cast<float>(lua.luaL_checknumber(state, i + 1));
  // These corners are already fractions of the image, which is why only coordinates given by the
  // script are divided below.
  float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  // A single texture argument makes all eight, 13 to 20, required; alpha as argument 21 therefore
  // needs them too.
  if (arguments >= 13) {
    for (int i = 0; i < 8; ++i) uv[i] = static_cast<float>(lua.luaL_checknumber(state, i + 13));
  }
  alpha = arguments >= 21 ? static_cast<float>(lua.luaL_checknumber(state, 21)) : 1.0f;
  if (!hasImage(run)) return nullptr;
  if (arguments >= 13) {
    const auto w = static_cast<float>(run.image->width), h = static_cast<float>(run.image->height);
    for (int i = 0; i < 4; ++i) {
      // Pixels become fractions held inside the image: at a width of 200, 50 gives 0.25, 250 gives
      // 1 and -10 gives 0.
      uv[i * 2] = std::clamp(uv[i * 2] / w, 0.0f, 1.0f);
      uv[i * 2 + 1] = std::clamp(uv[i * 2 + 1] / h, 0.0f, 1.0f);
    }
  }
  auto list = std::make_shared<Media::VertexListQuadPosUv>();
  list->vertices.reserve(4);
  for (int i = 0; i < 4; ++i)
    list->vertices.push_back({p[i * 3], p[i * 3 + 1], p[i * 3 + 2], uv[i * 2], uv[i * 2 + 1], 1, 0});
  return list;
}

}  // namespace

int draw(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const float ox = static_cast<float>(optionalNumber(lua, state, 1, 0));
    const float oy = static_cast<float>(optionalNumber(lua, state, 2, 0));
    const float oz = static_cast<float>(optionalNumber(lua, state, 3, 0));
    const float zoom = static_cast<float>(optionalNumber(lua, state, 4, 1));
    const float alpha = static_cast<float>(optionalNumber(lua, state, 5, 1));
    const float rx = static_cast<float>(optionalNumber(lua, state, 6, 0));
    const float ry = static_cast<float>(optionalNumber(lua, state, 7, 0));
    const float rz = static_cast<float>(optionalNumber(lua, state, 8, 0));
    LuaInstance& run = instance();
    if (!hasImage(run)) return 0;
    Render::RenderObject& target = run.getRenderVideoTarget();
    if (run.drawTarget) {
      // Here the arguments are the whole placement instead of being combined with the object's.
      // For an object with zoom 2, a zoom argument of 0.5 draws at 0.5 here but at 1 in the frame.
      Effect::OutputView view = targetView(target);
      view.x = ox;
      view.y = oy;
      view.z = oz;
      view.rotationX = rx;
      view.rotationY = ry;
      view.rotationZ = rz;
      view.zoomX = view.zoomY = view.zoomZ = zoom;
      view.alpha = alpha;
      outputToResource(run, view, nullptr);
      return 0;
    }
    run.readObjTable();
    // The copy is taken after readObjTable so that it includes what that call leaves in the
    // target. Changing only the copy keeps several draws in one run from adding up.
    Render::RenderObject copy = target;
    copy.view.x += ox;
    copy.view.y += oy;
    copy.view.z += oz;
    copy.view.zoomX *= zoom;
    copy.view.zoomY *= zoom;
    copy.view.zoomZ *= zoom;
    copy.view.alpha *= alpha;
    copy.view.rotationX += rx;
    copy.view.rotationY += ry;
    copy.view.rotationZ += rz;
    drawIntoFrame(run, copy);
    return 0;
  });
}

int drawpoly(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    LuaInstance& run = instance();
    Render::RenderObject& target = run.getRenderVideoTarget();
    float alpha = 1;
    std::shared_ptr<Media::VertexList> list =
        lua.lua_type(state, 1) == Lua::TypeTable ? tableList(lua, state, run, alpha) : quadList(lua, state, run, alpha);
    // No list means a textured form without an image; the run is then not marked as drawn.
    if (!list) return 0;
    if (run.drawTarget) {
      Effect::OutputView view = targetView(target);
      view.alpha = alpha;
      // The list stays owned here and is only lent to the engine for the call.
      outputToResource(run, view, list.get());
      return 0;
    }
    run.readObjTable();
    Render::RenderObject copy = target;
    copy.view.alpha *= alpha;
    copy.vertexList = std::move(list);
    drawIntoFrame(run, copy);
    return 0;
  });
}

}  // namespace Plugin::ScriptApi
