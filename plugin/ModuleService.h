#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/Singleton.h"
#include "platform/system/DynamicLibrary.h"
#include "plugin/TrustQuestions.h"

namespace System {
class Zip;
}

namespace Plugin {

// What a dropped file installs as, and the kind a trust question is asked for.
enum class InstallFileType : int32_t {
  Invalid = 0,
  Plugin = 1,   // *.kni2, *.kno2, *.knf2, *.knx2 (and script-module DLLs found by a scan)
  Script = 2,   // *.mod2 and script files
  Package = 3,  // "*kn2pkg.zip"
};

// The rules shared by every plug-in kind and script module (initialisation, unloading), the trust
// list "%AppData%/module.ini", and the installation of dropped plug-ins, scripts and packages.
//
// Threads: everything runs on the UI thread (start-up scans, drops, the package list, shutdown);
// the pending installation runs at shutdown on a thread of its own that the destructor waits for.
// The trust table has no lock.
//
// Trust: an entry is used only when its trust value is exactly 1 and the SHA-256 of the file's bytes
// equals the entry's "hash"; any other file is asked about through the trust questions. Installing
// copies what was confirmed into a staging folder first ("%AppData%/Staging", which no scan reads):
// the hash is that copy's and shutdown installs from it, so a file replaced after the question is
// not what gets installed.
class ModuleService {
 public:
  // One trust-list entry (section = key, "trust" and "hash" keys in the file).
  struct TrustEntry {
    int32_t trust = 0;
    std::string hash;      // SHA-256 of the trusted bytes, lower-case hex; empty in old files
    bool used = false;     // asked for or accepted during this run
    bool changed = false;  // accepted during this run
  };

  class Package;
  class InstalledPackage;

  // Loads the trust list.
  ModuleService();
  // Removes the queued packages and runs the queued installations, then clears the staging folder.
  ~ModuleService();
  ModuleService(const ModuleService&) = delete;
  ModuleService& operator=(const ModuleService&) = delete;

  static ModuleService* instance() { return System::Singleton<ModuleService>::instance(); }
  // Throws when the service does not exist.
  static ModuleService& get() { return System::Singleton<ModuleService>::get(); }

  // ---- plug-in protocol ----
  // The initialisation exports of a freshly opened module, in their order; throws on refusal.
  void InitializePlugin(void* module, const std::wstring& path);
  // The module's UninitializePlugin export, when it has one.
  void UninitializePlugin(void* module);

  // Lists root + "/*." + extension and the same in each direct sub-folder of root, and calls
  // registerFile with the full path of every file the trust list admits (kind Plugin; the key is the
  // file name, or the folder, "\" and the file name). Each file is opened once: the trust check
  // hashes the open file, and a PluginModule made for that path during registerFile loads it.
  void scanPluginFolder(const wchar_t* root, const wchar_t* extension,
                        const std::function<void(const std::wstring& path)>& registerFile);
  // The open file the scan checked for path, while it registers that path; otherwise none.
  Platform::DynamicLibrary::LibraryFile takeCheckedFile(const std::wstring& path);

  // ---- trust list ----
  void loadTrustList();
  // True when the file at path may be used (scan) or installed (install: path is the staged copy).
  // folder is the sub-folder of the scanned root, empty for none.
  bool checkTrust(const std::wstring& fileName, const std::wstring& folder, InstallFileType kind, bool install,
                  const std::wstring& path);
  // hash: the SHA-256 of the bytes that will be loaded; empty when they could not be read.
  bool checkTrustPlugin(const std::wstring& path, const std::string& hash);
  bool checkTrustPluginInFolder(const std::wstring& path, const std::wstring& folder, const std::string& hash);
  // The script scan's form (kind Script).
  bool checkTrustScript(const std::wstring& path, const std::wstring& folder);
  // Writes "module.ini" when an entry was not used in this run or was accepted.
  void saveTrustList();
  const System::OrderedTable<TrustEntry>& trustTable() const { return trustTable_; }

  // Every trust question goes through this slot; null restores the default, which refuses.
  void setTrustQuestions(std::unique_ptr<TrustQuestions> questions);

  // ---- installation ----
  static InstallFileType getInstallFileType(const std::wstring& path);
  // The unexpanded install folder of a type ("%Plugin%/", "%Script%/" [+ folder + "/"]).
  static std::wstring getInstallPluginScriptPath(InstallFileType type, const std::wstring& folder);
  // The first sub-folder of "%Script%" that holds a file of that name, or empty.
  static std::wstring findInstalledScriptFolder(const std::wstring& fileName);
  void requestInstallPluginScriptFile(const std::vector<std::wstring>& paths);
  // Shows the package confirmation for an archive already staged; true when accepted.
  bool requestInstallPackage(const std::wstring& path);
  void executeInstallPluginScriptFile();
  std::vector<InstalledPackage> getInstalledPackageList() const;
  void requestUninstallPackage(void* owner, const std::vector<std::wstring>& recordPaths);
  void executeUninstallPackage();
  // Sets the shared flag of each entry another installed package (not ownRecordPath) also lists.
  static void markSharedPackageFiles(std::vector<PackageFileEntry>& entries, const std::wstring& ownRecordPath);

  // Restarts the program once requests are queued; the edit service's restart unless replaced.
  std::function<bool()> restartApplication;

  // The folder where confirmed files wait for shutdown.
  static std::wstring stagingFolder();

 private:
  struct InstallRequest {
    std::wstring source;  // the staged copy
    std::wstring destination;
    InstallFileType type;
  };

  TrustEntry& acceptTrust(const std::wstring& key, const std::string& hash);
  bool checkTrustOfBytes(const std::wstring& fileName, const std::wstring& folder, InstallFileType kind, bool install,
                         const std::string& hash);
  std::wstring stageFile(const std::wstring& path);
  static void discardStaged(const std::wstring& staged);
  void executeInstallPackageFile(const InstallRequest& request);
  void runPendingWork();

  std::unique_ptr<TrustQuestions> questions_;
  // The file being registered by the scan, for its loader.
  struct CheckedFile {
    std::wstring path;
    Platform::DynamicLibrary::LibraryFile file;
  };
  CheckedFile* checked_ = nullptr;
  System::OrderedTable<TrustEntry> trustTable_;  // key (UTF-8) -> entry, in the file's order

  std::vector<InstallRequest> installRequests_;
  bool installPending_ = false;
  std::vector<InstalledPackage> uninstallPackages_;
  bool uninstallPending_ = false;
  std::vector<std::exception_ptr> installErrors_;  // shown once the install thread has ended
  int32_t stagedCount_ = 0;
};

}  // namespace Plugin
