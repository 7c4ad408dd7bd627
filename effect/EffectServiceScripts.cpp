/*
 * Turns script files into registered effects and movements, and lists the ones that came from the
 * script folder. registerScripts takes the five install files first, then passes the script folder
 * and its sub-folders to scanScriptFolder, which sends each file accepted by the TrustChecker to
 * registerScriptEffect or registerScriptMovement. The flag initialised_ decides what these two do:
 * while it is false they create registry entries, afterwards they only hand new script text to
 * entries that already exist. getScriptFileList later reads effects_ and movements_ back.
 */
#include <array>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/ScriptMovement.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"

namespace Effect {

// The position in the array is the category code, and getScriptFileList relies on 1 to 4, so
// entries must not be reordered. Entry 0 doubles as the answer for unknown codes.
const std::array<const wchar_t*, 10> CategoryNames = {
    L"",
    L"フィルタ効果",
    L"オブジェクト",
    L"カメラ効果",
    L"トラックバー",
    L"スクリプトモジュール",
    L"入力プラグイン",
    L"出力プラグイン",
    L"フィルタプラグイン",
    L"汎用プラグイン",
};

// Codes outside the table, such as -1 or 10, give entry 0. The sign is tested before the cast
// because -1 as size_t would be a huge index.
const wchar_t* categoryNameOf(int32_t code) {
  return code >= 0 && code < static_cast<int32_t>(CategoryNames.size()) ? CategoryNames[static_cast<size_t>(code)]
                                                                        : CategoryNames[0];
}

namespace {

constexpr const char* kLoadPlace = "Effect::EffectService::registerScripts";

// Returns a copy, so the caller does not depend on where the translated text is kept.
std::wstring categoryName(int32_t index) {
  const wchar_t* name = categoryNameOf(index);
  if (Translate::TranslateService::isActive()) {
    if (const Translate::TranslateService* translate = Translate::TranslateService::instance()) {
      name = translate->translateText(Translate::TranslateService::Table::Name, name);
    }
  }
  return name;
}

// Where a new script's "--label" goes: nowhere once the user settings hold the definition's menu
// section; otherwise the label, which starts as the sub-folder's name.
std::wstring* labelTarget(Menu::MenuDefineBase& define, const std::wstring& subFolder) {
  Setting::SettingService* settings = Setting::SettingService::instance();
  // Any key in the section counts, not only a label: once the user has settings for this entry,
  // neither the folder name nor the script may change its label.
  if (settings && !settings->userSettings().getSection(define.section()).keys().empty()) return nullptr;
  if (!subFolder.empty()) define.label = subFolder;
  // Points into the definition itself, so it may be used only while that definition exists.
  return &define.label;
}

// Only '/' separates folders, and the result has no trailing slash: "a/b.obj2" gives "a", a bare
// file name gives an empty string.
std::wstring folderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// kind is read only when movement is false; the movement rows hold Input just to fill the field.
struct ScriptPattern {
  const wchar_t* pattern;
  bool movement;
  ScriptEffectKind kind;
  bool previousGeneration;
};

// Rows are scanned in this order within a folder, so a name present in both an obj2 and an obj
// file is offered to the registry from the obj2 file first.
constexpr ScriptPattern kScriptPatterns[] = {
    {L"*.obj2", false, ScriptEffectKind::Input, false},     {L"*.anm2", false, ScriptEffectKind::Filter, false},
    {L"*.cam2", false, ScriptEffectKind::Camera, false},    {L"*.scn2", false, ScriptEffectKind::SceneChange, false},
    {L"*.tra2", true, ScriptEffectKind::Input, false},      {L"*.obj", false, ScriptEffectKind::Input, true},
    {L"*.anm", false, ScriptEffectKind::Filter, true},      {L"*.cam", false, ScriptEffectKind::Camera, true},
    {L"*.scn", false, ScriptEffectKind::SceneChange, true}, {L"*.tra", true, ScriptEffectKind::Input, true},
};

}  // namespace

void EffectService::registerScripts() {
  if (!ScriptRegistryHost::current()) return;
  const std::wstring install = L"%AppInstall%/script.";
  // The install files are passed with defaultFile set and an empty sub-folder, so labelTarget
  // leaves their default label as it is.
  registerScriptEffect(ScriptEffectKind::Input, install + L"obj2", L"", true, false, nullptr);
  registerScriptEffect(ScriptEffectKind::Filter, install + L"anm2", L"", true, false, nullptr);
  registerScriptEffect(ScriptEffectKind::Camera, install + L"cam2", L"", true, false, nullptr);
  registerScriptEffect(ScriptEffectKind::SceneChange, install + L"scn2", L"", true, false, nullptr);
  registerScriptMovement(install + L"tra2", L"", true, false, nullptr);
  // The empty sub-folder stands for the script folder's own files. scanScriptFolder does not
  // descend by itself, which is why the loop below hands it the folders.
  scanScriptFolder(L"");
  std::wstring folders = L"%Script%/*";
  System::FileName::expandVariable(folders);
  for (const System::File::FileInfo& folder : System::File::findFolders(folders)) scanScriptFolder(folder.path);
}

void EffectService::scanScriptFolder(const std::wstring& subFolder) {
  std::wstring folder = L"%Script%/";
  if (!subFolder.empty()) folder += subFolder + L"/";
  System::FileName::expandVariable(folder);
  // Static because its address is passed on as the engine name and so stays valid after this call
  // returns.
  static const std::string kLua = "lua";
  for (const ScriptPattern& pattern : kScriptPatterns) {
    for (const System::File::FileInfo& file : System::File::enumFiles(folder + pattern.pattern)) {
      TrustChecker* checker = TrustChecker::current();
      // Without a slash, npos + 1 wraps to 0 and the whole path is taken as the file name.
      const std::wstring fileName = file.path.substr(file.path.find_last_of(L'/') + 1);
      // With no checker installed every file is skipped, so nothing from the script folder gets
      // registered.
      if (!checker || !checker->checkScriptTrust(fileName, subFolder, file.path)) {
        System::Log::warn("Effect::EffectService::scanScriptFolder", L"script file not trusted [%ls]",
                          file.path.c_str());
        continue;
      }
      const std::string* engine = pattern.previousGeneration ? &kLua : nullptr;
      if (pattern.movement) {
        registerScriptMovement(file.path, subFolder, false, pattern.previousGeneration, engine);
      } else {
        registerScriptEffect(pattern.kind, file.path, subFolder, false, pattern.previousGeneration, engine);
      }
    }
  }
}

void EffectService::registerScriptEffect(ScriptEffectKind kind, const std::wstring& path, const std::wstring& subFolder,
                                         bool defaultFile, bool previousGeneration, const std::string* engineName) {
  ScriptRegistryHost* host = ScriptRegistryHost::current();
  if (!host) return;
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  // One file that cannot be set up costs only its own scripts.
  try {
    std::vector<ScriptEntry> entries = host->loadScriptFile(expanded, previousGeneration, defaultFile);
    const std::wstring folder = folderOf(expanded);
    for (ScriptEntry& entry : entries) {
      // After initialisation the set of effects is fixed: a known name gets the new script through
      // its prototype, an unknown one is dropped.
      if (initialised_) {
        const auto found = effects_.find(entry.name);
        if (found != effects_.end()) host->releaseScriptText(*found->second.prototype(), std::move(entry));
        continue;
      }
      // Copied because entry is moved into setScript below, while the name is still needed there
      // for findEffect.
      const std::wstring name = entry.name;
      const std::shared_ptr<EffectBase> prototype =
          registerEffect([&] { return host->makeScriptEffect(kind, name); }, host->scriptEffectType(kind));
      // A null prototype means that nothing was registered under this name, so there is no
      // definition to label and the entry is passed over.
      if (!prototype) continue;
      host->setScript(*prototype, std::move(entry), folder, labelTarget(findEffect(name), subFolder), engineName);
    }
  } catch (const std::exception& e) {
    // Entries handled before the exception stay registered; only the rest of this file is lost.
    System::Log::warn(kLoadPlace, "script file load faild.\n%s", e.what());
  }
}

void EffectService::registerScriptMovement(const std::wstring& path, const std::wstring& subFolder, bool defaultFile,
                                           bool previousGeneration, const std::string* engineName) {
  ScriptRegistryHost* host = ScriptRegistryHost::current();
  if (!host) return;
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  try {
    std::vector<ScriptEntry> entries = host->loadScriptFile(expanded, previousGeneration, defaultFile);
    for (ScriptEntry& entry : entries) {
      if (initialised_) {
        const auto found = movements_.find(entry.name);
        if (found == movements_.end()) continue;
        // The name may belong to a movement that is not a script; the cast then gives null and
        // that movement stays untouched.
        if (auto* movement = dynamic_cast<ScriptMovement*>(found->second.movement().get())) {
          movement->setScriptText(std::move(entry.text));
        }
        continue;
      }
      // Filled by the factory below, it keeps the derived type that registerMovement's result no
      // longer shows. It may be used only once that result is known to be non-null.
      std::shared_ptr<ScriptMovement> made;
      const std::shared_ptr<MovementBase> movement = registerMovement(
          [&] {
            made = std::make_shared<ScriptMovement>(host->movementHost(), entry.name, expanded, std::move(entry.text));
            return made;
          },
          typeid(ScriptMovement));
      if (!movement) continue;
      // Has to follow the registration, because the label it may write lives in the definition
      // that findMovement returns.
      made->makeScriptParams(labelTarget(findMovement(movement->name), subFolder), engineName);
    }
  } catch (const std::exception& e) {
    System::Log::warn(kLoadPlace, "script file load faild.\n%s", e.what());
  }
}

std::vector<EffectService::ScriptFileInfo> EffectService::getScriptFileList() {
  std::vector<ScriptFileInfo> list;
  std::wstring root = L"%Script%/";
  System::FileName::expandVariable(root);
  while (!root.empty() && root.back() == L'/') root.pop_back();
  // The script folder itself or a folder below it; a sibling that only begins like it is not.
  auto inScriptFolder = [&](const std::wstring& folder) {
    // With root "a/Script", the folder "a/Script/x" passes and "a/Script2" fails, since its next
    // character is '2' and not '/'.
    return folder == root || (folder.size() > root.size() && folder.starts_with(root) && folder[root.size()] == L'/');
  };
  ScriptRegistryHost* host = ScriptRegistryHost::current();
  if (host) {
    // One pass over the effects per category keeps the list grouped: all of 1, then 2, then 3,
    // with the movements as 4 at the end.
    for (const int32_t category : {1, 2, 3}) {
      for (const auto& [name, define] : effects_) {
        const ScriptEffectInfo info = host->scriptInfo(*define.prototype());
        if (info.category != category || !info.folder || !inScriptFolder(*info.folder)) continue;
        list.push_back(
            {name, info.information ? *info.information : std::wstring(), categoryName(category), L"", category});
      }
    }
  }
  // Needs no host, so script movements are listed even when the effects above were left out.
  for (const auto& [name, define] : movements_) {
    const auto* movement = dynamic_cast<const ScriptMovement*>(define.movement().get());
    if (!movement || !inScriptFolder(folderOf(movement->path()))) continue;
    list.push_back({name, movement->information(), categoryName(4), L"", 4});
  }
  return list;
}

}  // namespace Effect
