/*
 * Runs plugin callbacks against the edit and answers plugin queries through the EDIT_ACCESS_TABLE.
 * A table call for an edit section is packed into a SentEditCall on the caller's stack, handed to
 * the UI thread by HandOffQueue and unpacked in runSentCall(), which calls the service. The
 * service opens an update scope, binds it to the shared edit state, runs the callback under the
 * plugin guard and unbinds the scope again. Menu, file drop and clear-cache callbacks have service
 * methods of their own. The edit state holds one scope at a time, so these paths must not nest.
 */
#include <algorithm>
#include <cstring>

#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "foundation/EventService.h"
#include "foundation/Exception.h"
#include "foundation/HandOffQueue.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "plugin/CommonEditFunctions.h"
#include "plugin/CommonFileDropHandle.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPlugin.h"
#include "plugin/OutputService.h"
#include "plugin/PluginGuard.h"
#include "project/EditService.h"
#include "project/ModelLock.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "render/CacheService.h"

namespace Plugin {

namespace {

constexpr const char* kCallPlace = "Plugin::CommonPluginService::callEditSection";

// The callback of a sent edit call; ran tells the sender whether the UI thread ran it.
struct SentEditCall {
  void (*callback)(EDIT_SECTION* edit) = nullptr;
  // Refers to a record on the sender's stack, as the payload does to this struct, so both are
  // valid only while the sender waits in runEditCall().
  const CommonPluginService::ParamCall* paramCall = nullptr;
  bool ran = false;
};

// Unbinds the edit section when the callback ends, however it ends.
class EditBinding {
 public:
  explicit EditBinding(CommonPluginService::EditState& state) : state_(state) {}
  ~EditBinding() { state_.scope = nullptr; }
  EditBinding(const EditBinding&) = delete;
  EditBinding& operator=(const EditBinding&) = delete;

 private:
  CommonPluginService::EditState& state_;
};

void fillStateInfo(const Edit::Scene& scene, EDIT_STATE_INFO& info) {
  info.width = scene.width;
  info.height = scene.height;
  info.rate = scene.videoRate;
  info.scale = scene.videoScale;
  info.sample_rate = scene.audioRate;
  info.frame = scene.cursorFrame;
  info.layer = scene.cursorLayer;
  info.frame_max = scene.lastFrame;
  info.layer_max = scene.lastLayer;
  info.display_frame_start = scene.displayFrame;
  info.display_layer_start = scene.displayLayer;
  info.display_frame_num = scene.visibleFrameCount;
  info.display_layer_num = scene.visibleLayerCount;
  info.select_range_start = scene.rangeStart;
  info.select_range_end = scene.rangeEnd;
  info.grid_bpm_tempo = scene.tempoBpm;
  info.grid_bpm_beat = scene.tempoBeat;
  info.grid_bpm_offset = scene.tempoOffset;
  info.scene_id = scene.id;
}

bool outputRunning() {
  const OutputService* output = OutputService::instance();
  return output && output->isOutputRunning();
}

// Runs an edit call of the edit handle: at once on the UI thread, else sent to it. False when it
// cannot run now: during an output, inside a scope of the calling thread (the update scope cannot
// nest, and a reader waiting for the UI thread's writer would wait for ever), or when the UI thread
// could not take it.
bool runEditCall(SentEditCall& call, Event::EventCommandType command) {
  CommonPluginService* service = CommonPluginService::instance();
  if (!service || outputRunning() || Edit::ModelLock::threadDepth() > 0) return false;
  Event::HandOffQueue& queue = Event::HandOffQueue::instance();
  if (!queue.send(command, reinterpret_cast<intptr_t>(&call))) return false;
  // A command that was taken may still have been turned down by runSentCall(), so the result is
  // ran and not that of send().
  return call.ran;
}

// Checks again what runEditCall() checked: threadDepth() there spoke for the sending thread, and
// an output may have started in the meantime.
void runSentCall(intptr_t payload) {
  auto& call = *reinterpret_cast<SentEditCall*>(payload);
  CommonPluginService* service = CommonPluginService::instance();
  // The UI thread may be inside a scope of its own (a wait inside the clear-cache command): a
  // second one cannot open, so the sender hears false.
  if (!service || Edit::ModelLock::threadDepth() > 0 || outputRunning()) return;
  // Set before the callback, so the sender hears true even if the callback throws; ran means
  // started, not succeeded.
  call.ran = true;
  try {
    if (call.paramCall) {
      service->callEditSection(*call.paramCall);
    } else {
      service->callEditSection(call.callback);
    }
  } catch (const std::exception& e) {
    // Nobody on the UI thread waits for this call: the user hears of the failure.
    Event::reportListenerFailure(e);
  }
}

// ---- EDIT_ACCESS_TABLE ----

bool callEditSectionHost(void (*callback)(EDIT_SECTION* edit)) {
  return hostCall(false, [callback] {
    SentEditCall call;
    call.callback = callback;
    return runEditCall(call, Event::EventCommandType::CallEditSection);
  });
}

bool callEditSectionParamHost(void* param, void (*callback)(void* param, EDIT_SECTION* edit)) {
  return hostCall(false, [param, callback] {
    const CommonPluginService::ParamCall record{param, callback};
    SentEditCall call;
    call.paramCall = &record;
    return runEditCall(call, Event::EventCommandType::CallEditSectionParam);
  });
}

void getEditInfo(EDIT_STATE_INFO* info, int32_t size) {
  hostCall([info, size] {
    if (!info || size <= 0) return;
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit) return;
    // Starts zeroed, so without a current scene the caller receives zeros.
    EDIT_STATE_INFO state{};
    // A thread that already holds a scope reads the scene directly instead of opening a second
    // one.
    if (Edit::ModelLock::threadDepth() > 0) {
      if (edit->currentScene) fillStateInfo(*edit->currentScene, state);
    } else {
      Edit::ReadSection scope = edit->getReadSection();
      if (scope.scene) fillStateInfo(*scope.scene, state);
    }
    // The caller's size decides how much is written: a size of 16 gets the first 16 bytes, and a
    // size beyond the structure leaves the rest of the buffer untouched.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(size), sizeof(EDIT_STATE_INFO));
    callPluginGuarded([info, &state, bytes] { std::memcpy(info, &state, bytes); }, "memcpy",
                      "Plugin::CommonEditSection::get_edit_info", std::wstring(L"EDIT_STATE_INFO"));
  });
}

int32_t restartHostApp() {
  // The 1 says that the queue took the command, not that the restart has happened.
  return hostCall(
      0, [] { return Event::HandOffQueue::instance().post(Event::EventCommandType::RestartApplication, 0) ? 1 : 0; });
}

void enumEffectName(void* param, void (*callback)(void* param, const KCHAR* name, int32_t type, int32_t flag)) {
  hostCall([param, callback] {
    CommonPluginService* service = CommonPluginService::instance();
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!service || !service->isInitialized() || !effects || !callback) return;
    struct Entry {
      std::u16string name;
      int32_t type;
      int32_t flag;
    };
    // The list is built completely, with its own UTF-16 names, before the callback is called. The
    // callback therefore gets text that stays valid until the enumeration ends, and it does not
    // run in the middle of the walk over the effects.
    std::vector<Entry> entries;
    for (const Effect::EffectDefine* define : effects->getAllEffects()) {
      int32_t type = 0;
      switch (define->getKind()) {
        case Effect::EffectKind::Filter: type = 1; break;
        case Effect::EffectKind::Input: type = 2; break;
        case Effect::EffectKind::Control:
          // Of the control effects only scene changes are reported, known by name or by menu
          // class; the others keep type 0 and are skipped below.
          if (define->getName() == L"シーンチェンジ" || define->getFlag() == Effect::EffectMenuClass::SceneChange) {
            type = 3;
          }
          break;
        default: break;
      }
      const auto media = static_cast<int32_t>(define->getMedia());
      if (type == 0 || media < 1 || media > 3) continue;
      // The media value 1 to 3 fills the low bits and 4 marks a filter object: a filter effect
      // with media 3 that is a filter object gives 3 + 4 = 7.
      int32_t flag = media;
      if (type == 1 && define->isFilterObject()) flag += 4;
      entries.push_back({System::toUtf16(define->getName()), type, flag});
    }
    const std::wstring module = CommonPluginService::moduleNameOf(reinterpret_cast<const void*>(callback));
    const Entry* list = entries.data();
    const size_t count = entries.size();
    callPluginGuarded(
        [param, callback, list, count] {
          for (size_t i = 0; i < count; ++i) callback(param, list[i].name.c_str(), list[i].type, list[i].flag);
        },
        "enum_effect_name_callback", "Plugin::CommonEditSection::enum_effect_name", module);
  });
}

// Gathers the lists in a fixed order: input, output, filter, script modules, common plugins,
// script files. A service that does not exist or a hook that is not set adds nothing, and the
// others are still listed.
void enumModuleInfo(void* param, void (*callback)(void* param, MODULE_INFO* info)) {
  hostCall([param, callback] {
    CommonPluginService* service = CommonPluginService::instance();
    if (!service || !service->isInitialized() || !callback) return;
    std::vector<InputService::PluginInfo> all;
    auto append = [&all](std::vector<InputService::PluginInfo> list) {
      all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    };
    if (const InputService* input = InputService::instance()) append(input->getPluginInfoList());
    if (const OutputService* output = OutputService::instance()) append(output->getPluginInfoList());
    if (const FilterPluginService* filters = FilterPluginService::instance()) append(filters->getPluginInfoList());
    const CommonPluginHooks& hooks = CommonPluginHooks::instance();
    if (hooks.scriptModuleList) append(hooks.scriptModuleList());
    append(service->getPluginInfoList());
    if (hooks.scriptFileList) append(hooks.scriptFileList());
    struct Entry {
      int32_t type;
      std::u16string name;
      std::u16string information;
    };
    std::vector<Entry> entries;
    entries.reserve(all.size());
    for (const auto& info : all) {
      entries.push_back({info.kind, System::toUtf16(info.name), System::toUtf16(info.information)});
    }
    const std::wstring module = CommonPluginService::moduleNameOf(reinterpret_cast<const void*>(callback));
    const Entry* list = entries.data();
    const size_t count = entries.size();
    callPluginGuarded(
        [param, callback, list, count] {
          for (size_t i = 0; i < count; ++i) {
            // Made anew for each call, so what a callback writes into it does not reach the next
            // one. The callback must not keep the address of info; the text it points to lives in
            // entries until the enumeration ends.
            MODULE_INFO info{list[i].type, list[i].name.c_str(), list[i].information.c_str()};
            callback(param, &info);
          }
        },
        "enum_module_info_callback", "Plugin::CommonEditSection::enum_module_info", module);
  });
}

void* getHostAppWindow() {
  return hostCall<void*>(nullptr, [] {
    const auto& mainWindow = CommonPluginHooks::instance().mainWindow;
    return mainWindow ? mainWindow() : nullptr;
  });
}

}  // namespace

EDIT_ACCESS_TABLE makeEditAccessTable() {
  EDIT_ACCESS_TABLE table{};
  table.call_edit_section = callEditSectionHost;
  table.call_edit_section_param = callEditSectionParamHost;
  table.get_edit_info = getEditInfo;
  table.restart_host_app = restartHostApp;
  table.enum_effect_name = enumEffectName;
  table.enum_module_info = enumModuleInfo;
  table.get_host_app_window = getHostAppWindow;
  return table;
}

void installEditCommands() {
  if (Event::EventService* events = Event::EventService::instance()) {
    // Both commands share one handler, since the SentEditCall itself tells which callback form to
    // use.
    events->setCommandHandler(Event::EventCommandType::CallEditSection, runSentCall);
    events->setCommandHandler(Event::EventCommandType::CallEditSectionParam, runSentCall);
  }
}

void removeEditCommands() {
  if (Event::EventService* events = Event::EventService::instance()) {
    events->setCommandHandler(Event::EventCommandType::CallEditSection, nullptr);
    events->setCommandHandler(Event::EventCommandType::CallEditSectionParam, nullptr);
  }
}

// ---- the service's edit calls ----

void CommonPluginService::fillEditSection(Edit::UpdateSection& scope) {
  // Has to run before a callback gets editSection. undone is emptied so that nothing from an
  // earlier callback is carried over, and editStateInfo is refreshed from the scene of this scope.
  edit.scope = &scope;
  scope.beginUndo();
  edit.undone.clear();
  if (scope.scene) fillStateInfo(*scope.scene, editStateInfo);
}

// Common frame of the callbacks that receive an EDIT_SECTION and need a scope of their own. An
// exception passes on to the caller after the optional roll back, so the caller decides who hears
// of it.
template <typename Call>
void CommonPluginService::runInScope(const void* address, Call&& call, bool rollBack) {
  edit.moduleName = moduleNameOf(address);
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  // Declared after scope and therefore destroyed first: edit.scope is null again before the scope
  // it pointed to closes.
  EditBinding binding(edit);
  fillEditSection(scope);
  try {
    call();
  } catch (...) {
    // The roll back happens here, and not in the caller, because it needs the open scope; by the
    // time the caller catches the exception the scope is gone.
    if (rollBack) {
      if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->rollBack(scope);
    }
    throw;
  }
}

void CommonPluginService::callEditSection(void (*callback)(EDIT_SECTION* edit)) {
  runInScope(reinterpret_cast<const void*>(callback), [this, callback] {
    EDIT_SECTION* section = &editSection;
    callPluginGuarded([callback, section] { callback(section); }, "callback", kCallPlace, edit.moduleName);
  });
}

void CommonPluginService::callEditSection(const ParamCall& call) {
  runInScope(reinterpret_cast<const void*>(call.callback), [this, &call] {
    EDIT_SECTION* section = &editSection;
    const auto callback = call.callback;
    void* param = call.param;
    callPluginGuarded([callback, param, section] { callback(param, section); }, "params->callback", kCallPlace,
                      edit.moduleName);
  });
}

void CommonPluginService::callEditSection(const CommonMenuHandle& handle) {
  try {
    // This form gets only its param. No scope is opened and no undo step begun here, so it
    // receives no EDIT_SECTION and there is nothing to roll back.
    if (handle.callbackParam) {
      edit.moduleName = moduleNameOf(reinterpret_cast<const void*>(handle.callbackParam));
      const auto callback = handle.callbackParam;
      void* param = handle.param;
      callPluginGuarded([callback, param] { callback(param); }, "handle->callbackparam", kCallPlace, edit.moduleName);
      return;
    }
    const auto callback = handle.callback;
    // Passes true for rollBack, so a menu command that throws halfway has its edits taken back
    // before the message is shown.
    runInScope(
        reinterpret_cast<const void*>(callback),
        [this, callback] {
          EDIT_SECTION* section = &editSection;
          callPluginGuarded([callback, section] { callback(section); }, "callback", kCallPlace, edit.moduleName);
        },
        true);
  } catch (const std::exception& e) {
    Dialog::showException(e);
  }
}

void CommonPluginService::callEditSection(CommonFileDropHandle& handle, const std::wstring& path, int32_t layer,
                                          int32_t frame) {
  struct DropPosition {
    EditState& state;
    // Resets the drop position to -1 on each way out: the early returns, a thrown exception and
    // the normal end.
    ~DropPosition() {
      state.dropLayer = -1;
      state.dropFrame = -1;
    }
  } position{edit};
  edit.dropLayer = layer;
  edit.dropFrame = frame;
  // Has to outlive the callback, as text points into it.
  const std::u16string file = System::toUtf16(path);
  const char16_t* text = file.c_str();
  if (handle.callbackParam) {
    edit.moduleName = moduleNameOf(handle.callbackParam);
    const auto callback = reinterpret_cast<void (*)(void*, const KCHAR*)>(handle.callbackParam);
    void* param = handle.param;
    callPluginGuarded([callback, param, text] { callback(param, text); }, "handle->callbackparam", kCallPlace,
                      edit.moduleName);
    return;
  }
  const auto callback = reinterpret_cast<void (*)(EDIT_SECTION*, const KCHAR*)>(handle.callback);
  if (!callback) return;
  runInScope(handle.callback, [this, callback, text] {
    EDIT_SECTION* section = &editSection;
    callPluginGuarded([callback, section, text] { callback(section, text); }, "handle->callback", kCallPlace,
                      edit.moduleName);
  });
}

// Runs the callback in a scope the caller has already opened, since an update scope cannot nest.
// On return edit.scope is null but the caller's scope is still open; an exception goes to the
// caller without a roll back here.
void CommonPluginService::callEditSectionIn(Edit::UpdateSection& scope, void (*callback)(EDIT_SECTION* edit),
                                            const char* callText) {
  edit.moduleName = moduleNameOf(reinterpret_cast<const void*>(callback));
  EditBinding binding(edit);
  fillEditSection(scope);
  EDIT_SECTION* section = &editSection;
  callPluginGuarded([callback, section] { callback(section); }, callText, kCallPlace, edit.moduleName);
}

// Keeps one update scope open across the whole command. Caches are emptied and scripts registered
// anew before the handlers run, so the handlers find both already renewed.
void CommonPluginService::clearCache() {
  Edit::UpdateSection scope = Edit::EditService::get().beginEdit();
  scope.resetSettingPanel = true;
  scope.updateTimeSetting = true;
  scope.updateColorSetting = true;
  scope.updateTextSetting = true;
  scope.notifyObjectChanged = true;
  if (Cache::CacheService* caches = Cache::CacheService::instance()) {
    // The model, VRAM, waveform, image and audio caches, the open files and the media generation.
    caches->clearCaches();
  } else {
    // Without a cache service only the input file handles are released and the media generation is
    // raised.
    if (InputService* input = InputService::instance()) input->clearFileHandleCache();
    Cache::raiseMediaGeneration();
  }
  // Registered scripts take their files' new texts.
  if (Effect::EffectService* effects = Effect::EffectService::instance()) effects->registerScripts();
  // Each handler is bound and unbound on its own within the one scope. An exception that leaves
  // one of them ends the loop, so the handlers after it are not called.
  for (const auto& handler : clearCacheHandlers_) callEditSectionIn(scope, handler->callback, "callback");
}

}  // namespace Plugin
