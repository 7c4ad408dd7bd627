/*
 * Runs the plug-in protocol on a loaded module and finds the plug-in files on disk that may be
 * loaded. A scan opens each matching file, hashes it through the open descriptor, passes that hash
 * to the trust check and, when the file is admitted, publishes it in checked_ while the register
 * callback runs. A loader has to fetch it with takeCheckedFile during that callback, because the
 * slot is reset when the callback ends. InitializePlugin drives the module's exports in a fixed
 * order, and UninitializePlugin is its counterpart. Destruction carries out the queued uninstalls
 * and installs.
 */
#include "plugin/ModuleService.h"

#include <utility>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "foundation/Version.h"
#include "platform/system/Checksum.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/ModuleServicePackage.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginHandles.h"
#include "plugin/sdk/kinelo2_plugin.h"
#include "project/EditService.h"

static_assert(KINELO2_BUILD_NUMBER == KINELO_BUILD_NUMBER, "the plug-in header announces the program's build");

namespace Plugin {

namespace {

template <typename Function>
Function findExport(void* module, const char* name) {
  // The lookup's error text is dropped: the exports are optional, so callers only test the result
  // for null. The caller must name the right signature, as the cast cannot check it.
  std::string reason;
  return reinterpret_cast<Function>(Platform::DynamicLibrary::symbol(module, name, reason));
}

template <typename T>
T& registryOrThrow(T* registry, const char* place) {
  if (!registry) throw System::makeException(place, "singleton instance not created.");
  return *registry;
}

}  // namespace

ModuleService::ModuleService() : questions_(std::make_unique<RefusingTrustQuestions>()) {
  // Default restart, replaceable through the public member. It reports false when there is no edit
  // service.
  restartApplication = [] {
    Edit::EditService* edit = Edit::EditService::instance();
    return edit && edit->restartApplication();
  };
  loadTrustList();
}

ModuleService::~ModuleService() { runPendingWork(); }

void ModuleService::setTrustQuestions(std::unique_ptr<TrustQuestions> questions) {
  questions_ = questions ? std::move(questions) : std::make_unique<RefusingTrustQuestions>();
}

void ModuleService::InitializePlugin(void* module, const std::wstring& path) {
  constexpr const char* place = "Plugin::ModuleService::InitializePlugin";

  if (const auto requireVersionProc = findExport<uint32_t (*)()>(module, "RequiredVersion")) {
    const uint32_t required = callPluginGuarded([requireVersionProc] { return requireVersionProc(); },
                                                "(DWORD (*)())requireVersionProc", place, path);
    // A module that needs exactly this build passes; one that needs the build number plus one is
    // refused before it receives any handle.
    if (required > KINELO2_BUILD_NUMBER) {
      const wchar_t* note = L"プラグインはこの本体バージョンをサポートしていません";
      if (Translate::TranslateService::isActive()) {
        note = Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Message, note);
      }
      throw System::makeFormatException(place, "version not supported", L"%ls\n\n[Plugin]\n%ls", note, path.c_str());
    }
  }
  // The logger and config handles are handed over before the module's own initialisation, so that
  // it can already use both there.
  if (const auto initializeLoggerProc = findExport<void (*)(LOG_HANDLE*)>(module, "InitializeLogger")) {
    LOG_HANDLE* handle = registryOrThrow(LogHandleRegistry::instance(), place).create(path);
    callPluginGuarded([initializeLoggerProc, handle] { initializeLoggerProc(handle); },
                      "(void (*)(LOG_HANDLE*))initializeLoggerProc", place, path);
  }
  if (const auto initializeConfigProc = findExport<void (*)(CONFIG_HANDLE*)>(module, "InitializeConfig")) {
    CONFIG_HANDLE* handle = registryOrThrow(ConfigHandleRegistry::instance(), place).create(path);
    callPluginGuarded([initializeConfigProc, handle] { initializeConfigProc(handle); },
                      "(void (*)(CONFIG_HANDLE*))initializeConfigProc", place, path);
  }
  if (const auto initializeProc = findExport<bool (*)(DWORD)>(module, "InitializePlugin")) {
    const bool accepted = callPluginGuarded([initializeProc] { return initializeProc(KINELO2_BUILD_NUMBER); },
                                            "(bool (*)(DWORD))initializeProc", place, path);
    if (!accepted) throw System::makeFormatException(place, "initialize plugin failed", L"Plugin: %ls", path.c_str());
  }
}

void ModuleService::UninitializePlugin(void* module) {
  if (const auto uninitializeProc = findExport<void (*)()>(module, "UninitializePlugin")) {
    callPluginGuarded([uninitializeProc] { uninitializeProc(); }, "(void (*)())uninitializeProc",
                      "Plugin::ModuleService::UninitializePlugin");
  }
}

void ModuleService::scanPluginFolder(const wchar_t* root, const wchar_t* extension,
                                     const std::function<void(const std::wstring& path)>& registerFile) {
  std::wstring folder = root;
  System::FileName::expandVariable(folder);
  const std::wstring pattern = std::wstring(L"/*.") + extension;
  // A file replaced after its check (while its question is open, say) is not what gets loaded: the
  // loader takes the descriptor that was hashed.
  const auto admit = [&](const std::wstring& path, const std::wstring* subFolder) {
    CheckedFile checked{path, {}};
    std::string hash;
    // A failed open or read does not end the check: the trust check still runs, with an empty hash
    // that stands for unreadable bytes.
    if (checked.file.open(System::toNarrow(path)) != 0 ||
        Platform::Checksum::sha256OpenFile(checked.file.fd(), hash) != 0) {
      hash.clear();
    }
    const bool trusted = subFolder ? checkTrustPluginInFolder(path, *subFolder, hash) : checkTrustPlugin(path, hash);
    if (!trusted) return;
    // The checked file lives on this stack frame, so checked_ must not outlive it. The destructor
    // puts the former value back even when registerFile throws, and a nested scan gives the outer
    // scan its file back.
    struct Handed {
      CheckedFile*& slot;
      CheckedFile* outer;
      ~Handed() { slot = outer; }
    } handed{checked_, std::exchange(checked_, &checked)};
    registerFile(path);
  };
  for (const auto& file : System::File::findFiles(folder + pattern, folder.c_str())) admit(file.path, nullptr);
  // One level of sub-folders only.
  for (const auto& sub : System::File::findFolders(folder + L"/*")) {
    const std::wstring subFolder = folder + L"/" + sub.path;
    for (const auto& file : System::File::findFiles(subFolder + pattern, subFolder.c_str())) {
      admit(file.path, &sub.path);
    }
  }
}

Platform::DynamicLibrary::LibraryFile ModuleService::takeCheckedFile(const std::wstring& path) {
  // The path must match character for character. The file is moved out, so one loader becomes its
  // owner.
  if (!checked_ || checked_->path != path) return {};
  return std::move(checked_->file);
}

}  // namespace Plugin
