#include "platform/window/FileChooser.h"

#include <fnmatch.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"

namespace Platform::FileChooser {

namespace {

// The extra widget: a grid of one text and one button per row.
class ChooserPanel final : public Panel {
 public:
  ChooserPanel(GtkWidget* dialog, const std::vector<PanelRow>& rows, const PanelHandlers& handlers)
      : dialog_(dialog), handlers_(handlers), grid_(gtk_grid_new()) {
    gtk_grid_set_row_spacing(GTK_GRID(grid_), 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid_), 8);
    for (const PanelRow& row : rows) {
      GtkWidget* text = gtk_label_new("");
      gtk_label_set_xalign(GTK_LABEL(text), 1.0f);
      gtk_label_set_ellipsize(GTK_LABEL(text), PANGO_ELLIPSIZE_END);
      gtk_widget_set_hexpand(text, TRUE);
      GtkWidget* button = gtk_button_new_with_label(Encoding::wideToDisplayUtf8(row.buttonText).c_str());
      g_object_set_data(G_OBJECT(button), "panel-id", GINT_TO_POINTER(row.buttonId));
      g_signal_connect(
          button, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
            static_cast<ChooserPanel*>(self)->press(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "panel-id")));
          }),
          this);
      const auto at = static_cast<gint>(rows_.size());
      gtk_grid_attach(GTK_GRID(grid_), text, 0, at, 1, 1);
      gtk_grid_attach(GTK_GRID(grid_), button, 1, at, 1, 1);
      rows_.push_back({row.textId, row.buttonId, text, button});
    }
    gtk_widget_show_all(grid_);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(dialog_), grid_);
  }

  void setText(int32_t id, const std::wstring& text) override {
    for (const Row& row : rows_) {
      if (row.textId == id) gtk_label_set_text(GTK_LABEL(row.text), Encoding::wideToDisplayUtf8(text).c_str());
      if (row.buttonId == id) gtk_button_set_label(GTK_BUTTON(row.button), Encoding::wideToDisplayUtf8(text).c_str());
    }
  }
  std::wstring getText(int32_t id) const override {
    for (const Row& row : rows_) {
      if (row.textId == id) return wideText(gtk_label_get_text(GTK_LABEL(row.text)));
      if (row.buttonId == id) return wideText(gtk_button_get_label(GTK_BUTTON(row.button)));
    }
    return {};
  }
  void setRowVisible(size_t row, bool visible) override {
    if (row >= rows_.size()) return;
    gtk_widget_set_visible(rows_[row].text, visible);
    gtk_widget_set_visible(rows_[row].button, visible);
  }
  bool isRowVisible(size_t row) const override {
    return row < rows_.size() && gtk_widget_get_visible(rows_[row].button);
  }
  void* toolkitWindow() const override { return dialog_; }

  void press(int32_t buttonId) {
    if (handlers_.command) MainLoop::guard([&] { handlers_.command(*this, buttonId); });
  }
  void describe(OpenChooser& entry) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
      entry.panelTexts.emplace_back(rows_[i].textId, getText(rows_[i].textId));
      entry.panelTexts.emplace_back(rows_[i].buttonId, getText(rows_[i].buttonId));
      entry.panelRows.push_back(isRowVisible(i));
    }
  }
  bool hasButton(int32_t id) const {
    return std::any_of(rows_.begin(), rows_.end(), [id](const Row& row) { return row.buttonId == id; });
  }

 private:
  static std::wstring wideText(const char* text) { return text ? Encoding::utf8ToWide(text) : std::wstring(); }

  struct Row {
    int32_t textId, buttonId;
    GtkWidget* text;
    GtkWidget* button;
  };
  GtkWidget* dialog_;
  const PanelHandlers& handlers_;
  GtkWidget* grid_;
  std::vector<Row> rows_;
};

struct Open {
  GtkWidget* dialog;
  Mode mode;
  std::wstring title;
  std::vector<GtkFileFilter*> filters;
  std::optional<std::wstring> answered;  // by acceptPath
  std::unique_ptr<ChooserPanel> panel;
};

std::vector<Open*>& openList() {
  static std::vector<Open*> list;
  return list;
}

// Paths go to the chooser as the file system's bytes; labels, titles and the typed name as the
// toolkit's UTF-8.
std::string narrow(const std::wstring& path) { return Encoding::wideToUtf8(path); }
std::string display(const std::wstring& text) { return Encoding::wideToDisplayUtf8(text); }

// The chooser's paths, as the file system's bytes: a name that is no UTF-8 keeps its bytes.
std::wstring wide(const char* text) { return text ? Encoding::utf8ToWideKeepingBytes(text) : std::wstring(); }

std::wstring takeWide(gchar* text) {
  std::wstring result = wide(text);
  g_free(text);
  return result;
}

// "*.*" and "*" take every name, as the desktop's own pickers do; other patterns are globs.
gboolean matchesPatterns(const GtkFileFilterInfo* info, gpointer data) {
  const auto* patterns = static_cast<const std::vector<std::string>*>(data);
  const char* name = info->display_name;
  if (!name) return FALSE;
  for (const std::string& pattern : *patterns) {
    if (pattern == "*.*" || pattern == "*") return TRUE;
    if (fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0) return TRUE;
  }
  return FALSE;
}

void freePatterns(gpointer data) { delete static_cast<std::vector<std::string>*>(data); }

GtkFileFilter* makeFilter(const Filter& filter) {
  GtkFileFilter* gtkFilter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtkFilter, display(filter.label).c_str());
  auto* patterns = new std::vector<std::string>();
  for (const std::wstring& pattern : filter.patterns) patterns->push_back(display(pattern));
  gtk_file_filter_add_custom(gtkFilter, GTK_FILE_FILTER_DISPLAY_NAME, matchesPatterns, patterns, freePatterns);
  return gtkFilter;
}

int32_t shownFilter(const Open& open) {
  GtkFileFilter* current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(open.dialog));
  const auto it = std::find(open.filters.begin(), open.filters.end(), current);
  return it == open.filters.end() ? -1 : static_cast<int32_t>(it - open.filters.begin());
}

bool isFolder(const std::wstring& path) {
  return !path.empty() && g_file_test(narrow(path).c_str(), G_FILE_TEST_IS_DIR);
}

}  // namespace

std::optional<std::wstring> show(const Request& request) {
  if (!MainLoop::toolkitReady()) return std::nullopt;
  const GtkFileChooserAction action = request.mode == Mode::Save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : request.mode == Mode::Folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = request.mode == Mode::Save ? "_Save" : request.mode == Mode::Folder ? "_Select" : "_Open";
  GtkWindow* owner = request.owner ? GTK_WINDOW(request.owner) : nullptr;
  const std::string title = request.title.empty() ? std::string(request.mode == Mode::Save     ? "Save File"
                                                                : request.mode == Mode::Folder ? "Select Folder"
                                                                                               : "Open File")
                                                  : display(request.title);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), owner, action, "_Cancel", GTK_RESPONSE_CANCEL, accept,
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (owner) gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);

  Open open{dialog, request.mode, request.title, {}, std::nullopt, nullptr};
  for (const Filter& filter : request.filters) {
    GtkFileFilter* gtkFilter = makeFilter(filter);
    open.filters.push_back(gtkFilter);
    gtk_file_chooser_add_filter(chooser, gtkFilter);
  }
  if (!open.filters.empty()) {
    const size_t index =
        std::clamp<size_t>(static_cast<size_t>(std::max(request.selectedFilter, 0)), 0, open.filters.size() - 1);
    gtk_file_chooser_set_filter(chooser, open.filters[index]);
  }
  if (isFolder(request.folder)) gtk_file_chooser_set_current_folder(chooser, narrow(request.folder).c_str());
  if (!request.name.empty()) {
    if (request.mode == Mode::Save) {
      gtk_file_chooser_set_current_name(chooser, display(request.name).c_str());
    } else if (request.mode == Mode::Open) {
      gtk_file_chooser_select_filename(chooser, narrow(request.name).c_str());
    }
  }

  if (!request.panel.empty()) {
    open.panel = std::make_unique<ChooserPanel>(dialog, request.panel, request.panelHandlers);
    // A failure while it is filled closes nothing yet: it leaves through the loop afterwards.
    if (request.panelHandlers.created) MainLoop::guard([&] { request.panelHandlers.created(*open.panel); });
  }

  openList().push_back(&open);
  std::optional<std::wstring> result;
  // gtk_dialog_run spins a nested loop; an accepted path that the caller refuses keeps it open.
  while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    const std::wstring path =
        open.answered ? *std::exchange(open.answered, std::nullopt) : takeWide(gtk_file_chooser_get_filename(chooser));
    if (path.empty()) continue;
    if (!request.accept) {
      result = path;
      break;
    }
    result = request.accept(path, shownFilter(open));
    if (result) break;
    // A question asked meanwhile gave the focus back to the owner: the chooser takes it again.
    gtk_window_present(GTK_WINDOW(dialog));
  }
  std::erase(openList(), &open);
  if (open.panel && request.panelHandlers.destroyed) MainLoop::guard([&] { request.panelHandlers.destroyed(); });
  open.panel.reset();
  gtk_widget_destroy(dialog);
  if (owner) gtk_window_present(owner);
  return result;
}

std::vector<OpenChooser> openChoosers() {
  std::vector<OpenChooser> list;
  for (const Open* open : openList()) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->dialog);
    OpenChooser entry{open->mode, open->title,        takeWide(gtk_file_chooser_get_current_folder(chooser)),
                      {},         shownFilter(*open), {},
                      {}};
    if (open->mode == Mode::Save) entry.name = takeWide(gtk_file_chooser_get_current_name(chooser));
    if (open->panel) open->panel->describe(entry);
    list.push_back(std::move(entry));
  }
  return list;
}

bool acceptPath(const std::wstring& path) {
  if (openList().empty()) return false;
  Open& open = *openList().back();
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open.dialog);
  if (open.mode == Mode::Save) {
    gchar* base = g_path_get_basename(narrow(path).c_str());
    gtk_file_chooser_set_current_name(chooser, Encoding::displayUtf8(base).c_str());
    g_free(base);
  }
  // The chooser loads folders in the background; the answer is taken as typed.
  open.answered = path;
  gtk_dialog_response(GTK_DIALOG(open.dialog), GTK_RESPONSE_ACCEPT);
  return true;
}

bool cancel() {
  if (openList().empty()) return false;
  gtk_dialog_response(GTK_DIALOG(openList().back()->dialog), GTK_RESPONSE_CANCEL);
  return true;
}

bool pressPanelButton(int32_t buttonId) {
  if (openList().empty() || !openList().back()->panel || !openList().back()->panel->hasButton(buttonId)) return false;
  openList().back()->panel->press(buttonId);
  return true;
}

void closeAll() {
  for (Open* open : std::vector<Open*>(openList())) gtk_dialog_response(GTK_DIALOG(open->dialog), GTK_RESPONSE_CANCEL);
}

}  // namespace Platform::FileChooser
