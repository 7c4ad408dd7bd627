/*
 * Asks the user to confirm a plugin or script file, or the installation or removal of a package.
 * Each question adds its items from top to bottom, ends with the accept and refuse buttons, and
 * returns what create reports. Single files share askFile, while packages share a heading and a
 * file list. The TrustQuestionDialogs methods at the end build a new dialog for each question,
 * which matters because the items are added to the dialog object itself.
 */
#include "ui/dialog/ConfirmTrustModule.h"

#include <memory>

#include "platform/window/Window.h"
#include "ui/dialog/DialogItems.h"

namespace Dialog {

namespace {

constexpr const wchar_t* kRiskText =
    L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります";
constexpr const wchar_t* kSourceText = L"信頼できる開発元から提供されていることを確認して使用してください";
constexpr const wchar_t* kInstallHeading = L"下記のプラグインまたはスクリプトのファイルをインストールします";
constexpr const wchar_t* kInstallNotice = L"※インストール後にアプリケーションを再起動します";
constexpr const wchar_t* kTrustText = L"このプラグイン・スクリプトを信頼して使用する";
constexpr int32_t kListHeight = 128;
constexpr int32_t kTextHeight = 128;

// " (" + the word in the language of the "Dialog" table + ")".
std::wstring remark(const wchar_t* word) { return L" (" + translateDialog(word) + L")"; }

// Shared by both layouts: a single file uses the icon at scale 1, a package at 2.25 beside its
// larger block of text.
DialogItemStatic* addWarningHeading(DialogTemplate& dialog, const wchar_t* text, float iconScale) {
  DialogItemStatic* heading = dialog.addStatic(text);
  heading->icon = DialogItemStatic::Icon::Warning;
  heading->iconScale = iconScale;
  return heading;
}

}  // namespace

ConfirmTrustModule::ConfirmTrustModule(std::wstring caption) : titleText_(std::move(caption)) {
  // Read from the member, because caption has been moved from by now.
  title = titleText_.c_str();
  // No OK button, centred on the owner, and Enter submits nothing: only the two buttons of the
  // confirm row, Esc and the close box end it.
  okMode = 3;
}

// Gives one line per entry in the order of the input. On an install, a file that replaces another
// and is shared gets two remarks after its path, first overwrite and then conflict. On an
// uninstall the state is ignored and only the conflict remark can appear.
std::vector<std::wstring> ConfirmTrustModule::packageFileLines(const std::vector<Plugin::PackageFileEntry>& files,
                                                               bool install) {
  // The remarks are translated once, before the loop, and not again for each file.
  const std::wstring overwritten = remark(L"上書き");
  const std::wstring deleted = remark(L"削除");
  const std::wstring conflict = remark(L"パッケージの競合");
  std::vector<std::wstring> lines;
  lines.reserve(files.size());
  for (const Plugin::PackageFileEntry& file : files) {
    std::wstring line = file.path;
    if (install) {
      if (file.state == Plugin::PackageFileEntry::State::Replaces) line += overwritten;
      if (file.state == Plugin::PackageFileEntry::State::Deleted) line += deleted;
    }
    if (file.shared) line += conflict;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The order of the calls is the order of the items in the dialog. The caller supplies the heading,
// the file line, the notice and the refusing button's text; the risk texts and the accepting
// button's text are the same for both single-file questions.
bool ConfirmTrustModule::askFile(const FileQuestion& question) {
  addWarningHeading(*this, question.heading, 1.0f);
  addMargin(4);
  DialogItemStatic* file = addStatic(question.fileLine);
  file->bordered = true;
  file->bold = true;
  addMargin(8);
  addStatic(kRiskText);
  addStatic(kSourceText);
  addMargin(4);
  addStatic(question.notice)->bold = true;
  addMargin(8);
  addConfirmButton(kTrustText, question.refuseText);
  return create(0);
}

bool ConfirmTrustModule::confirmInstallFile(const std::wstring& name, bool overwrite) {
  // The question is a temporary that lives until askFile returns, so it lasts as long as the
  // dialog runs.
  return askFile({kInstallHeading, overwrite ? name + remark(L"上書き") : name, kInstallNotice, L"インストールしない"});
}

bool ConfirmTrustModule::confirmTrustModule(const std::wstring& key) {
  // The key is shown unchanged as the file line, with no remark after it.
  return askFile({L"下記のプラグインまたはスクリプトのファイルが追加されています", key,
                  L"※使用しない場合はファイルを削除してください", L"使用しない"});
}

void ConfirmTrustModule::addPackageHeading(const wchar_t* heading, const std::wstring& name,
                                           const std::wstring& information) {
  addWarningHeading(*this, heading, 2.25f);
  addMargin(4);
  // An empty name or information adds no item, so it leaves no blank row.
  if (!name.empty()) addStaticWide(name)->bold = true;
  if (!information.empty()) addStaticWide(information);
}

void ConfirmTrustModule::addFileList(const std::vector<Plugin::PackageFileEntry>& files, bool install) {
  // Nothing to drag, tick, edit or sort: one untitled column over the whole width, no header.
  auto list = std::make_unique<FileList>(kListHeight, false, false);
  list->addColumn(L"", 0);
  // The loop keeps the returned vector alive, so its lines can be moved into the rows without
  // copying.
  for (std::wstring& line : packageFileLines(files, install)) {
    list->rows.push_back(std::make_unique<PackageFileView>(std::move(line)));
  }
  // The list itself is handed over to the dialog; fileList keeps only what append returns for it.
  fileList = append(std::move(list));
}

// The package's own text stands between the heading and the file list, in a box of fixed height,
// and is left out when empty. The risk texts and the restart notice come after the list, just
// above the buttons.
bool ConfirmTrustModule::confirmInstallPackage(const std::vector<Plugin::PackageFileEntry>& files,
                                               const std::wstring& name, const std::wstring& information,
                                               const std::wstring& packageText) {
  addPackageHeading(kInstallHeading, name, information);
  if (!packageText.empty()) {
    auto text = std::make_unique<DialogItemStaticText>();
    text->height = kTextHeight;
    text->text = packageText;
    append(std::move(text));
  }
  addFileList(files, true);
  addMargin(8);
  addStatic(kRiskText);
  addStatic(kSourceText);
  addMargin(4);
  addStatic(kInstallNotice)->bold = true;
  addMargin(8);
  addConfirmButton(kTrustText, L"インストールしない");
  return create(0);
}

// Leaves out the risk texts, since nothing new is going to run, and keeps the restart notice.
// Passing false to addFileList limits the remarks to files shared with another package.
bool ConfirmTrustModule::confirmUninstallPackage(Platform::WindowHandle owner,
                                                 const std::vector<Plugin::PackageFileEntry>& files,
                                                 const std::wstring& name, const std::wstring& information) {
  addPackageHeading(L"下記のプラグインまたはスクリプトのファイルをアンインストールします", name, information);
  addFileList(files, false);
  addMargin(8);
  addStatic(L"※アンインストール後にアプリケーションを再起動します")->bold = true;
  addMargin(8);
  addConfirmButton(L"このプラグイン・スクリプトをアンインストールする", L"アンインストールしない");
  // The package list may have closed meanwhile; the dialog then belongs to the main window.
  return create(0, owner && Platform::isWindow(owner) ? owner : nullptr);
}

// ---- the module service's questions ----

bool TrustQuestionDialogs::confirmTrustModule(const std::wstring& key) {
  // The temporary dialog lives to the end of the full expression, so it outlasts the question and
  // is gone once the answer is returned. This question has a fixed title; the other three take
  // theirs from the caller.
  return ConfirmTrustModule(ConfirmTrustModule::kTrustTitle).confirmTrustModule(key);
}

bool TrustQuestionDialogs::confirmInstallFile(const std::wstring& title, const std::wstring& key, bool exists) {
  return ConfirmTrustModule(title).confirmInstallFile(key, exists);
}

bool TrustQuestionDialogs::confirmInstallPackage(const std::wstring& title,
                                                 const std::vector<Plugin::PackageFileEntry>& entries,
                                                 const std::wstring& name, const std::wstring& information,
                                                 const std::wstring& text) {
  return ConfirmTrustModule(title).confirmInstallPackage(entries, name, information, text);
}

bool TrustQuestionDialogs::confirmUninstallPackage(void* owner, const std::wstring& title,
                                                   const std::vector<Plugin::PackageFileEntry>& entries,
                                                   const std::wstring& name, const std::wstring& information) {
  // The cast checks nothing: owner has to be a window handle or null. A handle whose window has
  // closed is caught later by the isWindow test.
  return ConfirmTrustModule(title).confirmUninstallPackage(static_cast<Platform::WindowHandle>(owner), entries, name,
                                                           information);
}

}  // namespace Dialog
