// ModuleService: installing dropped plug-ins, scripts and packages, and uninstalling packages.
// Requests are confirmed and staged while the program runs; the files are copied and deleted at
// shutdown, once no plug-in is loaded.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "platform/system/Process.h"
#include "plugin/ModuleService.h"
#include "plugin/ModuleServicePackage.h"
#include "plugin/PluginHandles.h"

namespace Plugin {

namespace {

constexpr const wchar_t* kInstallTitle = L"プラグイン・スクリプトのインストール";
constexpr const wchar_t* kUninstallTitle = L"プラグイン・スクリプトのアンインストール";

using System::FileName::expandedPath;

void showError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Dialog::showException(e);
  }
}

// The trust key of a package file: its path with '\' between folders, without a leading "Plugin/" or
// "Script/" (the roots the scans take their keys below).
std::wstring packageTrustKey(const std::wstring& file) {
  std::wstring key = file;
  // At most one root is removed, and before the slashes are turned, since the roots are spelled
  // with '/'. "Plugin/Sub/a.kni2" becomes "Sub\a.kni2", the same key a scan uses for a file in the
  // folder Sub.
  for (const wchar_t* root : {L"Plugin/", L"Script/"}) {
    if (key.starts_with(root)) {
      key.erase(0, std::wcslen(root));
      break;
    }
  }
  std::replace(key.begin(), key.end(), L'/', L'\\');
  return key;
}

// "%04d/%02d/%02d %02d:%02d:%02d" in local time of a file time (100 ns since 1601).
std::wstring formatRecordTime(uint64_t fileTime) {
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;
  // A file time of 116444736010000000 is 10000000 units past the Unix epoch and gives 1 second.
  const std::time_t seconds = static_cast<std::time_t>((fileTime - kUnixEpoch) / 10000000ull);
  std::tm local{};
  localtime_r(&seconds, &local);
  return System::formatString(L"%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

// Classifies by name alone; the content is not looked at. The package test comes first and is
// case-sensitive, because by its last extension such a file is just "zip" and would end as
// Invalid. The other extensions are lowered for A to Z, so "Blur.KNI2" is a Plugin, while a name
// without a dot is Invalid.
InstallFileType ModuleService::getInstallFileType(const std::wstring& path) {
  if (path.size() >= 10 && path.ends_with(L"kn2pkg.zip")) return InstallFileType::Package;
  const std::wstring name = pluginFileName(path);
  const size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos) return InstallFileType::Invalid;
  std::wstring extension = name.substr(dot + 1);
  for (wchar_t& c : extension) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  static const wchar_t* const kPlugins[] = {L"kni2", L"kno2", L"knf2", L"knx2"};
  static const wchar_t* const kScripts[] = {L"mod2", L"anm2", L"obj2", L"cam2", L"scn2", L"tra2",
                                            L"anm",  L"obj",  L"cam",  L"scn",  L"tra"};
  const auto is = [&](const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const wchar_t* e) { return extension == e; });
  };
  if (is(kPlugins)) return InstallFileType::Plugin;
  if (is(kScripts)) return InstallFileType::Script;
  return InstallFileType::Invalid;
}

// Package and Invalid have no folder here and throw, so callers must sort out packages first. The
// folder argument matters for scripts only.
std::wstring ModuleService::getInstallPluginScriptPath(InstallFileType type, const std::wstring& folder) {
  switch (type) {
    case InstallFileType::Plugin: return L"%Plugin%/";
    case InstallFileType::Script: return folder.empty() ? L"%Script%/" : L"%Script%/" + folder + L"/";
    default:
      throw System::makeException("Plugin::ModuleService::getInstallPluginScriptPath", "invalid install file type");
  }
}

// Lets an update of a script land on the copy already installed. Files directly in "%Script%" are
// not looked for, as the empty result leads getInstallPluginScriptPath to that root anyway.
std::wstring ModuleService::findInstalledScriptFolder(const std::wstring& fileName) {
  const std::wstring root = expandedPath(L"%Script%");
  for (const auto& folder : System::File::findFolders(root + L"/*")) {
    if (System::File::exists(root + L"/" + folder.path + L"/" + fileName)) return folder.path;
  }
  return {};
}

std::wstring ModuleService::stagingFolder() {
  // One folder per process, so that two running programs never take each other's files.
  static const uint64_t process = Platform::Process::currentProcessId();
  return expandedPath(L"%AppData%/Staging/" + std::to_wstring(process));
}

std::wstring ModuleService::stageFile(const std::wstring& path) {
  // The numbered folder keeps files of equal name apart: "a/x.kni2" and "b/x.kni2" dropped
  // together become "1/x.kni2" and "2/x.kni2". The file name itself must survive, because a
  // package derives its default name and id from it.
  const std::wstring folder = stagingFolder() + L"/" + std::to_wstring(++stagedCount_);
  System::File::createDirectory(folder + L"/");
  const std::wstring staged = folder + L"/" + pluginFileName(path);
  if (const int error = System::File::copy(path, staged); error != 0) {
    errno = error;
    throw System::makeLastErrorException("CopyFile", "Plugin::ModuleService::requestInstallPluginScriptFile");
  }
  return staged;
}

// Removes a staged copy that was refused, with the folders that only it needed.
void ModuleService::discardStaged(const std::wstring& staged) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Removes the whole numbered folder, so the argument must be a path that stageFile returned.
  // Errors are ignored; runPendingWork clears the staging folder again at shutdown.
  const fs::path folder = fs::path(staged).parent_path();
  fs::remove_all(folder, ec);
  // Each goes only when empty.
  fs::remove(folder.parent_path(), ec);
  fs::remove(folder.parent_path().parent_path(), ec);
}

// Works through the dropped files one by one: stage, ask, then queue or discard. A failed copy or
// a refusal skips that file and goes on with the next. Nothing reaches its install folder here;
// runPendingWork works off the queue when the service is destroyed.
void ModuleService::requestInstallPluginScriptFile(const std::vector<std::wstring>& paths) {
  constexpr const char* place = "Plugin::ModuleService::requestInstallPluginScriptFile";
  // Nothing is asked or staged when one of the files cannot be installed at all.
  for (const std::wstring& path : paths) {
    if (getInstallFileType(pluginFileName(path)) == InstallFileType::Invalid) {
      throw System::makeException(place, "invalid install file type");
    }
  }
  for (const std::wstring& path : paths) {
    const std::wstring name = pluginFileName(path);
    const InstallFileType type = getInstallFileType(name);
    const std::wstring folder = type == InstallFileType::Script ? findInstalledScriptFolder(name) : L"";
    std::wstring staged;
    try {
      staged = stageFile(path);
    } catch (const std::exception& e) {
      Dialog::showException(e);
      continue;
    }
    // What the user confirms is the staged copy, and that copy is what shutdown installs.
    bool accepted = false;
    std::wstring destination;
    if (type == InstallFileType::Package) {
      // A package takes its trust from its own confirmation, which covers its files together, and
      // is unpacked below the data folder. A single file goes through the trust list and gets a
      // full destination path including its name.
      accepted = requestInstallPackage(staged);
      destination = expandedPath(L"%AppData%/");
    } else {
      accepted = checkTrust(name, folder, type, true, staged);
      destination = expandedPath(getInstallPluginScriptPath(type, folder) + name);
    }
    if (!accepted) {
      discardStaged(staged);
      continue;
    }
    installRequests_.push_back({staged, destination, type});
    installPending_ = true;
  }
  if (installPending_) {
    // The list must be on disk before the restart, so that the next run's scans find the entries
    // accepted now.
    saveTrustList();
    if (restartApplication) restartApplication();
  }
}

// Asks one question for the whole archive and records trust for its plug-ins and scripts when the
// answer is yes. An archive that cannot be opened shows its error; one with no file under a known
// package folder is refused without a message.
bool ModuleService::requestInstallPackage(const std::wstring& path) {
  const Package package(path);
  if (package.openError()) {
    showError(package.openError());
    return false;
  }
  if (package.files().empty()) return false;
  const InstalledPackage previous(package.getRecordPath(), L"");

  const std::wstring data = expandedPath(L"%AppData%");
  std::vector<PackageFileEntry> entries;
  for (const std::wstring& file : package.files()) {
    const bool exists = System::File::exists(data + L"/" + file);
    entries.push_back({file, exists ? PackageFileEntry::State::Replaces : PackageFileEntry::State::New, false});
  }
  // Installing first uninstalls the earlier record, so files that the new archive lacks will
  // vanish and are listed as such. With a and b installed and a and c in the archive, a shows as
  // Replaces, c (not on disk) as New and b as Deleted.
  for (const std::wstring& file : previous.files()) {
    if (std::find(package.files().begin(), package.files().end(), file) != package.files().end()) continue;
    if (System::File::exists(data + L"/" + file)) entries.push_back({file, PackageFileEntry::State::Deleted, false});
  }
  markSharedPackageFiles(entries, previous.recordPath());
  if (!questions_->confirmInstallPackage(kInstallTitle, entries, package.getName(), package.getInformation(),
                                         package.getText())) {
    return false;
  }
  for (const std::wstring& file : package.files()) {
    // The hash is taken from the archive's own bytes, so the unpacked file matches its entry at
    // the next scan. Files of other types get no entry.
    const InstallFileType type = getInstallFileType(file);
    if (type == InstallFileType::Plugin || type == InstallFileType::Script) {
      acceptTrust(packageTrustKey(file), package.getFileHash(file));
    }
  }
  return true;
}

void ModuleService::markSharedPackageFiles(std::vector<PackageFileEntry>& entries, const std::wstring& ownRecordPath) {
  const std::wstring own = expandedPath(ownRecordPath);
  for (const auto& record : System::File::enumFiles(L"%Package%/*.ini")) {
    // Without this skip each file of the package would count as shared with itself.
    if (record.path == own) continue;
    const InstalledPackage other(record.path, L"");
    for (PackageFileEntry& entry : entries) {
      if (std::find(other.files().begin(), other.files().end(), entry.path) != other.files().end()) entry.shared = true;
    }
  }
}

void ModuleService::executeInstallPackageFile(const InstallRequest& request) {
  const Package package(request.source);
  if (package.openError()) installErrors_.push_back(package.openError());
  if (package.files().empty()) {
    throw System::makeFormatException("Plugin::ModuleService::executeInstallPackageFile", "package install failed",
                                      L"%ls", request.source.c_str());
  }
  package.install(request.destination);
}

std::vector<ModuleService::InstalledPackage> ModuleService::getInstalledPackageList() const {
  std::vector<InstalledPackage> list;
  for (const auto& record : System::File::enumFiles(L"%Package%/*.ini")) {
    InstalledPackage package(record.path, formatRecordTime(record.lastWriteTime));
    // Records that cannot be read or list no acceptable file are left out.
    if (!package.files().empty()) list.push_back(std::move(package));
  }
  return list;
}

void ModuleService::requestUninstallPackage(void* owner, const std::vector<std::wstring>& recordPaths) {
  for (const std::wstring& path : recordPaths) {
    InstalledPackage package(expandedPath(path), L"");
    if (package.files().empty()) continue;
    std::vector<PackageFileEntry> entries;
    for (const std::wstring& file : package.files()) entries.push_back({file, PackageFileEntry::State::Deleted, false});
    markSharedPackageFiles(entries, package.recordPath());
    if (!questions_->confirmUninstallPackage(owner, kUninstallTitle, entries, package.name(), package.information())) {
      continue;
    }
    // The object keeps the file list that was just confirmed, and shutdown works from it without
    // reading the record again.
    uninstallPackages_.push_back(std::move(package));
    uninstallPending_ = true;
  }
  if (uninstallPending_ && restartApplication) restartApplication();
}

void ModuleService::executeUninstallPackage() {
  if (!uninstallPending_) return;
  for (const InstalledPackage& package : uninstallPackages_) {
    System::Log::info("Plugin::ModuleService::executeUninstallPackage", L"uninstall : %ls",
                      package.archiveFile().c_str());
    try {
      package.uninstall();
    } catch (const std::exception& e) {
      Dialog::showException(e);
    }
  }
  // Cleared whatever the outcome: a package that failed is not tried again.
  uninstallPackages_.clear();
  uninstallPending_ = false;
}

void ModuleService::executeInstallPluginScriptFile() {
  constexpr const char* place = "Plugin::ModuleService::executeInstallPluginScriptFile";
  for (const InstallRequest& request : installRequests_) {
    System::Log::info(place, L"install : %ls -> %ls", request.source.c_str(), request.destination.c_str());
    try {
      if (request.type == InstallFileType::Package) {
        executeInstallPackageFile(request);
      } else if (const int error = System::File::copy(request.source, request.destination); error != 0) {
        errno = error;
        throw System::makeLastErrorException("CopyFile", place);
      }
    } catch (...) {
      // This runs on the worker thread, where an escaping exception would end the program. Each
      // failure is kept for runPendingWork to show, and the next request still gets its turn.
      installErrors_.push_back(std::current_exception());
    }
  }
  installRequests_.clear();
  installPending_ = false;
}

void ModuleService::runPendingWork() {
  try {
    // Uninstalls come before installs, so a package removed and dropped again in the same run ends
    // up installed.
    executeUninstallPackage();
    if (installPending_) {
      // The copying runs on a thread of its own while this one waits; its errors are shown here,
      // on the thread that owns the message boxes.
      std::thread worker([this] { executeInstallPluginScriptFile(); });
      // The worker must end before the code below, which reads installErrors_ without a lock and
      // deletes the staging folder the worker copies from.
      worker.join();
    }
    for (const std::exception_ptr& error : installErrors_) showError(error);
    installErrors_.clear();
    std::error_code ec;
    const std::filesystem::path staging(stagingFolder());
    std::filesystem::remove_all(staging, ec);
    std::filesystem::remove(staging.parent_path(), ec);  // only when no other run stages files
  } catch (const std::exception& e) {
    // The destructor calls this, and an exception that got out of it would terminate the program,
    // so the error is only logged.
    System::Log::error("Plugin::ModuleService::~ModuleService", "%s", e.what());
  }
}

}  // namespace Plugin
