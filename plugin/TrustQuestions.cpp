/*
 * Answers every trust, install and uninstall question with no, without asking anyone. Each method
 * logs what was refused and returns false at once, keeping no state, so repeated questions get the
 * same answer and a fresh log line.
 */
#include "plugin/TrustQuestions.h"

#include "foundation/Log.h"

namespace Plugin {

namespace {
constexpr const char* kPlace = "Plugin::RefusingTrustQuestions";
}

bool RefusingTrustQuestions::confirmTrustModule(const std::wstring& key) {
  System::Log::warn(kPlace, L"untrusted file not used (no trust dialog) : %ls", key.c_str());
  return false;
}

// Title and exists play no part: the refusal is the same whether or not a file would be replaced.
bool RefusingTrustQuestions::confirmInstallFile(const std::wstring&, const std::wstring& key, bool) {
  System::Log::warn(kPlace, L"file not installed (no install dialog) : %ls", key.c_str());
  return false;
}

bool RefusingTrustQuestions::confirmInstallPackage(const std::wstring&, const std::vector<PackageFileEntry>&,
                                                   const std::wstring& name, const std::wstring&, const std::wstring&) {
  System::Log::warn(kPlace, L"package not installed (no install dialog) : %ls", name.c_str());
  return false;
}

// Refusing here means the package stays installed.
bool RefusingTrustQuestions::confirmUninstallPackage(void*, const std::wstring&, const std::vector<PackageFileEntry>&,
                                                     const std::wstring& name, const std::wstring&) {
  System::Log::warn(kPlace, L"package not uninstalled (no uninstall dialog) : %ls", name.c_str());
  return false;
}

}  // namespace Plugin
