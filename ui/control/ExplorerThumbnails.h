#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "graphics/ComResource.h"
#include "graphics/ImageBuffer.h"
#include "platform/draw/Bitmap.h"

namespace Control {

// The thumbnails of the picture and movie files a folder view shows, made on a thread of their own
// through the image service (pictures) and the input readers (a movie's first frame), kept as
// bitmaps.
// Cache: key = the file's path and modification time, so a changed file is made again; budget
// kBudget bitmaps; the least recently shown one goes first. A file that cannot be read is
// remembered as such under the same key.
// Threads: find, forget and destruction on the UI thread; decoding on the thumbnail thread;
// ready runs on the UI thread (through the event service), never after destruction.
class ExplorerThumbnails {
 public:
  static constexpr size_t kBudget = 256;

  explicit ExplorerThumbnails(std::function<void()> ready);
  ~ExplorerThumbnails();
  ExplorerThumbnails(const ExplorerThumbnails&) = delete;
  ExplorerThumbnails& operator=(const ExplorerThumbnails&) = delete;

  // Whether the file's extension is one the thumbnails are made for.
  static bool wanted(const std::wstring& path);
  // The bitmap of the file at most size pixels on its longer side, or null; one that is not there
  // yet is asked for (once while it waits).
  Platform::Draw::Bitmap* find(const std::wstring& path, int64_t modified, int32_t size);
  // Drops the requests still waiting (the view left the folder).
  void cancelWaiting();
  size_t cachedCount() const { return entries_.size(); }

  // The picture scaled down to fit size x size (area average), format 28; null for an empty one.
  static std::shared_ptr<Media::ImageBuffer> scaleToFit(const Media::ImageBuffer& image, int32_t size);

 private:
  struct Key {
    std::wstring path;
    int64_t modified;
    int32_t size;
    bool operator==(const Key& o) const { return modified == o.modified && size == o.size && path == o.path; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    Media::ComResource<Platform::Draw::Bitmap> bitmap;
    bool failed = false;
    bool waiting = true;
    std::list<Key>::iterator use;
  };
  struct Shared;

  void run();
  void evict();

  std::function<void()> ready_;
  std::shared_ptr<Shared> shared_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::list<Key> uses_;  // most recently shown first

  std::mutex mutex_;  // guards the queue and stop_
  std::condition_variable wake_;
  std::deque<Key> queue_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace Control
