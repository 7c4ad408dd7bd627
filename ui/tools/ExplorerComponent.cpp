/*
 * Runs the explorer windows: navigation buttons, a path field and a folder view over one bookmark
 * list that the instances share. Whichever control starts a navigation, the view reports it back
 * through its callback, and updatePathText then refreshes the field and the tab. Bookmark edits
 * change the shared list first and then fire bookmarkListeners, so that other windows showing the
 * folder pick up its new name. Instance 0 alone loads the list when it is built and saves it when
 * it is destroyed.
 */
#include "ui/tools/ExplorerComponent.h"

#include <algorithm>
#include <filesystem>

#include "foundation/BookmarkFile.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "ui/dialog/InputDialogs.h"
#include "ui/window/Icons.h"
#include "ui/window/ListBox.h"
#include "ui/window/PopupMenu.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowGroupTab.h"

namespace Component {

namespace {

constexpr wchar_t kName[] = L"メディアエクスプローラー";
constexpr char kSection[] = "Window.explorer";
// Path texts hold no control characters.
const std::wstring kPathPattern = L"[^\\x00-\\x1f]";
constexpr int32_t kPathLength = 256;
constexpr int32_t kNoBookmarkTimeout = 3000;

int32_t headerHeight() { return Setting::Style::ExplorerHeaderHeight; }

// The path is taken by value because expandVariable changes its argument in place.
std::wstring expanded(std::wstring path) {
  System::FileName::expandVariable(path);
  return path;
}

Window::DefaultLayout defaultLayout(int32_t index) {
  // The first explorer shows at the left; the others wait there hidden.
  return {0.0f, 0.0f, 0.2f, 0.7f, 0, index == 0};
}

}  // namespace

// One list for the whole process, created on first use. Callers get a reference, so an edit or a
// sort is seen by every instance.
std::vector<ExplorerComponent::Bookmark>& ExplorerComponent::bookmarks() {
  static std::vector<Bookmark> list;
  return list;
}

// Pairs of menu text and folder variable. The variables stay unexpanded here and are resolved when
// a menu item is chosen.
const std::vector<std::pair<const wchar_t*, const wchar_t*>>& ExplorerComponent::applicationFolders() {
  static const std::vector<std::pair<const wchar_t*, const wchar_t*>> folders = {
      {L"アプリケーションデータフォルダ", L"%AppData%"},
      {L"スクリプトフォルダ", L"%Script%"},
      {L"プラグインフォルダ", L"%Plugin%"},
      {L"図形ファイルフォルダ", L"%Figure%"},
      {L"遷移画像ファイルフォルダ", L"%Transition%"},
      {L"エイリアスファイルフォルダ", L"%Alias%"},
      {L"オブジェクトプリセットフォルダ", L"%Preset%"},
      {L"初期値・プリセットフォルダ", L"%Default%"},
      {L"バックアップファイルフォルダ", L"%Backup%"},
      {L"ログファイルフォルダ", L"%Log%"},
      {L"言語ファイルフォルダ", L"%Language%"},
  };
  return folders;
}

ExplorerComponent::ExplorerComponent(int32_t index)
    : MultiInstanceComponent(index, kName, kSection),
      WindowClientRenderTarget(windowName.c_str(), sectionName.c_str(), defaultLayout(index),
                               Window::WindowKind::Detachable),
      controls(*this),
      backButton(controls, 0, 0, headerHeight(), headerHeight()),
      forwardButton(controls, headerHeight(), 0, headerHeight(), headerHeight()),
      upButton(controls, 2 * headerHeight(), 0, headerHeight(), headerHeight()),
      pathBar(controls, 3 * headerHeight(), 0, 0, headerHeight()),
      pathField(pathBar, 0, -headerHeight()),
      bookmarkButton(pathBar, -headerHeight(), 0, 0, 0),
      view(controls, sectionName.c_str(), 0, headerHeight(), 0, 0) {
  backButton.icon = &Media::Icons::ArrowLeft;
  backButton.toolTipText = L"前に戻る";
  forwardButton.icon = &Media::Icons::ArrowRight;
  forwardButton.toolTipText = L"次に移動";
  upButton.icon = &Media::Icons::ArrowUp;
  upButton.toolTipText = L"親のフォルダに移動";
  bookmarkButton.icon = &Media::Icons::Folder;
  bookmarkButton.toolTipText = L"ブックマークを表示";
  // Each acts only once the view has shown a folder.
  backButton.onClick = [this](Control::ButtonControl&) {
    if (view.initialised) view.browseBack();
  };
  forwardButton.onClick = [this](Control::ButtonControl&) {
    if (view.initialised) view.browseForward();
  };
  upButton.onClick = [this](Control::ButtonControl&) {
    if (view.initialised) view.browseParent();
  };
  bookmarkButton.onClick = [this](Control::ButtonControl&) { showBookmarkList(); };
  pathField.inputPattern = &kPathPattern;
  pathField.maxLength = kPathLength;
  pathField.takesIme = true;
  // True is returned only for the key handled here. The field isn't updated directly; that follows
  // from the view's navigation callback.
  pathField.keyCallback = [this](uint32_t key) {
    if (key != 13) return false;
    view.browseToFolder(pathField.text);
    return true;
  };
  view.navigationCallback = [this](Control::ExplorerControl&) { updatePathText(); };
  // A bookmark edited in another window can change the name shown for this folder.
  eventService->bookmarkListeners.add(this, [this] { updatePathText(); });
  // Only the first instance reads the file, so opening further windows doesn't replace the list in
  // memory. This comes before updatePathText, which looks the folder up in it.
  if (instanceIndex == 0) loadBookmarks();
  updatePathText();
}

ExplorerComponent::~ExplorerComponent() {
  // saveBookmarks catches System::Error, so a failed write is logged and doesn't leave the
  // destructor as an exception.
  if (instanceIndex == 0) saveBookmarks();
}

// ---- bookmarks ----

std::wstring ExplorerComponent::bookmarkFile() { return expanded(L"%AppData%/explorer.ini"); }

void ExplorerComponent::loadBookmarks() { bookmarks() = System::BookmarkFile::read(bookmarkFile()); }

bool ExplorerComponent::saveBookmarks() {
  try {
    System::BookmarkFile::write(bookmarkFile(), bookmarks());
    return true;
  } catch (const System::Error& e) {
    System::Log::warn("Component::ExplorerComponent::saveBookmarks", "bookmarks not saved: %s", e.what());
    return false;
  }
}

// Paths are compared exactly, case and separators included, and the first match wins. The name is
// returned as a copy, so it outlives later edits of the list.
std::optional<std::wstring> ExplorerComponent::findBookmarkName(const std::wstring& folder) {
  for (const Bookmark& b : bookmarks()) {
    if (b.path == folder) return b.name;
  }
  return std::nullopt;
}

// One folder can be listed under several names, and all of them go. Listeners are not told; the
// caller fires them.
void ExplorerComponent::removeBookmarks(const std::wstring& folder) {
  std::vector<Bookmark>& list = bookmarks();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Bookmark& b) { return b.path == folder; }), list.end());
}

// Proposes a name from the last part of the path, without trailing separators and whatever follows
// its last dot: "D:/media/clips.v2/" gives "clips". A part that starts with its only dot gives an
// empty name, and "D:/" gives "D:".
std::wstring ExplorerComponent::defaultBookmarkName(const std::wstring& path) {
  std::wstring trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == L'\\')) trimmed.pop_back();
  const size_t slash = trimmed.find_last_of(L"/\\");
  std::wstring last = slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
  const size_t dot = last.rfind(L'.');
  if (dot != std::wstring::npos) last.resize(dot);
  return last;
}

// Names are unique, folders are not: a bookmark with the same name is replaced and moves to the
// end of the list. The caller fires the listeners.
void ExplorerComponent::putBookmark(const std::wstring& name, const std::wstring& folder) {
  std::vector<Bookmark>& list = bookmarks();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Bookmark& b) { return b.name == name; }), list.end());
  list.push_back({name, folder});
}

void ExplorerComponent::addBookmark(const std::wstring& folder) {
  const std::wstring path = expanded(folder);
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing, so such a folder
  // is refused like a missing one.
  if (path.empty() || !std::filesystem::exists(std::filesystem::path(System::toNarrow(path)), ec)) {
    Dialog::showError(L"このフォルダはブックマークに追加できません");
    return;
  }
  std::wstring name = defaultBookmarkName(path);
  // The dialog starts with the proposed name and writes the user's text back into it; a false
  // result leaves the list untouched.
  if (!Dialog::InputStringDialog(L"ブックマークの追加").show(name)) return;
  // The folder is stored as it was given; the expanded path served only for the check and the
  // proposed name.
  putBookmark(name, folder);
  eventService->bookmarkListeners.fire();
}

void ExplorerComponent::showBookmarkList() {
  std::vector<Bookmark>& list = bookmarks();
  if (list.empty()) {
    Window::ToolTips::showAtCursor(L"ブックマークを追加すると表示されます", kNoBookmarkTimeout);
    return;
  }
  Window::ListBox::initialize();
  // This sorts the shared list itself, not a copy, so the order also ends up in the saved file.
  // Names that differ only in case keep their relative order.
  std::stable_sort(list.begin(), list.end(), [](const Bookmark& a, const Bookmark& b) {
    return System::compareTextIgnoreCase(a.name, b.name) < 0;
  });
  for (const Bookmark& b : list) {
    const int32_t i = Window::ListBox::addString(b.name);
    // The path is copied into the command, because the shared list can change before the entry is
    // chosen.
    Window::ListBox::setCommand(i, [this, path = b.path] { view.browseToFolder(path); });
    if (b.path == view.folderPath) Window::ListBox::setSelectedIndex(i);
  }
  const Window::MouseRect& r = pathBar.controlRect;
  Window::ListBox::show(window, r.left, r.top, r.width, r.height, &pathBar);
}

// ---- titles and the path field ----

std::wstring ExplorerComponent::getTitle() const {
  // A bookmark name comes first, then the full path, then the window's own title while no folder
  // is shown.
  if (auto name = findBookmarkName(view.folderPath)) return *name;
  if (!view.folderPath.empty()) return view.folderPath;
  return WindowClient::getTitle();
}

std::wstring ExplorerComponent::getTabTitle() const {
  if (auto name = findBookmarkName(view.folderPath)) return *name;
  const std::wstring& folder = view.folderPath;
  if (folder.empty()) return WindowClient::getTitle();
  const size_t slash = folder.find_last_of(L"/\\");
  // The tab shows just the last part of the path, so "D:/media/clips" becomes "clips". A path
  // ending in a separator, such as "D:/", stays whole because nothing would be left of it.
  if (slash == std::wstring::npos || slash + 1 == folder.size()) return folder;
  return folder.substr(slash + 1);
}

void ExplorerComponent::updatePathText() {
  const auto name = findBookmarkName(view.folderPath);
  pathField.text = name ? *name : view.folderPath;
  // The old cursor and selection belong to the previous text, so the cursor goes to the new end
  // and the selection is cleared before the layout is rebuilt and painted.
  pathField.cursor = pathField.anchor = pathField.length();
  pathField.selectStart = pathField.selectEnd = 0;
  pathField.updateTextLayout();
  pathField.paint();
  // The tab title comes from the same folder, so a visible window in a tab group repaints its tabs
  // as well.
  if (groupTab() && !hidden()) paintWithTabs();
}

// ---- the window ----

void ExplorerComponent::onContextMenu(int32_t, int32_t) {
  Window::PopupMenu menu;
  // The folder is copied so that both actions work on the one the menu was opened for, even if the
  // view moves on.
  const std::wstring folder = view.folderPath;
  // Exactly one of the two bookmark items is enabled, depending on whether the folder is already
  // listed.
  const bool marked = findBookmarkName(folder).has_value();
  const Window::MenuItem add = menu.insertItem(L"ブックマークに追加", [this, folder] { addBookmark(folder); });
  (void)Platform::enableMenuItem(add.menu, static_cast<uint32_t>(add.id), !marked);
  const Window::MenuItem remove = menu.insertItem(L"ブックマークから削除", [this, folder] {
    removeBookmarks(folder);
    eventService->bookmarkListeners.fire();
  });
  (void)Platform::enableMenuItem(remove.menu, static_cast<uint32_t>(remove.id), marked);
  menu.insertSeparator();
  {
    Window::BaseMenu data(menu, L"アプリケーションデータ");
    for (const auto& [text, variable] : applicationFolders()) {
      // The variable is expanded when the item is chosen, not when the menu is built.
      data.insertItem(text, [this, variable = variable] { view.browseToFolder(expanded(variable)); });
    }
  }
  menu.insertSeparator();
  appendWindowMenu(menu);
  menu.show();
}

void ExplorerComponent::paint() {
  if (hidden() || !getTarget()) return;
  const Window::MouseRect& r = rect();
  DrawScope scope(*this, r.left, r.top, r.left + r.width, r.top + r.height, true);
  // The background covers the whole area, so it has to be painted before the children.
  fillArea(brushes[Window::StyleBrushList::Background]);
  Window::WindowControl::paintChildren(controls);
}

void ExplorerComponent::resize() {
  // The children are laid out first; the view then gets its visibility and resizes itself from the
  // result.
  Window::WindowControl::layoutChildren(controls);
  // A hidden window's view keeps its rectangle out of the layout.
  view.visible = !hidden();
  view.resize();
}

void ExplorerComponent::recreateClient() {
  // This window has no floating form, so a request to recreate its client ends in an exception.
  throw System::makeException("Component::ExplorerComponent::recreateClient", "not support floating window");
}

}  // namespace Component
