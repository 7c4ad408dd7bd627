#include "app/ServiceTable.h"

#include "app/EffectHosts.h"
#include "app/ReferenceHosts.h"
#include "effect/EffectService.h"
#include "effect/MenuDefineBase.h"
#include "foundation/EventService.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "foundation/Version.h"
#include "graphics/Direct2DService.h"
#include "graphics/Direct3DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/ImageResource.h"
#include "graphics/ImageService.h"
#include "graphics/XAudio2Service.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPlugin.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/InputMediaHooks.h"
#include "plugin/InputMediaProbe.h"
#include "plugin/InputService.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHandles.h"
#include "project/CommandHooks.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Project.h"
#include "project/UndoService.h"
#include "render/CacheService.h"
#include "render/RenderService.h"
#include "render/cache/MediaFileHooks.h"
#include "script/ScriptModuleService.h"
#include "script/ScriptRegistry.h"
#include "script/ScriptService.h"
#include "ui/control/ExpressionEvaluator.h"
#include "ui/dialog/ConfirmTrustModule.h"
#include "ui/dialog/EditDialogs.h"
#include "ui/dialog/FileDialog.h"
#include "ui/dialog/OutputDialogs.h"
#include "ui/menu/MainMenus.h"
#include "ui/preview/PreviewEditComponent.h"
#include "ui/preview/ScenePreviewComponent.h"
#include "ui/settings/SettingComponent.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/TimelinePluginAccess.h"
#include "ui/tools/EffectColorSettingComponent.h"
#include "ui/tools/EffectTextSettingComponent.h"
#include "ui/tools/EffectTimeSettingComponent.h"
#include "ui/tools/ExplorerComponent.h"
#include "ui/tools/HistogramComponent.h"
#include "ui/tools/LayerSettingComponent.h"
#include "ui/tools/LogComponent.h"
#include "ui/tools/ObjectListComponent.h"
#include "ui/tools/SceneListComponent.h"
#include "ui/tools/StatusComponent.h"
#include "ui/tools/SystemInfoComponent.h"
#include "ui/window/CommonWindowClient.h"
#include "ui/window/ShortcutManager.h"
#include "ui/window/TrayNotification.h"
#include "ui/window/WindowMouseKeyState.h"
#include "ui/window/WindowMouseService.h"
#include "ui/window/WindowService.h"

namespace App {

namespace {

template <typename T>
std::function<void(HolderStack&)> acquire() {
  return [](HolderStack& holders) { holders.acquire<T>(); };
}

void acquireLogger(HolderStack& holders) {
  Setting::SettingService& settings = Setting::SettingService::get();
  holders.acquire<System::Log::Logger>(settings.userSettings(), settings.styleConf);
}

// Message boxes pass their wide texts through the "Message" table while a language is loaded.
struct MessageTranslation final : HolderStack::Held {
  MessageTranslation() {
    Dialog::setMessageTranslator(
        [](const std::wstring& text) { return std::wstring(Translate::translateMessageText(text.c_str())); });
  }
  ~MessageTranslation() override { Dialog::setMessageTranslator(nullptr); }
};

void acquireTranslateService(HolderStack& holders) {
  holders.acquire<Translate::TranslateService>();
  holders.hold(std::make_unique<MessageTranslation>());
}

// The program's built-in pictures are the image service's resources while it exists.
struct ResourceTable final : HolderStack::Held {
  ResourceTable() { Media::ImageService::setResourceFinder(Media::ImageResource::finder()); }
  ~ResourceTable() override { Media::ImageService::setResourceFinder(nullptr); }
};

void acquireImageService(HolderStack& holders) {
  holders.acquire<Media::ImageService>();
  holders.hold(std::make_unique<ResourceTable>());
}

// The mouse service hands the keys no control took to the shortcut manager, and asks the edit
// settings whether Alt with the left button stands for the right button.
struct MouseServiceHooks final : HolderStack::Held {
  MouseServiceHooks() {
    Window::WindowMouseService::Hooks& hooks = Window::WindowMouseService::get().hooks;
    hooks.dispatchKey = [](uint32_t virtualKey) {
      Window::ShortcutManager* shortcuts = Window::ShortcutManager::instance();
      return shortcuts && shortcuts->dispatchKey(virtualKey);
    };
    hooks.altLeftClickToRightClick = [] {
      const Edit::EditService* edit = Edit::EditService::instance();
      return edit && edit->AltLeftClickToRightClick != 0;
    };
    Edit::EditHooks::instance().mouse = &keyState;
  }
  ~MouseServiceHooks() override {
    Edit::EditHooks::instance().mouse = nullptr;
    Window::WindowMouseService::Hooks& hooks = Window::WindowMouseService::get().hooks;
    hooks.dispatchKey = nullptr;
    hooks.altLeftClickToRightClick = nullptr;
  }
  Window::WindowMouseKeyState keyState{Window::WindowMouseService::get()};
};

// The player's view of the interface: the UI loop's wait handles, the pointer and the footer. The
// window and mouse services are built before the render service and go after it.
void acquireRenderService(HolderStack& holders) {
  Render::RenderService& render = holders.acquire<Render::RenderService>();
  // Before any frame is asked for: the render tasks read what the scene preview shows (nothing
  // until it exists and is visible).
  render.videoWorker.setScenePreviewQuery(&Component::ScenePreviewComponent::renderedScene);
  render.audioWorker.setScenePreviewQuery(&Component::ScenePreviewComponent::renderedScene);
  Render::MoviePlayer::Hooks& hooks = render.player.hooks;
  hooks.requestPreviewFrame = [](int32_t frame) {
    if (Component::ScenePreviewComponent* preview = Component::ScenePreviewComponent::instance()) {
      preview->requestPreviewFrame(frame);
    }
  };
  hooks.registerWaitHandle = [](Platform::WaitHandle handle, std::function<void()> callback) {
    if (Window::WindowService* windows = Window::WindowService::instance()) {
      windows->registerWaitHandle(handle, std::move(callback));
    }
  };
  hooks.unregisterWaitHandle = [](Platform::WaitHandle handle) {
    if (Window::WindowService* windows = Window::WindowService::instance()) windows->unregisterWaitHandle(handle);
  };
  hooks.setBusyCursor = [](bool busy) {
    Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
    if (!mouse) return;
    mouse->defaultCursor =
        busy ? &Window::WindowMouseService::CursorAppStarting : &Window::WindowMouseService::CursorArrow;
    mouse->requestedCursor = mouse->defaultCursor;
    mouse->updateWindowCursor();
  };
  hooks.setProgress = [](const std::wstring& label, const std::wstring* detail, float ratio) {
    if (Window::WindowService* windows = Window::WindowService::instance())
      windows->footer().setProgress(label, detail, ratio);
  };
}

void acquireMouseService(HolderStack& holders) {
  holders.acquire<Window::WindowMouseService>();
  holders.hold(std::make_unique<MouseServiceHooks>());
}

// While the timeline exists, the commands that clear the frame range repaint its ruler, and the
// general plug-ins' edit functions reach it.
struct TimelineHooks final : HolderStack::Held {
  TimelineHooks() {
    Edit::CommandHooks::instance().repaintTimeGauge = [] {
      if (Component::EditComponent* timeline = Component::EditComponent::instance()) timeline->timeGauge.paint();
    };
    Plugin::CommonPluginHooks::instance().timeline = &pluginAccess;
  }
  ~TimelineHooks() override {
    Plugin::CommonPluginHooks::instance().timeline = nullptr;
    Edit::CommandHooks::instance().repaintTimeGauge = nullptr;
  }
  Component::TimelinePluginAccess pluginAccess;
};

void acquireEditComponent(HolderStack& holders) {
  holders.hold(std::make_unique<TimelineHooks>());
  holders.acquire<Component::EditComponent>();
}

// While the main window exists, the module service asks its trust questions with the program's
// dialogs: from here on the plug-in scans may ask about the files they find.
struct TrustQuestionSlot final : HolderStack::Held {
  TrustQuestionSlot() {
    if (Plugin::ModuleService* modules = Plugin::ModuleService::instance()) {
      modules->setTrustQuestions(std::make_unique<Dialog::TrustQuestionDialogs>());
    }
  }
  ~TrustQuestionSlot() override {
    if (Plugin::ModuleService* modules = Plugin::ModuleService::instance()) modules->setTrustQuestions(nullptr);
  }
};

// The main window opens at once and shows that start-up goes on.
void acquireWindowService(HolderStack& holders) {
  holders.acquire<Window::WindowService>().footer().setProgress(L"Initializing...", nullptr, 0);
  holders.hold(std::make_unique<TrustQuestionSlot>());
}

// While the main menus exist: a language change rebuilds them, the editing commands ask with the
// program's dialogs and for file names with the save picker, and their status text is the
// footer's progress text.
struct MainMenuHooks final : HolderStack::Held {
  MainMenuHooks() {
    Translate::TranslateService::get().setRetranslateHandler(
        [] { System::Singleton<Menu::MainMenus>::get().rebuild(); });
    Dialog::installEditDialogs();
    Edit::EditHooks& hooks = Edit::EditHooks::instance();
    hooks.saveDialog = [](const wchar_t* filter, std::wstring& path) {
      return Dialog::selectSaveFile(path, filter, nullptr, nullptr, true);
    };
    hooks.setStatusText = [](const wchar_t* text) {
      Window::WindowService::get().footer().setProgress(text ? text : L"", nullptr, 0);
    };
    hooks.showRefusedCursor = [] {
      Window::WindowMouseService* mouse = Window::WindowMouseService::instance();
      if (!mouse) return;
      mouse->requestedCursor = &Window::WindowMouseService::CursorNo;
      mouse->updateWindowCursor();
    };
  }
  ~MainMenuHooks() override {
    if (Translate::TranslateService* translate = Translate::TranslateService::instance()) {
      translate->setRetranslateHandler(nullptr);
    }
    Edit::EditHooks& hooks = Edit::EditHooks::instance();
    hooks.saveDialog = nullptr;
    hooks.setStatusText = nullptr;
    hooks.showRefusedCursor = nullptr;
    Dialog::removeEditDialogs();
  }
};

void acquireMainMenus(HolderStack& holders) {
  holders.acquire<Menu::MainMenus>();
  holders.hold(std::make_unique<MainMenuHooks>());
}

// The media explorers, owned by the stack in number order (released in reverse).
struct ExplorerHeld final : HolderStack::Held {
  explicit ExplorerHeld(int32_t index) : explorer(index) {}
  Component::ExplorerComponent explorer;
};

void acquireExplorers(HolderStack& holders) {
  const int32_t n =
      Setting::SettingService::get().styleConf.getSection("Layout").findValue("ExplorerWindowNum").toInt(1);
  for (int32_t i = 0; i < n; ++i) holders.hold(std::make_unique<ExplorerHeld>(i));
}

// Dropped media files are opened by the input service while it exists.
struct MediaFileOpener final : HolderStack::Held {
  MediaFileOpener() {
    Edit::EditHooks::instance().openMediaFile = [](const std::wstring& path) -> std::optional<Edit::MediaFileInfo> {
      const auto file = Plugin::InputService::get().getAnyFileHandle(path);
      if (!file) return std::nullopt;
      Edit::MediaFileInfo info;
      if (file->flags & Plugin::InputFile::HasVideo) info.flags |= Edit::MediaFileInfo::HasVideo;
      if (file->flags & Plugin::InputFile::HasAudio) info.flags |= Edit::MediaFileInfo::HasAudio;
      info.width = file->width;
      info.height = file->height;
      info.rate = static_cast<int32_t>(file->rate);
      info.scale = static_cast<int32_t>(file->scale);
      info.audioRate = static_cast<int32_t>(file->sampleRate);
      return info;
    };
  }
  ~MediaFileOpener() override { Edit::EditHooks::instance().openMediaFile = nullptr; }
};

// The effect registry learns what files hold from the readers while the input service exists.
struct MediaProbeInstall final : HolderStack::Held {
  MediaProbeInstall() { Effect::MediaFileProbe::install(&probe); }
  ~MediaProbeInstall() override { Effect::MediaFileProbe::install(nullptr); }
  Plugin::InputMediaProbe probe;
};

// The caches read files through the input service and scenes from the edited project while the
// cache service exists.
struct CacheMediaSources final : HolderStack::Held {
  CacheMediaSources() { Plugin::fillMediaFileHooks(Cache::MediaFileHooks::instance()); }
  ~CacheMediaSources() override { Cache::MediaFileHooks::instance() = Cache::MediaFileHooks{}; }
};

// The slots go after the caches: their loader threads may be reading them until they stop.
void acquireCacheService(HolderStack& holders) {
  holders.hold(std::make_unique<CacheMediaSources>());
  holders.acquire<Cache::CacheService>();
}

// While the script host exists, the sliders evaluate typed arithmetic on its default engine.
struct ExpressionHooks final : HolderStack::Held {
  ExpressionHooks() {
    Control::ExpressionEvaluator::install(
        [](const std::string& chunk) { return Plugin::ScriptService::get().evaluateCalcChunk(chunk); });
  }
  ~ExpressionHooks() override { Control::ExpressionEvaluator::install(nullptr); }
};

// While the script host exists, the effect registry makes script effects through it and asks the
// module service's trust list which files of the Script folder it may read.
struct ScriptRegistryHooks final : HolderStack::Held, Effect::TrustChecker {
  ScriptRegistryHooks() { Effect::TrustChecker::install(this); }
  ~ScriptRegistryHooks() override { Effect::TrustChecker::install(nullptr); }
  bool checkScriptTrust(const std::wstring&, const std::wstring& subFolder, const std::wstring& path) override {
    Plugin::ModuleService* modules = Plugin::ModuleService::instance();
    return modules && modules->checkTrustScript(path, subFolder);
  }
  Plugin::ScriptRegistry registry{Plugin::ScriptService::get()};
};

void acquireScriptService(HolderStack& holders) {
  holders.acquire<Plugin::ScriptService>();
  holders.hold(std::make_unique<ExpressionHooks>());
  holders.hold(std::make_unique<ScriptRegistryHooks>());
}

void acquireInputService(HolderStack& holders) {
  holders.acquire<Plugin::InputService>();
  holders.hold(std::make_unique<MediaFileOpener>());
  holders.hold(std::make_unique<MediaProbeInstall>());
}

// While the filter plug-ins exist, the effect registry makes their effects, and the bytes a plug-in
// changes during a render reach the model on the UI thread.
struct FilterPluginHooks final : HolderStack::Held {
  FilterPluginHooks() {
    Effect::EffectService::setFilterPluginSource(
        [] { return Plugin::FilterPluginService::get().getRegistryEffects(); });
    Plugin::FilterPluginEffect::setUiPost(
        [](std::function<void()> task) { Event::EventService::runOnUiThread(std::move(task)); });
  }
  ~FilterPluginHooks() override {
    Plugin::FilterPluginEffect::setUiPost(nullptr);
    Effect::EffectService::setFilterPluginSource(nullptr);
  }
};

// What the general plug-ins reach above the plug-in host: the script modules, the main window and
// the filter plug-ins' buttons, which run as their edit callbacks do.
struct CommonPluginSlots final : HolderStack::Held {
  CommonPluginSlots() {
    Plugin::CommonPluginHooks& hooks = Plugin::CommonPluginHooks::instance();
    hooks.registerScriptModule = [](const SCRIPT_MODULE_TABLE* table, const std::wstring& path) {
      Plugin::ScriptModuleService::get().registerPlugin(table, path);
    };
    hooks.scriptModuleList = [] {
      const Plugin::ScriptModuleService* modules = Plugin::ScriptModuleService::instance();
      return modules ? modules->getScriptModuleList() : std::vector<Plugin::InputService::PluginInfo>{};
    };
    hooks.mainWindow = []() -> void* {
      const Window::WindowService* windows = Window::WindowService::instance();
      return windows ? windows->mainWindowHandle() : nullptr;
    };
    hooks.createWindowClient = [](Plugin::CommonPlugin* plugin, const std::wstring& name, const std::string& section,
                                  void* window) -> std::unique_ptr<Plugin::CommonWindowClientParams> {
      return std::make_unique<Plugin::CommonWindowClient>(plugin, name, section, window);
    };
    Plugin::FilterPluginEffect::setButtonCall([](Edit::UpdateSection& scope, void (*callback)(EDIT_SECTION*)) {
      Plugin::CommonPluginService::get().callEditSectionIn(scope, callback, "callback");
    });
  }
  ~CommonPluginSlots() override {
    Plugin::FilterPluginEffect::setButtonCall(nullptr);
    Plugin::CommonPluginHooks::instance() = Plugin::CommonPluginHooks{};
  }
};

void acquireCommonPluginService(HolderStack& holders) {
  holders.hold(std::make_unique<CommonPluginSlots>());
  holders.acquire<Plugin::CommonPluginService>();
}

void acquireFilterPluginService(HolderStack& holders) {
  holders.acquire<Plugin::FilterPluginService>();
  holders.hold(std::make_unique<FilterPluginHooks>());
}

// The output service reaches the pickers and settings pages, the main window's menu bar and the
// footer above it, and the automatic backup asks it whether an output runs.
struct OutputServiceHooks final : HolderStack::Held {
  OutputServiceHooks() {
    Plugin::OutputService::Hooks& hooks = Plugin::OutputService::get().hooks;
    Dialog::installOutputDialogs(hooks);
    hooks.mainWindow = []() -> Platform::WindowHandle {
      const Window::WindowService* windows = Window::WindowService::instance();
      return windows ? windows->mainWindow() : nullptr;
    };
    // The notice's text is the window layer's own.
    hooks.showTrayNotification = [](const std::wstring&) { Window::showTrayNotification(); };
    hooks.trackPopupMenu = [](Platform::MenuHandle menu, Platform::Point screen) {
      return Platform::trackPopupMenu(menu, screen, [] { Window::WindowService::get().processOneMessage(); });
    };
    hooks.setProgress = [](const std::wstring& label, const std::wstring* detail, float ratio) {
      if (Window::WindowService* windows = Window::WindowService::instance()) {
        windows->footer().setProgress(label, detail, ratio);
      }
    };
    Edit::EditHooks::instance().isOutputRunning = [] {
      const Plugin::OutputService* output = Plugin::OutputService::instance();
      return output && output->isOutputRunning();
    };
  }
  ~OutputServiceHooks() override {
    Edit::EditHooks::instance().isOutputRunning = nullptr;
    Plugin::OutputService::get().hooks = {};
  }
};

void acquireOutputService(HolderStack& holders) {
  holders.acquire<Plugin::OutputService>();
  holders.hold(std::make_unique<OutputServiceHooks>());
}

// The font menu's entries keep their label, order and hide flag in "Font.<family>" of the user
// settings, as the registry's own definitions do; written back before the font list goes.
struct FontMenuDefines final : HolderStack::Held {
  FontMenuDefines() {
    Media::Direct2DService::Get().fontManager.bindMenuDefines([this](Media::FontDefine& font) {
      settings.push_back(std::make_unique<Menu::MenuDefineSettings>(font.getSettingSection(), &font.label, &font.order,
                                                                    &font.hide, std::wstring(), font.defaultOrder,
                                                                    font.defaultHide));
    });
  }
  std::vector<std::unique_ptr<Menu::MenuDefineSettings>> settings;
};

void acquireEffectService(HolderStack& holders) {
  holders.hold(makeEffectHosts());
  holders.hold(makeReferenceHosts());
  holders.acquire<Effect::EffectService>();
  holders.hold(std::make_unique<FontMenuDefines>());
  holders.hold(makeModelEffectLookup());
}

void logStartLines(HolderStack&) {
  const Setting::SettingService& settings = Setting::SettingService::get();
  System::Log::info("wWinMain", "Application Start: Kinelo Cutlay2 %s (%d)", KINELO_VERSION_TEXT, KINELO_BUILD_NUMBER);
  System::Log::info("wWinMain", L"CPU: %ls", settings.cpuName.c_str());
  System::Log::info("wWinMain", "Memory: %dMB", settings.memoryMegabytes);
}

}  // namespace

// The GPU's start-up warning (a device that cannot order the fragments of a pixel) is a warning box.
struct GpuWarningBox final : HolderStack::Held {
  GpuWarningBox() {
    Media::Direct3DService::setWarningPresenter(
        [](const std::wstring& text, const std::wstring& caption) { Dialog::showWarning(text, caption); });
  }
  ~GpuWarningBox() override { Media::Direct3DService::setWarningPresenter(nullptr); }
};

void acquireDirect3DService(HolderStack& holders) {
  holders.hold(std::make_unique<GpuWarningBox>());
  holders.acquire<Media::Direct3DService>();
}

std::vector<StartupStep> makeStartupSteps() {
  return {
      {4, "Setting::SettingService", acquire<Setting::SettingService>()},
      {5, "MainThreadPriority", [](HolderStack&) { System::Process::SetThreadPriority("MainThreadPriority"); }},
      {6, "System::Log::Logger", acquireLogger},
      {7, "start-up lines", logStartLines},
      {8, "Translate::TranslateService", acquireTranslateService},
      // Loads the trust list; until the dialogs fill its question slot at step 18, nothing untrusted
      // is used.
      {9, "Plugin::ModuleService", acquire<Plugin::ModuleService>()},
      {10, "Media::ImageService", acquireImageService},
      {11, "Media::Direct2DService", acquire<Media::Direct2DService>()},
      {12, "Media::Direct3DService", acquireDirect3DService},
      {13, "Media::XAudio2Service", acquire<Media::XAudio2Service>()},
      {14, "Media::GraphicsResourceRegistry", acquire<Media::GraphicsResourceRegistry>()},
      {15, "Event::EventService", acquire<Event::EventService>()},
      {16, "Window::ShortcutManager", acquire<Window::ShortcutManager>()},
      {17, "Window::WindowMouseService", acquireMouseService},
      {18, "Window::WindowService", acquireWindowService},
      {19, "LOG_HANDLE registry", acquire<Plugin::LogHandleRegistry>()},
      {20, "CONFIG_HANDLE registry", acquire<Plugin::ConfigHandleRegistry>()},
      {21, "Plugin::InputService", acquireInputService},
      {22, "Plugin::OutputService", acquireOutputService},
      // The engines are registered only: a library is loaded by the first script that runs on it.
      {23, "Plugin::ScriptService", acquireScriptService},
      // Registers the trusted "*.knf2" files; the effect registry makes their effects at step 29.
      {24, "Plugin::FilterPluginService", acquireFilterPluginService},
      // Registers the trusted "*.mod2" files of the Script folder and its sub-folders.
      {25, "Plugin::ScriptModuleService", acquire<Plugin::ScriptModuleService>()},
      // Registers the trusted "*.knx2" files; what they hand over joins the services above.
      {26, "Plugin::CommonPluginService", acquireCommonPluginService},
      {27, "Plugin::InputService::updateExtTypeList",
       [](HolderStack&) { Plugin::InputService::get().updateExtTypeList(); }},
      {28, "Cache::CacheService", acquireCacheService},
      {29, "Effect::EffectService", acquireEffectService},
      {30, "Undo::UndoService", acquire<Undo::UndoService>()},
      {31, "Edit::EditService", acquire<Edit::EditService>()},
      {32, "Render::RenderService", acquireRenderService},
      {33, "Component::EditComponent", acquireEditComponent},
      {34, "Component::StatusComponent", acquire<Component::StatusComponent>()},
      {35, "Component::SettingComponent", acquire<Component::SettingComponent>()},
      {36, "Component::PreviewEditComponent", acquire<Component::PreviewEditComponent>()},
      {37, "Component::ScenePreviewComponent", acquire<Component::ScenePreviewComponent>()},
      {38, "Component::EffectColorSettingComponent", acquire<Component::EffectColorSettingComponent>()},
      {39, "Component::EffectTimeSettingComponent", acquire<Component::EffectTimeSettingComponent>()},
      {40, "Component::EffectTextSettingComponent", acquire<Component::EffectTextSettingComponent>()},
      {41, "Component::LayerSettingComponent", acquire<Component::LayerSettingComponent>()},
      {42, "Component::SceneListComponent", acquire<Component::SceneListComponent>()},
      {43, "Component::ObjectListComponent", acquire<Component::ObjectListComponent>()},
      {44, "Component::HistogramComponent", acquire<Component::HistogramComponent>()},
      // "ExplorerWindowNum" of section "Layout" of "style.conf" explorers, owned by the stack.
      {45, "Component::ExplorerComponent", acquireExplorers},
      {46, "Component::LogComponent", acquire<Component::LogComponent>()},
      {47, "Component::SystemInfoComponent", acquire<Component::SystemInfoComponent>()},
      {48, "main menus", acquireMainMenus},
      {49, "Plugin::ModuleService::saveTrustList", [](HolderStack&) { Plugin::ModuleService::get().saveTrustList(); }},
      {50, "Window::WindowService::updateLayout", [](HolderStack&) { Window::WindowService::get().updateLayout(); }},
      {51, "Window::WindowFooter::setProgress",
       [](HolderStack&) { Window::WindowService::get().footer().setProgress(L"", nullptr, 0); }},
      {52, "application begin",
       [](HolderStack&) { Event::EventService::get().applicationBeginListeners.fireOrThrow(); }},
  };
}

std::vector<ShutdownStep> makeShutdownSteps() {
  return {
      {1, "System::PreLoadCache::stop (waveform)",
       [] {
         if (Cache::CacheService* cache = Cache::CacheService::instance()) cache->waveform.stop();
       }},
      {2, "application end", [] { Event::EventService::get().applicationEndListeners.fireOrThrow(); }},
      {3, "Render::MoviePlayer::stop",
       [] {
         if (Render::RenderService* render = Render::RenderService::instance()) render->player.stop(false);
       }},
      // "RenderVideoWorker", "RenderObjectWorkerVideo", "RenderAudioWorker", "RenderObjectWorkerAudio".
      // A running output is aborted first, and its worker and read-ahead loaders end.
      {4, "render workers stop",
       [] {
         if (Plugin::OutputService* output = Plugin::OutputService::instance()) output->stopThreads();
         if (Render::RenderService* render = Render::RenderService::instance()) render->stopThreads();
       }},
  };
}

}  // namespace App
