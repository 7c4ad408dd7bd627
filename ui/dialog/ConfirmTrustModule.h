#pragma once

#include <string>
#include <vector>

#include "platform/window/WindowTypes.h"
#include "plugin/TrustQuestions.h"
#include "ui/dialog/DialogListView.h"
#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

// The warnings shown before a plug-in or script is used, installed or uninstalled. Each object asks
// one question: construct it with the title, call one of the operations once, and let it go. Every
// operation answers true only for the accepting button; the refusing button, Esc and the close box
// answer false. There is no OK button and Enter does nothing.
// UI thread only.
class ConfirmTrustModule : public DialogTemplate {
 public:
  // One line of a package's file list.
  class PackageFileView final : public DialogItemListViewBase::Item {
   public:
    explicit PackageFileView(std::wstring line) : text(std::move(line)) {}
    const std::wstring& getText(int32_t) override { return text; }
    void beginEdit(int32_t, DialogItem*) override {}
    void endEdit(int32_t, DialogItem*) override {}

    std::wstring text;
  };
  using FileList = DialogItemListView<PackageFileView>;

  explicit ConfirmTrustModule(std::wstring title);

  // A dropped file; name is its place below the plug-in or script folder, overwrite whether a file
  // of that name is there already. Owned by the main window.
  bool confirmInstallFile(const std::wstring& name, bool overwrite);
  // A dropped package; an empty name, information or text leaves its row out.
  bool confirmInstallPackage(const std::vector<Plugin::PackageFileEntry>& files, const std::wstring& name,
                             const std::wstring& information, const std::wstring& packageText);
  // An installed package chosen for removal; owner is the window of the package list (null, or a
  // window that has gone: the main window).
  bool confirmUninstallPackage(Platform::WindowHandle owner, const std::vector<Plugin::PackageFileEntry>& files,
                               const std::wstring& name, const std::wstring& information);
  // A plug-in or script file that a folder scan found and that is not trusted yet; key is its name
  // below the scanned folder.
  bool confirmTrustModule(const std::wstring& key);

  // The file list's lines: the path, then " (上書き)" for a replaced file and " (削除)" for one the
  // new version drops (installation only), then " (パッケージの競合)" for a file another package
  // also holds; the remark words in the language of the "Dialog" table.
  static std::vector<std::wstring> packageFileLines(const std::vector<Plugin::PackageFileEntry>& files, bool install);

  // The title the start-up question is asked under.
  static constexpr const wchar_t* kTrustTitle = L"スクリプト・プラグインの追加";

  // The list of a package dialog while it exists.
  FileList* fileList = nullptr;

 private:
  struct FileQuestion {
    const wchar_t* heading;
    std::wstring fileLine;
    const wchar_t* notice;
    const wchar_t* refuseText;
  };
  // The rows of the two one-file questions.
  bool askFile(const FileQuestion& question);
  // The rows of the two package questions around their list.
  void addPackageHeading(const wchar_t* heading, const std::wstring& name, const std::wstring& information);
  void addFileList(const std::vector<Plugin::PackageFileEntry>& files, bool install);

  std::wstring titleText_;
};

// The module service's questions asked with the dialogs above, installed while the main window
// exists. The uninstall owner the package list hands over is its window.
class TrustQuestionDialogs final : public Plugin::TrustQuestions {
 public:
  bool confirmTrustModule(const std::wstring& key) override;
  bool confirmInstallFile(const std::wstring& title, const std::wstring& key, bool exists) override;
  bool confirmInstallPackage(const std::wstring& title, const std::vector<Plugin::PackageFileEntry>& entries,
                             const std::wstring& name, const std::wstring& information,
                             const std::wstring& text) override;
  bool confirmUninstallPackage(void* owner, const std::wstring& title,
                               const std::vector<Plugin::PackageFileEntry>& entries, const std::wstring& name,
                               const std::wstring& information) override;
};

}  // namespace Dialog
