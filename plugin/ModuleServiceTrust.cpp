// ModuleService: the trust list "%AppData%/module.ini" and the trust questions.
#include <algorithm>
#include <exception>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniText.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "platform/system/Checksum.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandles.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kTrustListPath = L"%AppData%/module.ini";
constexpr const wchar_t* kInstallTitle = L"プラグイン・スクリプトのインストール";

std::wstring trustListPath() {
  std::wstring path = kTrustListPath;
  System::FileName::expandVariable(path);
  return path;
}

// The digest of the file's bytes; empty when it cannot be read (such a file is never trusted).
std::string fileHash(const std::wstring& path) {
  std::string digest;
  if (Platform::Checksum::sha256File(System::toNarrow(path), digest) != 0) digest.clear();
  return digest;
}

// The folder of a file below a scanned root: the last folder name of its path.
std::wstring lastFolderName(const std::wstring& path) {
  const std::wstring folder = System::FileName::getDirectoryName(path);
  return pluginFileName(folder);
}

}  // namespace

void ModuleService::loadTrustList() {
  System::IniFile file;
  try {
    file.loadFile(trustListPath());
    for (const auto* section : file.sections().entries()) {
      const System::IniFile::SectionRef ref(section->first, section->second);
      TrustEntry entry;
      entry.trust = ref.getValue("trust").toInt(0);
      entry.hash = ref.findValue("hash").text;
      auto [slot, inserted] = trustTable_.insert(section->first);
      if (inserted) slot->second = std::move(entry);
    }
  } catch (const std::exception&) {
    // A missing or broken list keeps what was read; everything else is asked about again.
  }
}

ModuleService::TrustEntry& ModuleService::acceptTrust(const std::wstring& key, const std::string& hash) {
  TrustEntry& entry = trustTable_.insert(System::toNarrow(key)).first->second;
  entry.trust = 1;
  entry.hash = hash;
  entry.used = true;
  entry.changed = true;
  return entry;
}

bool ModuleService::checkTrust(const std::wstring& fileName, const std::wstring& folder, InstallFileType kind,
                               bool install, const std::wstring& path) {
  return checkTrustOfBytes(fileName, folder, kind, install, fileHash(path));
}

bool ModuleService::checkTrustOfBytes(const std::wstring& fileName, const std::wstring& folder, InstallFileType kind,
                                      bool install, const std::string& hash) {
  if (kind != InstallFileType::Plugin && kind != InstallFileType::Script) {
    throw System::makeException("Plugin::ModuleService::checkTrust", "invalid trust file type");
  }
  const std::wstring key = folder.empty() ? fileName : folder + L"\\" + fileName;
  // The list could not hold the name on one line of its own: such a file is neither asked about nor trusted.
  if (!System::IniText::isSectionName(System::toNarrow(key))) {
    System::Log::warn("Plugin::ModuleService::checkTrust", L"file name holds a line break: %ls", key.c_str());
    return false;
  }
  if (install) {
    std::wstring destination = getInstallPluginScriptPath(kind, folder) + fileName;
    System::FileName::expandVariable(destination);
    if (!questions_->confirmInstallFile(kInstallTitle, key, System::File::exists(destination))) return false;
    acceptTrust(key, hash);
    return true;
  }
  if (TrustEntry* entry = trustTable_.find(System::toNarrow(key))) {
    entry->used = true;
    // Trusted only as the bytes that were accepted: a replaced file, an old entry without a hash or
    // any trust value other than 1 is asked about again.
    if (entry->trust == 1 && !hash.empty() && entry->hash == hash) return true;
  }
  if (!questions_->confirmTrustModule(key)) return false;
  acceptTrust(key, hash);
  return true;
}

bool ModuleService::checkTrustPlugin(const std::wstring& path, const std::string& hash) {
  return checkTrustOfBytes(pluginFileName(path), L"", InstallFileType::Plugin, false, hash);
}

bool ModuleService::checkTrustPluginInFolder(const std::wstring& path, const std::wstring& folder,
                                             const std::string& hash) {
  return checkTrustOfBytes(pluginFileName(path), folder.empty() ? lastFolderName(path) : folder,
                           InstallFileType::Plugin, false, hash);
}

bool ModuleService::checkTrustScript(const std::wstring& path, const std::wstring& folder) {
  return checkTrust(pluginFileName(path), folder, InstallFileType::Script, false, path);
}

void ModuleService::saveTrustList() {
  const auto& entries = trustTable_.entries();
  const bool needed =
      std::any_of(entries.begin(), entries.end(), [](const auto* e) { return !e->second.used || e->second.changed; });
  if (!needed) return;
  const std::wstring path = trustListPath();
  System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
  try {
    std::string text;
    // Only the files present (or installed) in this run stay on the list.
    for (const auto* e : entries) {
      if (!e->second.used) continue;
      System::IniText::appendSection(text, e->first);
      System::IniText::appendLine(text, "trust", std::to_string(e->second.trust));
      if (!e->second.hash.empty()) System::IniText::appendLine(text, "hash", e->second.hash);
    }
    System::File::writeAtomically(path, text);
  } catch (const std::exception& e) {
    System::Log::warn("Plugin::ModuleService::saveTrustList", "module.ini kept as it was: %s", e.what());
  }
}

}  // namespace Plugin
