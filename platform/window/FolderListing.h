#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Folders of the local file system through GIO: listings made off the UI thread, change monitors
// on the UI thread's loop, the desktop's folder and applications.
namespace Platform {

struct FolderEntry {
  std::wstring name;
  bool folder = false;
  uint64_t size = 0;
  int64_t modified = 0;  // microseconds since the epoch
};

// One folder's entries, hidden ones (dot-files) left out, in the file system's order. False with
// error (an errno value) and message when the folder cannot be read. Blocks: not on the UI thread.
[[nodiscard]] bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, int& error,
                              std::string& message);

// Lists folders on a thread of its own and hands each listing to the UI thread's loop. A request
// that waits while another is read is replaced by the next one; a listing of a request replaced
// while it was read is still handed over (serials tell them apart).
// Threads: construction, start() and destruction on the UI thread; prepare runs on the listing
// thread, done on the UI thread, never after destruction. An exception thrown by either ends the
// loop as every callback of the layer does.
class FolderListing {
 public:
  struct Result {
    uint64_t serial = 0;
    std::string path;
    bool ok = false;
    int error = 0;
    std::string message;
    std::vector<FolderEntry> entries;
  };
  using Prepare = std::function<void(Result&)>;
  using Done = std::function<void(Result&)>;

  explicit FolderListing(Done done);
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // Returns the request's serial.
  uint64_t start(const std::string& path, Prepare prepare);

 private:
  struct Request {
    uint64_t serial = 0;
    std::string path;
    Prepare prepare;
  };
  struct Shared;

  void run();

  std::shared_ptr<Shared> shared_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool pending_ = false;
  Request request_;
  uint64_t serial_ = 0;
  std::thread thread_;
};

// Calls changed on the UI thread whenever an entry of the folder is created, deleted, renamed or
// changed. A folder that cannot be watched gives a monitor that never calls (active() false).
class FolderMonitor {
 public:
  FolderMonitor(const std::string& path, std::function<void()> changed);
  ~FolderMonitor();
  FolderMonitor(const FolderMonitor&) = delete;
  FolderMonitor& operator=(const FolderMonitor&) = delete;

  bool active() const { return monitor_ != nullptr; }

  struct Handler;

 private:
  void* monitor_ = nullptr;  // GFileMonitor
  std::unique_ptr<Handler> handler_;
};

// The desktop folder of the XDG user directories; the home folder when there is none.
std::string desktopFolder();
// Opens a file or folder in the desktop's application for it. False when none could be started.
[[nodiscard]] bool openWithDesktop(const std::string& path);

}  // namespace Platform
