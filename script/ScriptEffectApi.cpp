// The `obj` functions that run other effects on the script's image, draw the object several
// times and read audio.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderObject.h"
#include "render/RenderService.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptEffect.h"

namespace Plugin::ScriptApi {

namespace {

// Clears the render object's filter-object flag for a call into other effects and puts it back.
class FilterFlagScope {
 public:
  // Saves the flag before clearing it, so a scope opened while the flag is already false puts back
  // false. The target is held by reference and must outlive the scope.
  explicit FilterFlagScope(Render::RenderObject& target) : target_(target), saved_(target.singleObject) {
    target.singleObject = false;
  }
  // The destructor also runs when the called effect throws, so the flag is restored on every way
  // out of the block.
  ~FilterFlagScope() { target_.singleObject = saved_; }
  FilterFlagScope(const FilterFlagScope&) = delete;
  FilterFlagScope& operator=(const FilterFlagScope&) = delete;

 private:
  Render::RenderObject& target_;
  bool saved_;
};

// The comparison is exact, and when two items share a label the first in item order wins. Null
// tells applyParameters to try the legacy label next.
Effect::EffectItem* itemByLabel(const Effect::EffectBase& effect, const std::wstring& label) {
  for (Effect::EffectItem* item : effect.items) {
    if (item->label == label) return item;
  }
  return nullptr;
}

// The current item that an old script's label names ("OldScript.<effect>" of the effect settings).
Effect::EffectItem* legacyItem(const Effect::EffectBase& effect, const std::string& label) {
  // Two steps: the effect's section maps the old label to a current one, then the current label is
  // looked up among the items. Null comes back when the settings, the section, the key or the item
  // is missing.
  const Setting::SettingService* settings = Setting::SettingService::instance();
  if (!settings) return nullptr;
  const System::IniFile::KeyTable* names =
      settings->effectConf.sections().find("OldScript." + System::toNarrow(effect.name));
  if (!names) return nullptr;
  const System::IniFile::VALUE* current = names->find(label);
  return current ? itemByLabel(effect, System::toWide(current->text)) : nullptr;
}

// Gives the new effect the label/value pairs of the arguments from index 2 on.
void applyParameters(LuaModule& lua, Lua::State* state, Effect::EffectBase& effect, const std::string& name) {
  // Argument 1 is the effect name, so pairs sit at 2-3, 4-5 and so on, with i on the value. With
  // four arguments the loop handles 2-3 and stops, so a last label without a value is ignored.
  const int count = lua.lua_gettop(state);
  for (int i = 3; i <= count; i += 2) {
    const std::string label = checkString(lua, state, i - 1);
    // The type is read before the value is fetched as a string, because Lua's own string
    // conversion can turn a number into a string in its stack slot.
    const bool isNumber = lua.lua_type(state, i) == Lua::TypeNumber;
    const std::string value = checkString(lua, state, i);
    const std::wstring wideLabel = System::toWide(label);
    if (Effect::EffectItem* item = itemByLabel(effect, wideLabel)) {
      // The Lua type picks the path, so 5 and "5" reach the item through different functions even
      // though the text is the same.
      if (isNumber) {
        item->fromScriptNumber(value);
      } else {
        item->fromString(value);
      }
    } else if (Effect::EffectItem* renamed = legacyItem(effect, label)) {
      renamed->fromLegacyParameter(value, wideLabel, effect.name, isNumber);
    } else {
      // An unknown label is logged and skipped; the pairs after it are still applied.
      logScript("invalid filter effect param. effect=%s param=%s", name.c_str(), label.c_str());
    }
  }
}

bool hasImage(const LuaInstance& run) { return run.image && run.image->getWidth() != 0 && run.image->getHeight() != 0; }

}  // namespace

// Without arguments it runs filterByGroup on the current image; with arguments it runs one named
// video filter with the given parameters. Neither form returns values to Lua: the result is left
// in run.image and the obj table.
int effect(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    LuaInstance& run = instance();
    Render::RenderObject& target = run.getRenderVideoTarget();
    if (!hasImage(run)) return 0;
    if (lua.lua_gettop(state) == 0) {
      if (target.singleObject) return 0;
      const Effect::ScriptEffect& own = run.getEffect();
      // The obj table is read into the render object before the effects run and written back after
      // them, so they see the script's changes and the script sees theirs.
      run.readObjTable();
      {
        FilterFlagScope flag(target);
        run.image = target.filterByGroup(std::move(run.image), &own);
      }
      run.writeObjTable();
      return 0;
    }
    const std::string name = checkString(lua, state, 1);
    Effect::EffectService* effects = Effect::EffectService::instance();
    std::shared_ptr<Effect::EffectBase> filter = effects ? effects->getEffect(System::toWide(name)) : nullptr;
    // An unknown name, a missing effect service and an effect that is not a video filter all end
    // the same way: a log line, no script error and an unchanged image.
    if (!filter || filter->kind != Effect::EffectKind::Filter || !Effect::hasVideo(filter->media)) {
      logScript("invalid filter effect. effect=%s", name.c_str());
      return 0;
    }
    applyParameters(lua, state, *filter, name);
    run.readObjTable();
    {
      FilterFlagScope flag(target);
      run.image = filter->filterVideo(target, std::move(run.image));
    }
    run.writeObjTable();
    return 0;
  });
}

int filter(Lua::State* state) {
  return call(state, [&](LuaModule&) -> int { throw ScriptError("unsupported"); });
}

// Calls the Lua function in argument 2 count times, filtering and drawing the image after each
// call. Each call starts from the image the previous round left in run.image.
int multiobject(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int64_t count = saturatingInteger(lua.luaL_checknumber(state, 1));
    lua.luaL_checktype(state, 2, Lua::TypeFunction);
    LuaInstance& run = instance();
    run.readObjTable();
    Render::RenderObject& target = run.getRenderVideoTarget();
    // Each object is split into count parts. With index 1, num 3 and count 4, index starts at 4
    // and num is 12, so the calls see 4, 5, 6 and 7.
    const int64_t index = static_cast<int64_t>(target.index) * count;
    const int64_t num = static_cast<int64_t>(target.num) * count;
    // The products and the last index of the loop must fit the 32-bit fields they are stored in.
    if (count > INT32_MAX || index < INT32_MIN || index > INT32_MAX || num < INT32_MIN || num > INT32_MAX ||
        (count > 0 && index + count - 1 > INT32_MAX)) {
      throw ScriptError("invalid multiobject count");
    }
    CallNesting nesting;  // the function may call multiobject again
    const Effect::ScriptEffect& own = run.getEffect();
    target.index = static_cast<int32_t>(index);
    target.num = static_cast<int32_t>(num);
    for (int64_t i = 0; i < count; ++i) {
      run.writeObjTable();
      // lua_pushvalue does not grow the stack itself, so room is secured first.
      if (!lua.lua_checkstack(state, 2)) throw ScriptError("stack overflow");
      lua.lua_pushvalue(state, 2);
      // lua_pcall has left the error value on the stack, so the exception carries no message of
      // its own.
      if (lua.lua_pcall(state, 0, 0, 0) != 0) throw PassedError();
      run.readObjTable();
      // The filters work on a copy, so what they change in it does not carry into the next round.
      Render::RenderObject copy = target;
      run.image = copy.filterWithTarget(std::move(run.image), &own, target);
      if (run.image && copy.view.target) copy.applyPartialFilter(*copy.view.target, run.image);
      ++target.index;
    }
    // Set after the loop, so a count of zero also marks the run as drawn.
    run.drawn = true;
    run.writeObjTable();
    return 0;
  });
}

namespace {

std::unique_ptr<Media::AudioBuffer> sceneAudio(LuaInstance& run, Render::RenderObject& target) {
  Render::RenderService* render = Render::RenderService::instance();
  if (!render || !target.scene) return nullptr;
  // The call waits for the buffer, so the scene outlives the render without a share of its own.
  const std::shared_ptr<Edit::Scene> scene(std::shared_ptr<void>(), target.scene);
  auto rendering = render->audioWorker.renderSceneAudio(scene, target.frame);
  {
    // Scripts of the scene's audio run on the audio thread meanwhile.
    LuaLock::LendScope lend(run.engine().lock());
    // Waiting with the lock held could deadlock: the audio thread's scripts would wait for the
    // lock while this thread waits for their buffer.
    rendering->wait();
  }
  if (rendering->buffer.samples == 0) return nullptr;
  // The caller may silence a channel in place, so it gets its own copy.
  return rendering->buffer.clone();
}

std::unique_ptr<Media::AudioBuffer> fileAudio(LuaInstance& run, Render::RenderObject& target, const std::string& name) {
  Cache::CacheService* caches = Cache::CacheService::instance();
  if (!caches || !target.scene) return nullptr;
  const Render::AudioSampleRange range = target.getAudioSampleRange(target.frame);
  // A positive count is also needed for the unsigned cast below.
  if (range.count <= 0) return nullptr;
  Cache::AudioSamplePosition position;
  position.index = range.relativeFirst;
  position.rate = range.rate;
  return caches->audio.getAudio(scriptFilePath(name, run.record().folder), 0, position,
                                static_cast<uint32_t>(range.count), 0.0, 1.0);
}

void clearChannel(Media::AudioBuffer& buffer, int32_t channel) {
  if (buffer.channels < 2) channel = 0;
  float* samples = buffer.getChannel(channel);
  if (samples) std::fill(samples, samples + buffer.samples, 0.0f);
}

}  // namespace

// Returns the value count and the rate, plus a new table when argument 1 is nil. Without audio, or
// with a size below 1, it returns nothing.
int getaudio(Lua::State* state) {
  return call(state, [&](LuaModule& lua) {
    const int count = lua.lua_gettop(state);
    const std::string source = checkString(lua, state, 2);
    std::string type = checkString(lua, state, 3);
    int64_t size = 65536;
    if (count >= 4) {
      size = checkInteger(lua, state, 4);
      if (size < 1) return 0;
    }
    LuaInstance& run = instance();
    Render::RenderObject& target = run.getRenderVideoTarget();
    std::unique_ptr<Media::AudioBuffer> audio =
        source == "audiobuffer" ? sceneAudio(run, target) : fileAudio(run, target, source);
    if (!audio) return 0;
    const int32_t rate = target.scene ? target.scene->audioRate : 0;
    const size_t length = type.size();
    if ((length >= 3 && type[length - 2] == '.') || type == ".l" || type == ".r") {
      const char suffix = type[length - 1];
      // The opposite channel is cleared, so the later sum holds the wanted side alone. "pcm.l"
      // clears channel 1 and continues as "pcm".
      if (suffix == 'l' || suffix == 'r') {
        clearChannel(*audio, suffix == 'l' ? 1 : 0);
        type.resize(length - 2);
      }
    }
    std::vector<float> values;
    if (type == "spectrum") {
      values = audio->getSpectrum(static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
    } else if (type == "fourier") {
      values = audio->getFourier();
    } else {
      const auto samples = static_cast<size_t>(std::min<int64_t>(audio->samples, size));
      values.resize(samples);
      const float* left = audio->getChannel(0);
      // A mono buffer is read as both sides, so 0.25 in mono gives 16384, the same as 0.25 on both
      // stereo channels.
      const float* right = audio->channels >= 2 ? audio->getChannel(1) : left;
      for (size_t i = 0; i < samples; ++i) values[i] = (left[i] + right[i]) * 32768.0f;
    }
    const auto valueCount = static_cast<int>(std::min<size_t>(values.size(), INT32_MAX));
    // A table passed by the caller is filled from key 1; entries beyond the new count stay as they
    // were, so the script should go by the returned count.
    if (lua.lua_type(state, 1) != Lua::TypeNil) {
      for (int k = 0; k < valueCount; ++k) {
        lua.lua_pushinteger(state, k + 1);
        lua.lua_pushnumber(state, values[k]);
        lua.lua_settable(state, 1);
      }
      lua.lua_pushinteger(state, valueCount);
      lua.lua_pushinteger(state, rate);
      return 2;
    }
    lua.lua_pushinteger(state, valueCount);
    lua.lua_pushinteger(state, rate);
    // Created after the two integers so that it is the third result. In the loop the pushed value
    // is on top, which puts the table at -2.
    lua.lua_createtable(state, valueCount, 0);
    for (int k = 0; k < valueCount; ++k) {
      lua.lua_pushnumber(state, values[k]);
      lua.lua_rawseti(state, -2, k + 1);
    }
    return 3;
  });
}

}  // namespace Plugin::ScriptApi
