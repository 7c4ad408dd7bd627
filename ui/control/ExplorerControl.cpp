/*
 * Shows one folder as a list with columns or as a grid of icons, and lets the user browse, sort,
 * select, open and drag its entries. A folder change goes through navigate(), which saves the view
 * state, empties the items and starts a listing; takeListing() puts the entries in place when the
 * result comes in. Sorting and changes in the folder request a new listing in the same way.
 * Painting, hit tests and scrolling compute positions from scrollTop and the same row or cell
 * sizes, so updateScrollBar() has to follow whatever changes the content height. The view state
 * passes to and from the stored parameters in saveSetting() and loadSetting().
 */
#include "ui/control/ExplorerControl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "foundation/SettingService.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "platform/window/DragDrop.h"
#include "ui/window/WindowMouseService.h"

namespace Control {

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kStorageKeys[] = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}";
constexpr ExplorerColumn kDefaultColumns[] = {ExplorerColumn::Name, ExplorerColumn::Size, ExplorerColumn::Modified};
// Indexed by columnIndex(), like kColumnTitles: 240 for Name, 90 for Size, 140 for Modified.
constexpr int32_t kDefaultWidths[] = {240, 90, 140};
constexpr const wchar_t* kColumnTitles[] = {L"名前", L"サイズ", L"更新日時"};
constexpr int32_t kMinimumColumnWidth = 24;
// Reach on both sides of a column's right edge, so an edge at 240 is caught from 237 to 243.
constexpr int32_t kEdgeSlop = 3;
constexpr int32_t kDragThreshold = 4;
constexpr int32_t kWheelRows = 3;
// Must stay in ascending order: onWheel() searches it by halves, and loadSetting() takes the first
// and last entries as the limits.
constexpr int32_t kIconSizes[] = {16, 24, 32, 48, 64, 96, 128, 192, 256};

int32_t columnIndex(ExplorerColumn c) { return c == ExplorerColumn::Name ? 0 : c == ExplorerColumn::Size ? 1 : 2; }

std::string narrow(const std::wstring& w) { return System::toNarrow(w); }

// The folder text without a trailing separator (the root stays "/").
std::wstring normalFolder(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

// The error code form reports a missing or unreadable path as false instead of throwing.
bool isFolder(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::path(narrow(path)), ec);
}

// The root already ends in a separator: "/" and "a" give "/a", not "//a".
std::wstring childPath(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

// Empty parts are kept, so "a,,b" gives three and "a," gives two; loadSetting() compares these
// counts. An empty text gives no parts at all.
std::vector<std::wstring> splitComma(const std::wstring& text) {
  std::vector<std::wstring> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(L',', start);
    parts.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  return parts;
}

// The whole text must be one number that fits: "12x", "+12", " 12" and an overflow fail. value may
// have been written even then, so it counts only after true.
bool parseInt(const std::wstring& text, int32_t& value) {
  const std::string n = narrow(text);
  if (n.empty()) return false;
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
  return ec == std::errc() && end == n.data() + n.size();
}

}  // namespace

// ---- columns and order ----

bool columnFromKeyText(std::wstring_view text, ExplorerColumn& column) {
  // Expects the prefix, one space and at least one more character for the number. column is
  // written only on success, and an id that is not among kDefaultColumns is refused.
  const std::wstring_view keys = kStorageKeys;
  if (text.size() <= keys.size() + 1 || text.substr(0, keys.size()) != keys || text[keys.size()] != L' ') return false;
  int32_t id = 0;
  if (!parseInt(std::wstring(text.substr(keys.size() + 1)), id)) return false;
  for (ExplorerColumn c : kDefaultColumns) {
    if (static_cast<int32_t>(c) == id) {
      column = c;
      return true;
    }
  }
  return false;
}

std::wstring keyTextOfColumn(ExplorerColumn column) {
  return std::wstring(kStorageKeys) + L" " + std::to_wstring(static_cast<int32_t>(column));
}

void sortFolderEntries(std::vector<Platform::FolderEntry>& entries, const ExplorerSort& sort) {
  const int32_t direction = sort.direction < 0 ? -1 : 1;
  // The name keys are made once per entry, not twice per comparison; the entries are sorted as
  // indices and moved once into their places.
  std::vector<std::wstring> keys;
  if (sort.byColumn) {
    keys.reserve(entries.size());
    for (const Platform::FolderEntry& e : entries) keys.push_back(System::textSortKey(e.name));
  }
  std::vector<uint32_t> order(entries.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t ia, uint32_t ib) {
    const Platform::FolderEntry& a = entries[ia];
    const Platform::FolderEntry& b = entries[ib];
    // Tested before the direction is applied, so folders stay ahead of files in a descending order
    // too.
    if (a.folder != b.folder) return a.folder;
    int result = 0;
    if (sort.byColumn && sort.column == ExplorerColumn::Size) {
      result = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    } else if (sort.byColumn && sort.column == ExplorerColumn::Modified) {
      result = a.modified < b.modified ? -1 : a.modified > b.modified ? 1 : 0;
    }
    // Equal sizes or times fall back to the name, which then follows the direction as well.
    if (result == 0 && sort.byColumn) result = System::compareTextSortKeys(keys[ia], keys[ib]);
    // Without a sort column the plain names decide and the direction is ignored. With one, equal
    // keys compare as neither less, and the stable sort keeps them in their incoming order.
    if (result == 0) return sort.byColumn ? false : a.name < b.name;
    return result * direction < 0;
  });
  std::vector<Platform::FolderEntry> sorted;
  sorted.reserve(entries.size());
  for (uint32_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

std::wstring formatEntrySize(const Platform::FolderEntry& entry) {
  if (entry.folder) return L"";
  // Rounds up: 1 byte shows as 1 KB, 1025 bytes as 2 KB, and an empty file as 0 KB.
  const uint64_t kb = (entry.size + 1023) / 1024;
  std::wstring digits = std::to_wstring(kb);
  // Works from the right, so a comma just inserted does not shift the places still to come:
  // "1024000" becomes "1024,000" and then "1,024,000".
  for (int32_t i = static_cast<int32_t>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), L",");
  return digits + L" KB";
}

// Takes microseconds since the epoch and shows them in the local time zone to the minute. A time
// that cannot be converted gives an empty text.
std::wstring formatEntryTime(int64_t microseconds) {
  const std::time_t seconds = static_cast<std::time_t>(microseconds / 1000000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return L"";
  return System::formatString(L"%04d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour, local.tm_min);
}

// ---- the control ----

ExplorerControl::ExplorerControl(Window::WindowControlList& list, const char* section, int32_t x, int32_t y, int32_t w,
                                 int32_t h)
    : WindowControlRenderTarget(list, x, y, w, h),
      config_(section),
      folderPathParameter_(config_, "FolderPath", &folderPath, L""),
      folderViewModeParameter_(config_, "FolderViewMode", &folderViewMode, 4),
      folderIconSizeParameter_(config_, "FolderIconSize", &folderIconSize, 48),
      sortColumnParameter_(config_, "SortColumn", &sortColumn, L""),
      sortDirectionParameter_(config_, "SortDirection", &sortDirection, 1),
      columnNumParameter_(config_, "ColumnNum", &columnNum, 0),
      columnListParameter_(config_, "ColumnList", &columnList, L""),
      columnWidthParameter_(config_, "ColumnWidth", &columnWidth, L""),
      bar_(*this, -Setting::Style::ScrollBarSize, 0, Setting::Style::ScrollBarSize, 0),
      thumbnails_([this] { paint(); }) {
  for (System::Config::Parameter* p : config_.parameters()) p->reset();
  binding_ = std::make_unique<System::Config::Binding>(config_, Setting::SettingService::get().userSettings());
  lineHeight_ = std::max(static_cast<int32_t>(std::ceil(fontEntry(kControl).getLineHeight())), 1);
  // At least 18, so the divisions by it hold and the glyph of rowHeight_ - 6 in the list has 12
  // pixels or more.
  rowHeight_ = std::max(lineHeight_ + 4, 18);
  wantsWheel = true;
  bar_.step = rowHeight_ * kWheelRows;
  bar_.onScroll = [this](ScrollBarControl&, int32_t start) {
    scrollTop = std::max(start, 0);
    updateScrollBar();
    paint();
  };
  listing_ = std::make_unique<Platform::FolderListing>([this](Platform::FolderListing::Result& r) { takeListing(r); });
  // Reads the view state from the parameters only. The folder itself is first listed by
  // initialize(), once resize() finds a visible area.
  loadSetting();
}

ExplorerControl::~ExplorerControl() {
  // The view is copied into the parameters while the binding still exists; a control that never
  // got as far as initialize() saves nothing here.
  if (initialised) saveSetting();
  initialised = false;
  // The threads stop before what their callbacks reach goes.
  listing_.reset();
  monitor_.reset();
  binding_.reset();
}

// 1 and 5 to 8 show the grid; other values, such as the default 4, show the list with columns.
bool ExplorerControl::iconMode() const { return viewMode == 1 || (viewMode >= 5 && viewMode <= 8); }

// Being 0 for the grid lets the hit test, scrolling and paging use the same expressions in both
// modes.
int32_t ExplorerControl::headerHeight() const { return iconMode() ? 0 : rowHeight_ + 2; }

int32_t ExplorerControl::viewWidth() const { return std::max(controlRect.width - Setting::Style::ScrollBarSize, 0); }

int32_t ExplorerControl::cellWidth() const { return std::max(iconSize + 24, 72); }

// Room for the icon, two label lines and 10 pixels of spacing: an icon of 48 with a line height of
// 16 gives 90. paintIcons() puts the icon 4 pixels down and the label 4 pixels below it, so its
// offsets and this sum must change together.
int32_t ExplorerControl::cellHeight() const { return iconSize + 2 * lineHeight_ + 10; }

// At least one column, because row numbers are found by dividing by this.
int32_t ExplorerControl::gridColumns() const { return std::max(viewWidth() / cellWidth(), 1); }

int32_t ExplorerControl::contentHeight() const {
  const auto n = static_cast<int32_t>(items.size());
  if (!iconMode()) return n * rowHeight_;
  // Rounds up to whole rows: 7 items in 3 columns take (7 + 2) / 3 = 3 rows.
  return (n + gridColumns() - 1) / gridColumns() * cellHeight();
}

// ---- settings ----

void ExplorerControl::saveSetting() {
  folderViewMode = viewMode;
  folderIconSize = iconSize;
  if (sort.byColumn) {
    sortColumn = keyTextOfColumn(sort.column);
    sortDirection = sort.direction;
  } else {
    // An empty sortColumn is how loadSetting() recognises a view without a sort column; the stored
    // direction is left as it was.
    sortColumn.clear();
  }
  columnNum = static_cast<int32_t>(columns.size());
  columnList.clear();
  columnWidth.clear();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      columnList += L",";
      columnWidth += L",";
    }
    columnList += keyTextOfColumn(columns[i].id);
    columnWidth += std::to_wstring(std::max(columns[i].width, 0));
  }
}

void ExplorerControl::loadSetting() {
  viewMode = folderViewMode;
  // Values between the steps, such as 50, are kept; just the two ends are enforced.
  iconSize = std::clamp(folderIconSize, kIconSizes[0], kIconSizes[std::size(kIconSizes) - 1]);
  ExplorerColumn c;
  sort.byColumn = !sortColumn.empty() && columnFromKeyText(sortColumn, c);
  if (sort.byColumn) sort.column = c;
  sort.direction = sortDirection < 0 ? -1 : 1;
  std::vector<ViewColumn> parsed;
  // A count of 0 means that no columns were stored, and the default ones are used.
  if (columnNum != 0) {
    const std::vector<std::wstring> keys = splitComma(columnList);
    const std::vector<std::wstring> widths = splitComma(columnWidth);
    // Both lists must have exactly columnNum parts. A negative count turns into a huge unsigned
    // one and matches nothing. One bad key or width rejects the whole stored set, not just that
    // column.
    bool usable = keys.size() == static_cast<size_t>(columnNum) && widths.size() == keys.size();
    for (size_t i = 0; usable && i < keys.size(); ++i) {
      ViewColumn v{};
      usable = columnFromKeyText(keys[i], v.id) && parseInt(widths[i], v.width);
      // A column shown twice is as unusable as an unknown one.
      for (const ViewColumn& p : parsed) usable = usable && p.id != v.id;
      parsed.push_back(v);
    }
    if (!usable) parsed.clear();
  }
  if (parsed.empty()) {
    for (ExplorerColumn d : kDefaultColumns) parsed.push_back({d, 0});
    columnNum = static_cast<int32_t>(parsed.size());
  }
  // A width of 0 or less leaves the column as it is.
  for (ViewColumn& v : parsed) {
    if (v.width > 0) continue;
    // The default width comes first and is then replaced by the present width of the same column,
    // if it is already shown.
    v.width = kDefaultWidths[columnIndex(v.id)];
    for (const ViewColumn& old : columns) {
      if (old.id == v.id) v.width = old.width;
    }
  }
  columns = std::move(parsed);
}

// ---- navigation ----

void ExplorerControl::initialize() {
  if (initialised) return;
  // Set before browsing, so this runs once even if no folder can be opened.
  initialised = true;
  browseToFolder(folderPath);
}

bool ExplorerControl::navigate(const std::wstring& requested, bool remember) {
  // A copy of its own, needed because initialize() passes folderPath itself, which is assigned
  // further down.
  const std::wstring path = normalFolder(requested);
  // Refused before anything changes: after false the folder, the items and the history are as they
  // were, which browseBack() and browseForward() build on.
  if (!isFolder(path)) return false;
  // Pending: the view's state of the old folder is saved before it changes.
  saveSetting();
  // Back and Forward pass false because they move the entries between the two stacks themselves. A
  // new destination makes the forward entries meaningless. Going to the present folder lists it
  // again but adds no history.
  if (remember && !current_.empty() && current_ != path) {
    back_.push_back(current_);
    forward_.clear();
  }
  current_ = path;
  folderPath = path;
  items.clear();
  scrollTop = 0;
  focus_ = anchor_ = -1;
  thumbnails_.cancelWaiting();
  // Replaces the monitor of the old folder, so changes there no longer cause a listing.
  monitor_ = std::make_unique<Platform::FolderMonitor>(narrow(path), [this] { refreshListing(); });
  // Complete.
  if (navigationCallback) navigationCallback(*this);
  // Read after the callback, so parameters that it changes take effect for the new folder, and
  // before refreshListing(), which copies the sort order.
  loadSetting();
  refreshListing();
  updateScrollBar();
  paint();
  return true;
}

// Falls back to the desktop folder when the path is empty or cannot be opened; false means that
// the desktop failed too.
bool ExplorerControl::browseToFolder(const std::wstring& path) {
  if (!path.empty() && navigate(path, true)) return true;
  return navigate(System::toWide(Platform::desktopFolder()), true);
}

// Entries that no longer open are dropped on the way. With A and B behind and C shown, a missing B
// is skipped, A opens and C goes onto the forward stack. The present folder is copied first
// because navigate() overwrites current_.
bool ExplorerControl::browseBack() {
  while (!back_.empty()) {
    const std::wstring target = back_.back();
    back_.pop_back();
    const std::wstring from = current_;
    if (navigate(target, false)) {
      if (!from.empty()) forward_.push_back(from);
      return true;
    }
  }
  return false;
}

bool ExplorerControl::browseForward() {
  while (!forward_.empty()) {
    const std::wstring target = forward_.back();
    forward_.pop_back();
    const std::wstring from = current_;
    if (navigate(target, false)) {
      if (!from.empty()) back_.push_back(from);
      return true;
    }
  }
  return false;
}

bool ExplorerControl::browseParent() {
  if (current_.empty() || current_ == L"/") return false;
  const size_t slash = current_.find_last_of(L'/');
  if (slash == std::wstring::npos) return false;
  // "/home/a" goes to "/home". For "/home" the slash is at 0, where the substring would be empty,
  // so the root is named outright.
  return navigate(slash == 0 ? L"/" : current_.substr(0, slash), true);
}

void ExplorerControl::refreshListing() {
  if (current_.empty()) return;
  // The listing sorts with this copy, so a later change of the sort order cannot disturb one that
  // is under way. The old items stay on show until takeListing() accepts the result.
  const ExplorerSort order = sort;
  listingSerial_ = listing_->start(
      narrow(current_), [order](Platform::FolderListing::Result& r) { sortFolderEntries(r.entries, order); });
}

void ExplorerControl::takeListing(Platform::FolderListing::Result& result) {
  // Only the newest request counts; an older one may still come in after a new folder or order.
  if (result.serial != listingSerial_) return;
  // Selection and focus are carried over by name, since indices change with each listing. Names
  // that are gone lose their selection, and a focused entry that is gone leaves no focus.
  // navigate() has emptied the items, so nothing passes from one folder to another.
  std::vector<std::wstring> selected;
  std::wstring focused =
      focus_ >= 0 && focus_ < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(focus_)].entry.name : L"";
  for (const Item& i : items) {
    if (i.selected) selected.push_back(i.entry.name);
  }
  std::sort(selected.begin(), selected.end());
  std::vector<Item> next;
  next.reserve(result.entries.size());
  focus_ = anchor_ = -1;
  for (Platform::FolderEntry& e : result.entries) {
    Item item;
    // Both name tests must come before the entry is moved into the item below.
    item.selected = std::binary_search(selected.begin(), selected.end(), e.name);
    if (!focused.empty() && e.name == focused) focus_ = anchor_ = static_cast<int32_t>(next.size());
    item.entry = std::move(e);
    next.push_back(std::move(item));
  }
  items = std::move(next);
  updateScrollBar();
  paint();
  if (listingTaken) listingTaken();
}

// ---- geometry ----

int32_t ExplorerControl::itemAt(int32_t x, int32_t y) const {
  if (x < 0 || x >= viewWidth() || y < headerHeight() || y >= controlRect.height) return -1;
  int32_t index;
  if (iconMode()) {
    const int32_t column = x / cellWidth();
    // The strip right of the last whole column belongs to no item: a view 250 wide holds 3 cells
    // of 72, and x from 216 on misses.
    if (column >= gridColumns()) return -1;
    index = (y + scrollTop) / cellHeight() * gridColumns() + column;
  } else {
    index = (y - headerHeight() + scrollTop) / rowHeight_;
  }
  return index < static_cast<int32_t>(items.size()) ? index : -1;
}

Window::MouseRect ExplorerControl::itemRect(int32_t index) const {
  if (iconMode()) {
    return {index % gridColumns() * cellWidth(), index / gridColumns() * cellHeight() - scrollTop, cellWidth(),
            cellHeight()};
  }
  return {0, headerHeight() + index * rowHeight_ - scrollTop, viewWidth(), rowHeight_};
}

int32_t ExplorerControl::columnAt(int32_t x, bool& onEdge) const {
  int32_t left = 0;
  onEdge = false;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int32_t right = left + columns[i].width;
    // The edge is tested before the inside, so the first pixels of the next column still resize
    // the one on their left.
    if (std::abs(x - right) <= kEdgeSlop) {
      onEdge = true;
      return static_cast<int32_t>(i);
    }
    if (x >= left && x < right) return static_cast<int32_t>(i);
    left = right;
  }
  return -1;
}

void ExplorerControl::updateScrollBar() {
  const int32_t visible = std::max(controlRect.height - headerHeight(), 0);
  const int32_t content = contentHeight();
  // Shrinking content or a larger control pulls the position back. The bar's range is inclusive:
  // content of 1000 in a visible height of 300 allows scrollTop up to 700, a view of 700 to 999
  // and a maximum of 999.
  scrollTop = std::clamp(scrollTop, 0, std::max(content - visible, 0));
  bar_.minimum = 0;
  bar_.maximum = std::max(content - 1, 0);
  bar_.step = (iconMode() ? cellHeight() : rowHeight_) * kWheelRows;
  bar_.setViewRange(scrollTop, scrollTop + std::max(visible - 1, 0));
}

void ExplorerControl::scrollBy(int32_t pixels) {
  scrollTop += pixels;
  updateScrollBar();
  paint();
}

// Moves by the least amount: in a control 300 high, a row from 290 to 310 scrolls by 10. Rows
// hidden under the header count as above the view. It does not paint; that is left to the caller.
void ExplorerControl::ensureVisible(int32_t index) {
  if (index < 0) return;
  const Window::MouseRect r = itemRect(index);
  const int32_t top = headerHeight();
  if (r.top < top) {
    scrollTop -= top - r.top;
  } else if (r.top + r.height > controlRect.height) {
    scrollTop += r.top + r.height - controlRect.height;
  }
  updateScrollBar();
}

void ExplorerControl::resize() {
  // The first layout with something to show lists the saved folder.
  if (visible && visibleRect.width > 0 && visibleRect.height > 0) initialize();
  updateScrollBar();
}

// ---- selection ----

void ExplorerControl::selectOnly(int32_t index) {
  for (Item& i : items) i.selected = false;
  if (index >= 0 && index < static_cast<int32_t>(items.size())) items[static_cast<size_t>(index)].selected = true;
  focus_ = anchor_ = index;
  ensureVisible(index);
}

// Both ends are included and may come in either order; items outside the range are deselected.
// Focus and anchor are left to the caller.
void ExplorerControl::selectRange(int32_t from, int32_t to) {
  if (from > to) std::swap(from, to);
  for (size_t i = 0; i < items.size(); ++i) {
    const auto k = static_cast<int32_t>(i);
    items[i].selected = k >= from && k <= to;
  }
}

void ExplorerControl::moveFocus(int32_t index, bool extend) {
  if (items.empty()) return;
  index = std::clamp(index, 0, static_cast<int32_t>(items.size()) - 1);
  // The anchor stays while the focus moves, so with the anchor at 5, extending to 8 and then to 3
  // selects 5 to 8 and then 3 to 5. Without an anchor this is a plain move.
  if (extend && anchor_ >= 0) {
    selectRange(anchor_, index);
    focus_ = index;
    ensureVisible(index);
  } else {
    selectOnly(index);
  }
  paint();
}

std::vector<std::wstring> ExplorerControl::selectedPaths() const {
  std::vector<std::wstring> paths;
  for (const Item& i : items) {
    if (i.selected) paths.push_back(childPath(current_, i.entry.name));
  }
  return paths;
}

void ExplorerControl::openItem(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(items.size())) return;
  const Item& item = items[static_cast<size_t>(index)];
  // The path is built before navigate(), which empties items and so ends the life of the entry
  // referred to here.
  const std::wstring path = childPath(current_, item.entry.name);
  if (item.entry.folder) {
    navigate(path, true);
  } else {
    (void)Platform::openWithDesktop(narrow(path));
  }
}

void ExplorerControl::setSort(ExplorerColumn column) {
  // A second choice of the same column reverses it; another column starts ascending. The items are
  // not sorted here but arrive in the new order with the next listing.
  if (sort.byColumn && sort.column == column) {
    sort.direction = -sort.direction;
  } else {
    sort.byColumn = true;
    sort.column = column;
    sort.direction = 1;
  }
  refreshListing();
}

// ---- mouse and keys ----

void ExplorerControl::onLeftDown(int32_t x, int32_t y) {
  if (service) service->setFocusTarget(this, false);
  // Control coordinates from those of the visible part.
  x += visibleRect.left - controlRect.left;
  y += visibleRect.top - controlRect.top;
  pressX_ = x;
  pressY_ = y;
  dragging_ = false;
  pressItem_ = -1;
  // The drag moves come in control coordinates too.
  if (service)
    service->beginDrag(controlRect.left - visibleRect.left, controlRect.top - visibleRect.top, service->defaultCursor);
  if (y < headerHeight()) {
    bool edge = false;
    const int32_t c = columnAt(x, edge);
    press_ = c < 0 ? Press::Empty : edge ? Press::ColumnEdge : Press::Header;
    // Kept for a plain header press too: onLeftUp() sorts only if the release is over this same
    // column.
    resizeColumn_ = c;
    if (c >= 0) resizeStartWidth_ = columns[static_cast<size_t>(c)].width;
    return;
  }
  const int32_t index = itemAt(x, y);
  if (index < 0) {
    press_ = Press::Empty;
    // A plain press on empty space clears the selection; with Control held it stays, so a missed
    // click does not lose it.
    if (service && !service->system().isKeyDown(Platform::VirtualKey::Control)) {
      for (Item& i : items) i.selected = false;
      paint();
    }
    return;
  }
  press_ = Press::Item;
  pressItem_ = index;
  if (service && service->doubleClick) {
    // Cleared so that the coming release and moves do nothing, and left at once because opening a
    // folder empties items.
    press_ = Press::None;
    openItem(index);
    return;
  }
  Item& item = items[static_cast<size_t>(index)];
  // Taken before the selection changes below; onLeftUp() needs to know how the item stood when it
  // was pressed.
  pressWasSelected_ = item.selected;
  const bool ctrl = service && service->system().isKeyDown(Platform::VirtualKey::Control);
  const bool shift = service && service->system().isKeyDown(Platform::VirtualKey::Shift);
  // Shift is tested before Control and leaves the anchor where it was, so the range can be changed
  // again from the same start.
  if (shift && anchor_ >= 0) {
    selectRange(anchor_, index);
    focus_ = index;
  } else if (ctrl) {
    item.selected = !item.selected;
    focus_ = anchor_ = index;
  } else if (!item.selected) {
    // A press on a selected item keeps the selection, so that all of it can be dragged.
    selectOnly(index);
  } else {
    focus_ = anchor_ = index;
  }
  paint();
}

void ExplorerControl::onDragMove(int32_t x, int32_t y) {
  switch (press_) {
    case Press::ColumnEdge: {
      ViewColumn& c = columns[static_cast<size_t>(resizeColumn_)];
      // Reckoned from the width at the press, not from the last move, so rounding or the minimum
      // cannot add up: pressed at 239 with a width of 240, x = 300 gives 301.
      c.width = std::max(resizeStartWidth_ + x - pressX_, kMinimumColumnWidth);
      // These layouts were trimmed to the old width; layoutOf() makes new ones as the rows are
      // painted.
      for (Item& i : items) i.layouts[columnIndex(c.id)].reset();
      paint();
      break;
    }
    case Press::Item: {
      // Four pixels along either axis start the drag, so a slightly shaky click stays a click.
      // dragging_ limits it to one drag per press.
      if (dragging_ || (std::abs(x - pressX_) < kDragThreshold && std::abs(y - pressY_) < kDragThreshold)) break;
      dragging_ = true;
      std::vector<std::string> paths;
      for (const std::wstring& p : selectedPaths()) paths.push_back(narrow(p));
      // Cleared before the drag begins, so that the release is not taken for a click.
      press_ = Press::None;
      // Nothing waits for the drag's end: the control may be gone by then.
      if (!paths.empty()) (void)Platform::beginFileDrag(window, paths, {});
      break;
    }
    default: break;
  }
}

void ExplorerControl::onLeftUp(int32_t x, int32_t y) {
  x += visibleRect.left - controlRect.left;
  y += visibleRect.top - controlRect.top;
  const Press press = press_;
  press_ = Press::None;
  if (press == Press::Header && resizeColumn_ >= 0) {
    bool edge = false;
    if (columnAt(x, edge) == resizeColumn_ && y < headerHeight())
      setSort(columns[static_cast<size_t>(resizeColumn_)].id);
    return;
  }
  // A click on one of several selected items selects it alone, once it is clear it was no drag.
  if (press == Press::Item && pressWasSelected_ && itemAt(x, y) == pressItem_ && service &&
      !service->system().isKeyDown(Platform::VirtualKey::Control) &&
      !service->system().isKeyDown(Platform::VirtualKey::Shift)) {
    selectOnly(pressItem_);
    paint();
  }
}

void ExplorerControl::onPressCancelled() { press_ = Press::None; }

void ExplorerControl::onWheel(int32_t, int32_t, int32_t delta) {
  if (service && service->system().isKeyDown(Platform::VirtualKey::Control)) {
    // Steps the icon size through the sizes of the grid.
    const auto* at = std::lower_bound(std::begin(kIconSizes), std::end(kIconSizes), iconSize);
    // The search finds the first step not below the present size. From 48, up gives 64 and down
    // gives 32; from 50 it starts at 64, so up gives 96 and down gives 48.
    size_t i = static_cast<size_t>(at - std::begin(kIconSizes));
    if (delta > 0 && i + 1 < std::size(kIconSizes)) ++i;
    if (delta < 0 && i > 0) --i;
    iconSize = kIconSizes[std::min(i, std::size(kIconSizes) - 1)];
    updateScrollBar();
    paint();
    return;
  }
  const int32_t step = (iconMode() ? cellHeight() : rowHeight_) * kWheelRows;
  // One notch is 120 units and moves three rows; turning the wheel up lowers scrollTop. With rows
  // of 18, a delta of 240 scrolls up by 108 pixels, and scrollBy() limits the result.
  scrollBy(-delta / 120 * step);
}

bool ExplorerControl::onKeyDown(uint32_t key) {
  namespace VK = Platform::VirtualKey;
  const bool shift = service && service->system().isKeyDown(VK::Shift);
  const int32_t n = static_cast<int32_t>(items.size());
  const int32_t across = iconMode() ? gridColumns() : 1;
  // The whole rows that fit, at least one, times the columns, so paging in the grid keeps the
  // column.
  const int32_t page =
      std::max((controlRect.height - headerHeight()) / (iconMode() ? cellHeight() : rowHeight_), 1) * across;
  switch (key) {
    case VK::Return: openItem(focus_); return true;
    case VK::Back: browseParent(); return true;
    case VK::Up: moveFocus(focus_ < 0 ? 0 : focus_ - across, shift); return true;
    case VK::Down: moveFocus(focus_ < 0 ? 0 : focus_ + across, shift); return true;
    case VK::Left:
      // In the list these keys have no use and are reported as not handled.
      if (!iconMode()) return false;
      moveFocus(focus_ - 1, shift);
      return true;
    case VK::Right:
      if (!iconMode()) return false;
      moveFocus(focus_ + 1, shift);
      return true;
    case VK::Home: moveFocus(0, shift); return true;
    case VK::End: moveFocus(n - 1, shift); return true;
    case VK::Prior: moveFocus(focus_ - page, shift); return true;
    case VK::Next: moveFocus(focus_ + page, shift); return true;
    default: return false;
  }
}

bool ExplorerControl::onSysKeyDown(uint32_t key) {
  // Reports the key as handled even when there is no history to go to.
  if (key == Platform::VirtualKey::Left) return browseBack() || true;
  if (key == Platform::VirtualKey::Right) return browseForward() || true;
  return false;
}

// ---- painting ----

Platform::Draw::TextLayout& ExplorerControl::layoutOf(Item& item, int32_t column, float width) {
  std::shared_ptr<Platform::Draw::TextLayout>& layout = item.layouts[column];
  // Layouts are made on first painting and kept until the width differs. The grid and the name
  // column share slot 0 with different widths, so changing the mode rebuilds the name. The text is
  // never compared: takeListing() makes new items, and their slots start without layouts.
  if (!layout || layout->getMaxWidth() != width) {
    const std::wstring text = column == 0   ? item.entry.name
                              : column == 1 ? formatEntrySize(item.entry)
                                            : formatEntryTime(item.entry.modified);
    Resource::TextFormat& format = fontEntry(kControl);
    layout = std::make_shared<Platform::Draw::TextLayout>(text, *format.get(), width, static_cast<float>(lineHeight_));
    Resource::TextLayout::setTrimming(*layout, width, format.getTrimmingSign());
  }
  return *layout;
}

// Drawn in fractions of size: a folder is a tab over 45% of the width above a full-width body, a
// file an outlined page 70% wide.
void ExplorerControl::paintGlyph(const Item& item, float x, float y, float size) {
  Platform::Draw::Brush& frame = brushes[Window::StyleBrushList::Border];
  if (item.entry.folder) {
    fillRectangle(x, y + size * 0.15f, x + size * 0.45f, y + size * 0.3f, folderBrush_);
    fillRectangle(x, y + size * 0.3f, x + size, y + size * 0.9f, folderBrush_);
  } else {
    fillRectangle(x + size * 0.15f, y, x + size * 0.85f, y + size, fileBrush_);
    drawRectangle(static_cast<int32_t>(x + size * 0.15f), static_cast<int32_t>(y),
                  static_cast<int32_t>(x + size * 0.85f), static_cast<int32_t>(y + size), frame, 1.0f);
  }
}

void ExplorerControl::paintDetails() {
  Platform::Draw::Brush& text = brushes[Window::StyleBrushList::Text];
  const int32_t header = headerHeight();
  const int32_t width = viewWidth();
  const auto first = std::max(scrollTop / rowHeight_, 0);
  // One past the last row, counting one that is partly visible. With scrollTop 50, rows of 20 and
  // 300 pixels below the header, rows 2 to 17 are painted.
  const auto last =
      std::min(static_cast<int32_t>(items.size()), (scrollTop + controlRect.height - header) / rowHeight_ + 1);
  const float glyph = static_cast<float>(rowHeight_ - 6);
  for (int32_t i = first; i < last; ++i) {
    Item& item = items[static_cast<size_t>(i)];
    const int32_t top = header + i * rowHeight_ - scrollTop;
    if (item.selected) {
      fillRectangle(0, static_cast<float>(top), static_cast<float>(width), static_cast<float>(top + rowHeight_),
                    brushes[Window::StyleBrushList::GroupingSelect]);
    }
    if (i == focus_ && focused)
      drawRectangle(0, top, width, top + rowHeight_, brushes[Window::StyleBrushList::BorderFocus], 1.0f);
    int32_t left = 0;
    const float textTop = static_cast<float>(top + (rowHeight_ - lineHeight_) / 2);
    for (const ViewColumn& c : columns) {
      const int32_t k = columnIndex(c.id);
      float x = static_cast<float>(left + 4);
      // A narrow name column may have no room left beside the glyph: a width of 24 leaves 16, less
      // a glyph of at least 12 and its gap of 4. The text is then left out.
      float room = static_cast<float>(c.width - 8);
      if (k == 0) {
        paintGlyph(item, x, static_cast<float>(top + 3), glyph);
        x += glyph + 4;
        room -= glyph + 4;
      }
      if (room > 0) drawTextLayout(x, textTop, layoutOf(item, k, room), text);
      left += c.width;
    }
  }
  // The header over the rows.
  fillRectangle(0, 0, static_cast<float>(width), static_cast<float>(header), brushes[Window::StyleBrushList::Grouping]);
  int32_t left = 0;
  Platform::Draw::TextFormat& format = controlFormat();
  for (const ViewColumn& c : columns) {
    std::wstring title = kColumnTitles[columnIndex(c.id)];
    if (sort.byColumn && sort.column == c.id) title += sort.direction > 0 ? L" ▲" : L" ▼";
    drawText(title.c_str(), format, text, left + 4, (header - lineHeight_) / 2, std::max(c.width - 8, 0), lineHeight_);
    left += c.width;
    // Half a pixel back, so the one pixel line fills the column's last pixel instead of straddling
    // two.
    drawLine(static_cast<float>(left) - 0.5f, 0, static_cast<float>(left) - 0.5f, static_cast<float>(header),
             brushes[Window::StyleBrushList::Border], 1.0f);
  }
  drawLine(0, static_cast<float>(header) - 0.5f, static_cast<float>(width), static_cast<float>(header) - 0.5f,
           brushes[Window::StyleBrushList::Border], 1.0f);
}

void ExplorerControl::paintIcons() {
  Platform::Draw::Brush& text = brushes[Window::StyleBrushList::Text];
  const int32_t n = gridColumns();
  const int32_t cw = cellWidth(), ch = cellHeight();
  const int32_t firstRow = scrollTop / ch;
  const int32_t lastRow = (scrollTop + controlRect.height) / ch + 1;
  const auto size = static_cast<float>(iconSize);
  for (int32_t row = firstRow; row < lastRow; ++row) {
    for (int32_t column = 0; column < n; ++column) {
      const int32_t i = row * n + column;
      // Indices only grow from here, so the first one past the end finishes the whole grid.
      if (i >= static_cast<int32_t>(items.size())) return;
      Item& item = items[static_cast<size_t>(i)];
      const auto x = static_cast<float>(column * cw);
      const auto y = static_cast<float>(row * ch - scrollTop);
      if (item.selected) {
        fillRectangle(x + 1, y + 1, x + static_cast<float>(cw) - 1, y + static_cast<float>(ch) - 1,
                      brushes[Window::StyleBrushList::GroupingSelect]);
      }
      const float left = x + (static_cast<float>(cw) - size) / 2;
      const std::wstring path = childPath(current_, item.entry.name);
      Platform::Draw::Bitmap* thumbnail = !item.entry.folder && ExplorerThumbnails::wanted(path)
                                              ? thumbnails_.find(path, item.entry.modified, iconSize)
                                              : nullptr;
      if (thumbnail) {
        const auto bw = static_cast<float>(thumbnail->width()), bh = static_cast<float>(thumbnail->height());
        // The longer side becomes the icon size and the shorter one is centred: 200 x 100 at size
        // 48 gives 48 x 24, placed 12 pixels down. Smaller pictures are enlarged. The 1.0 prevents
        // a division by zero.
        const float scale = size / std::max({bw, bh, 1.0f});
        const float w = bw * scale, h = bh * scale;
        drawBitmap(*thumbnail, left + (size - w) / 2, y + 4 + (size - h) / 2, left + (size + w) / 2,
                   y + 4 + (size + h) / 2, 1.0f, Platform::Draw::Interpolation::Linear);
      } else {
        paintGlyph(item, left, y + 4, size);
      }
      Platform::Draw::TextLayout& label = layoutOf(item, 0, static_cast<float>(cw - 8));
      drawTextLayout(x + 4, y + 8 + size, label, text);
    }
  }
}

void ExplorerControl::paint() {
  if (!canPaint(*this)) return;
  {
    PaintScope scope(*this);
    fillArea(brushes[Window::StyleBrushList::Background]);
    if (iconMode()) {
      paintIcons();
    } else {
      paintDetails();
    }
  }
  // The inner block has ended this control's paint scope by now; the bar is a control of its own
  // and paints itself.
  bar_.paint();
}

}  // namespace Control
