#include "platform/window/FolderListing.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"

namespace Platform {

namespace {

struct ObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

int errnoOf(const GError* e) {
  if (!e || e->domain != G_IO_ERROR) return EIO;
  switch (e->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_CANCELLED: return ECANCELED;
    default: return EIO;
  }
}

// Hidden entries are told by their names here (dot-files and the folder's ".hidden" list), not by
// asking GIO for each entry's hidden flag, which costs as much as the rest of the query together.
constexpr const char* kAttributes =
    G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE
                                   "," G_FILE_ATTRIBUTE_TIME_MODIFIED "," G_FILE_ATTRIBUTE_TIME_MODIFIED_USEC;

// The names the folder's ".hidden" file lists, one a line, as the desktop's file managers read it.
std::unordered_set<std::string> hiddenNames(const std::string& folder) {
  std::unordered_set<std::string> names;
  gchar* contents = nullptr;
  const std::string file = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + ".hidden";
  if (!g_file_get_contents(file.c_str(), &contents, nullptr, nullptr)) return names;
  const std::string_view text(contents);  // up to the first NUL, as GLib splits it
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) names.emplace(text.substr(start, end - start));
    start = end + 1;
  }
  g_free(contents);
  return names;
}

}  // namespace

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, int& error, std::string& message) {
  entries.clear();
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* raw = nullptr;
  GObjectPtr<GFileEnumerator> e(
      g_file_enumerate_children(file.get(), kAttributes, G_FILE_QUERY_INFO_NONE, nullptr, &raw));
  ErrorPtr failure(raw);
  if (!e) {
    error = errnoOf(failure.get());
    message = failure ? failure->message : "g_file_enumerate_children";
    return false;
  }
  const std::unordered_set<std::string> hidden = hiddenNames(path);
  for (;;) {
    raw = nullptr;
    GObjectPtr<GFileInfo> info(g_file_enumerator_next_file(e.get(), nullptr, &raw));
    failure.reset(raw);
    if (!info) break;
    const char* name = g_file_info_get_name(info.get());
    if (!name || name[0] == '.' || (!hidden.empty() && hidden.count(name))) continue;
    FolderEntry entry;
    entry.name = Encoding::utf8ToWideKeepingBytes(name);
    entry.folder = g_file_info_get_file_type(info.get()) == G_FILE_TYPE_DIRECTORY;
    entry.size = entry.folder ? 0 : static_cast<uint64_t>(g_file_info_get_size(info.get()));
    entry.modified =
        static_cast<int64_t>(g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED)) * 1000000 +
        g_file_info_get_attribute_uint32(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED_USEC);
    entries.push_back(std::move(entry));
  }
  if (failure) {
    error = errnoOf(failure.get());
    message = failure->message;
    return false;
  }
  error = 0;
  message.clear();
  return true;
}

// ---- the listing thread ----

// What the handed-over listings reach their owner through; owner is cleared by the destructor. Only
// the UI thread touches owner.
struct FolderListing::Shared {
  FolderListing* owner = nullptr;
  Done done;
};

namespace {

struct Delivery {
  std::shared_ptr<void> shared;
  FolderListing::Result result;
  std::exception_ptr failure;
};

}  // namespace

FolderListing::FolderListing(Done done) : shared_(std::make_shared<Shared>()) {
  shared_->owner = this;
  shared_->done = std::move(done);
  thread_ = std::thread([this] { run(); });
}

FolderListing::~FolderListing() {
  shared_->owner = nullptr;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

uint64_t FolderListing::start(const std::string& path, Prepare prepare) {
  uint64_t serial;
  {
    std::lock_guard lock(mutex_);
    serial = ++serial_;
    request_ = Request{serial, path, std::move(prepare)};
    pending_ = true;
  }
  wake_.notify_one();
  return serial;
}

void FolderListing::run() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_; });
      if (stop_) return;
      request = std::move(request_);
      pending_ = false;
    }
    auto delivery = std::make_unique<Delivery>();
    delivery->shared = shared_;
    Result& r = delivery->result;
    r.serial = request.serial;
    r.path = request.path;
    r.ok = listFolder(request.path, r.entries, r.error, r.message);
    try {
      if (request.prepare) request.prepare(r);
    } catch (...) {
      delivery->failure = std::current_exception();
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          std::unique_ptr<Delivery> d(static_cast<Delivery*>(data));
          auto* shared = static_cast<Shared*>(d->shared.get());
          if (!shared->owner) return G_SOURCE_REMOVE;
          MainLoop::guard([&] {
            if (d->failure) std::rethrow_exception(d->failure);
            shared->done(d->result);
          });
          return G_SOURCE_REMOVE;
        },
        delivery.release(), nullptr);
  }
}

// ---- the monitor ----

struct FolderMonitor::Handler {
  std::function<void()> changed;
};

namespace {

void onChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
  switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT: break;
    default: return;
  }
  auto* handler = static_cast<FolderMonitor::Handler*>(data);
  MainLoop::guard([&] { handler->changed(); });
}

}  // namespace

FolderMonitor::FolderMonitor(const std::string& path, std::function<void()> changed)
    : handler_(std::make_unique<Handler>(Handler{std::move(changed)})) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* raw = nullptr;
  GFileMonitor* monitor = g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &raw);
  ErrorPtr failure(raw);
  if (!monitor) return;
  monitor_ = monitor;
  g_signal_connect(monitor, "changed", G_CALLBACK(onChanged), handler_.get());
}

FolderMonitor::~FolderMonitor() {
  if (!monitor_) return;
  auto* monitor = static_cast<GFileMonitor*>(monitor_);
  g_signal_handlers_disconnect_by_data(monitor, handler_.get());
  g_file_monitor_cancel(monitor);
  g_object_unref(monitor);
}

// ---- the desktop ----

std::string desktopFolder() {
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  if (desktop && g_file_test(desktop, G_FILE_TEST_IS_DIR)) return desktop;
  return g_get_home_dir();
}

bool openWithDesktop(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  gchar* uri = g_file_get_uri(file.get());
  GError* raw = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &raw);
  ErrorPtr failure(raw);
  g_free(uri);
  if (!ok) errno = errnoOf(failure.get());
  return ok != FALSE;
}

}  // namespace Platform
