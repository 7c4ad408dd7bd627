/*
 * Builds requests for the desktop's file chooser and writes the confirmed path back to the caller.
 * The open and save pickers share fileRequest, which turns the filter string and the current path
 * into filters, a preselected filter, a start folder and a name. The save picker also installs an
 * accept callback that settles the final name, and can attach a template's panel. The folder
 * picker fills in its request directly. Each picker creates its ModalScope first, so the scope
 * covers both the preparation and the chooser.
 */
#include "ui/dialog/FileDialog.h"

#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "platform/system/Encoding.h"
#include "platform/system/FileIo.h"
#include "platform/window/Window.h"
#include "ui/window/ModalScope.h"
#include "ui/window/WindowService.h"

namespace Dialog {

namespace {

constexpr const char* kOverwriteCaption = "名前を付けて保存の確認";

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Walks back to the last separator of either kind: "a/b.txt" gives "b.txt", a path without
// separators comes back whole, and one ending in a separator gives an empty name.
std::wstring fileNameOf(const std::wstring& path) {
  size_t sep = path.size();
  while (sep > 0 && !isSeparator(path[sep - 1])) --sep;
  return path.substr(sep);
}

// Null when there is no window service or main window yet; the request then carries no owner.
void* ownerWindow() {
  Window::WindowService* service = Window::WindowService::instance();
  return service && service->mainWindow() ? Platform::toolkitWindow(service->mainWindow()) : nullptr;
}

// The filter shown first: the one whose patterns hold the path's extension, else the first.
int32_t preselectedFilter(const wchar_t* filter, const std::wstring& path) {
  const int index = System::FileName::findFilterIndex(filter, path);
  // findFilterIndex counts from one, while the request counts from zero: a match on the second
  // filter, 2, becomes 1, and a result of 0 falls back to the first filter.
  return index > 0 ? index - 1 : 0;
}

Platform::FileChooser::Request fileRequest(Platform::FileChooser::Mode mode, const std::wstring& path,
                                           const wchar_t* filter) {
  Platform::FileChooser::Request request;
  request.mode = mode;
  request.filters = parseFilter(filter);
  request.selectedFilter = preselectedFilter(filter, path);
  const InitialChoice initial = initialChoice(path);
  request.folder = initial.folder;
  // initialChoice gives the full path as the name; a save picker is offered only the file name, an
  // open picker the whole path.
  request.name = mode == Platform::FileChooser::Mode::Save ? fileNameOf(initial.name) : initial.name;
  request.owner = ownerWindow();
  return request;
}

}  // namespace

// Steps through the zero-terminated pieces by their lengths, so the string must end with the extra
// zero or the reading runs past it. L"A\0*.x;*.y\0" yields one filter labelled "A" with the
// patterns "*.x" and "*.y"; the literal's own terminator is the extra zero. A null filter gives an
// empty list.
std::vector<Platform::FileChooser::Filter> parseFilter(const wchar_t* filter) {
  std::vector<Platform::FileChooser::Filter> filters;
  if (!filter) return filters;
  for (const wchar_t* p = filter; *p;) {
    Platform::FileChooser::Filter entry;
    entry.label = p;
    p += entry.label.size() + 1;
    const std::wstring patterns = p;
    size_t start = 0;
    while (start < patterns.size()) {
      size_t end = patterns.find(L';', start);
      if (end == std::wstring::npos) end = patterns.size();
      // Spaces before a pattern and empty pieces are dropped, so "*.x; *.y;" gives just "*.x" and
      // "*.y".
      std::wstring pattern = patterns.substr(start, end - start);
      while (!pattern.empty() && pattern.front() == L' ') pattern.erase(0, 1);
      if (!pattern.empty()) entry.patterns.push_back(std::move(pattern));
      start = end + 1;
    }
    filters.push_back(std::move(entry));
    // A label without its pattern list ends the filter.
    if (patterns.empty()) break;
    // Skips the patterns and their zero, which puts p on the next label or on the closing zero
    // that ends the loop.
    p += patterns.size() + 1;
  }
  return filters;
}

// "a/b.txt" gives the folder "a" and the name "a/b.txt"; a bare "b.txt" gives an empty folder, and
// an empty path leaves both empty.
InitialChoice initialChoice(const std::wstring& path) {
  if (path.empty()) return {};
  if (isSeparator(path.back())) return {path, {}};
  size_t sep = path.size();
  while (sep > 0 && !isSeparator(path[sep - 1])) --sep;
  return {sep > 0 ? path.substr(0, sep - 1) : std::wstring(), path};
}

std::wstring withDefaultExtension(const std::wstring& path, const wchar_t* filter, int32_t filterIndex) {
  if (!System::FileName::getExtension(path).empty()) return path;
  const std::wstring extension = System::FileName::getFilterExtension(filter, filterIndex);
  // An extension with a wildcard cannot be part of a file name, so the path stays as typed. With
  // "knp2" the name "clip" becomes "clip.knp2", while "clip.txt" has returned earlier.
  if (extension.empty() || extension.find(L'*') != std::wstring::npos || extension.find(L'?') != std::wstring::npos) {
    return path;
  }
  return path + L"." + extension;
}

bool selectOpenFile(std::wstring& path, const wchar_t* filter) {
  Window::ModalScope scope;
  const std::optional<std::wstring> chosen =
      Platform::FileChooser::show(fileRequest(Platform::FileChooser::Mode::Open, path, filter));
  if (!chosen) return false;
  path = *chosen;
  return true;
}

bool selectSaveFile(std::wstring& path, const wchar_t* filter, const wchar_t* title,
                    FileDialogTemplate* fileDialogTemplate, bool setDefaultExtension, bool overwritePrompt) {
  Window::ModalScope scope;
  Platform::FileChooser::Request request = fileRequest(Platform::FileChooser::Mode::Save, path, filter);
  if (title) {
    request.title = Translate::TranslateService::isActive() ? Translate::TranslateService::get().translateText(
                                                                  Translate::TranslateService::Table::Dialog, title)
                                                            : title;
  }
  // Captures by reference, which holds because the request is used only within this call.
  request.accept = [&](const std::wstring& accepted, int32_t shown) -> std::optional<std::wstring> {
    // The extension is added before the existence check, so the question concerns the file that
    // will be written: typing "clip" asks about "clip.knp2" if that one exists.
    const std::wstring final = setDefaultExtension ? withDefaultExtension(accepted, filter, shown) : accepted;
    if (overwritePrompt && Platform::FileIo::exists(Platform::Encoding::wideToUtf8(final)) &&
        !showYesNo(fileNameOf(final) + L" は既に存在します。\n上書きしますか？", kOverwriteCaption)) {
      // An empty result turns the name down; returning final makes the completed name the accepted
      // one.
      return std::nullopt;
    }
    return final;
  };
  if (fileDialogTemplate) {
    request.panel = FileDialogTemplate::panelRows();
    request.panelHandlers.created = [fileDialogTemplate](Platform::FileChooser::Panel& panel) {
      // The panel pointer is set before onInitDialog and cleared only after onDestroy, so the
      // template can reach its panel in both. The template itself must outlive the chooser.
      fileDialogTemplate->dialog = &panel;
      fileDialogTemplate->onInitDialog(panel);
    };
    request.panelHandlers.command = [fileDialogTemplate](Platform::FileChooser::Panel&, int32_t id) {
      fileDialogTemplate->onCommand(id);
    };
    request.panelHandlers.destroyed = [fileDialogTemplate] {
      fileDialogTemplate->onDestroy();
      fileDialogTemplate->dialog = nullptr;
    };
  }
  const std::optional<std::wstring> chosen = Platform::FileChooser::show(request);
  if (!chosen) return false;
  path = *chosen;
  return true;
}

bool selectFolder(std::wstring& path) {
  Window::ModalScope scope;
  Platform::FileChooser::Request request;
  request.mode = Platform::FileChooser::Mode::Folder;
  // The path is itself the start folder here, so it is not split by initialChoice.
  request.folder = path;
  request.owner = ownerWindow();
  const std::optional<std::wstring> chosen = Platform::FileChooser::show(request);
  if (!chosen) return false;
  path = *chosen;
  return true;
}

}  // namespace Dialog
