#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Plugin {

// One file of an install or uninstall confirmation.
struct PackageFileEntry {
  enum class State : int32_t { New = 0, Replaces = 1, Deleted = 2 };
  std::wstring path;  // relative to the data folder, '/' between folders
  State state = State::New;
  bool shared = false;  // another installed package lists the same path
};

// The questions the module service asks the user. The dialogs live above the plug-in host, so they
// reach it through this interface, which the application fills in at start-up. Every answer is
// true for "yes"; a question that cannot be asked is a refusal.
class TrustQuestions {
 public:
  virtual ~TrustQuestions() = default;
  // A scan found a file that is not trusted (or changed since): may it be used?
  virtual bool confirmTrustModule(const std::wstring& key) = 0;
  // A dropped plug-in or script file; exists: the destination already holds a file of its name.
  virtual bool confirmInstallFile(const std::wstring& title, const std::wstring& key, bool exists) = 0;
  virtual bool confirmInstallPackage(const std::wstring& title, const std::vector<PackageFileEntry>& entries,
                                     const std::wstring& name, const std::wstring& information,
                                     const std::wstring& text) = 0;
  virtual bool confirmUninstallPackage(void* owner, const std::wstring& title,
                                       const std::vector<PackageFileEntry>& entries, const std::wstring& name,
                                       const std::wstring& information) = 0;
};

// What the service asks while no dialogs exist: nothing is trusted, installed or uninstalled, and a
// WARN line names each file or package refused.
class RefusingTrustQuestions final : public TrustQuestions {
 public:
  bool confirmTrustModule(const std::wstring& key) override;
  bool confirmInstallFile(const std::wstring& title, const std::wstring& key, bool exists) override;
  bool confirmInstallPackage(const std::wstring& title, const std::vector<PackageFileEntry>& entries,
                             const std::wstring& name, const std::wstring& information,
                             const std::wstring& text) override;
  bool confirmUninstallPackage(void* owner, const std::wstring& title, const std::vector<PackageFileEntry>& entries,
                               const std::wstring& name, const std::wstring& information) override;
};

}  // namespace Plugin
