/*
 * Makes picture and movie thumbnails on a worker thread and keeps them for the UI thread. A find
 * that misses adds a waiting entry and puts its key on queue_; run takes the keys in order,
 * decodes, scales and posts each result back, where it fills the entry and calls ready_. The
 * threads share queue_ and stop_ under mutex_, while entries_ and uses_ hold the same keys and
 * belong to the UI thread.
 */
#include "ui/control/ExplorerThumbnails.h"

#include <algorithm>
#include <cwctype>

#include "foundation/EventService.h"
#include "foundation/Exception.h"
#include "graphics/ImageService.h"
#include "plugin/InputService.h"

namespace Control {

namespace {

constexpr const wchar_t* kPictures[] = {L".png", L".jpg",  L".jpeg", L".bmp",  L".gif",
                                        L".tif", L".tiff", L".tga",  L".webp", L".ico"};
constexpr const wchar_t* kMovies[] = {L".avi", L".mp4", L".mov", L".mkv", L".webm",
                                      L".wmv", L".m4v", L".mpg", L".mpeg"};

// Gives the extension with its dot in lower case, the form both lists use. A slash after the last
// dot means the dot is in a folder's name, so "a.b/c" gives an empty string, which matches neither
// list.
std::wstring lowerExtension(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos) return {};
  std::wstring ext = path.substr(dot);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return ext;
}

template <size_t N>
bool among(const std::wstring& ext, const wchar_t* const (&list)[N]) {
  return std::find_if(std::begin(list), std::end(list), [&](const wchar_t* e) { return ext == e; }) != std::end(list);
}

uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A movie frame as the readers give it (BGRA, BGRX, RGBA or YUY2) in format 28; null for any other.
std::shared_ptr<Media::ImageBuffer> toRgba(const Media::ImageBuffer& frame) {
  if (frame.format != 87 && frame.format != 88 && frame.format != 107) return nullptr;
  auto out = Media::ImageBuffer::create(28, frame.width, frame.height, 0);
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* in = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
    uint8_t* row = out->data() + static_cast<size_t>(y) * static_cast<size_t>(out->pitch);
    for (uint32_t x = 0; x < frame.width; ++x) {
      uint8_t* p = row + x * 4u;
      if (frame.format == 107) {
        // Y0 Cb Y1 Cr per pixel pair, BT.601 studio range.
        const uint8_t* pair = in + (x / 2) * 4u;
        // Two pixels share one Cb and one Cr: x = 5 reads the pair at byte 8 and takes its second
        // Y. With Cb and Cr at 128, Y = 16 gives 0 in each colour and Y = 235 gives 255.
        const int32_t c = 298 * (pair[(x & 1) ? 2 : 0] - 16), d = pair[1] - 128, e = pair[3] - 128;
        p[0] = clampByte((c + 409 * e + 128) >> 8);
        p[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
        p[2] = clampByte((c + 516 * d + 128) >> 8);
        p[3] = 255;
      } else {
        const uint8_t* q = in + x * 4u;
        p[0] = q[2];
        p[1] = q[1];
        p[2] = q[0];
        // Format 87 brings its own alpha; 88 is made opaque.
        p[3] = frame.format == 87 ? q[3] : 255;
      }
    }
  }
  return out;
}

// The first frame of a movie one of the input readers opens.
std::shared_ptr<Media::ImageBuffer> movieFrame(const std::wstring& path) {
  Plugin::InputService* inputs = Plugin::InputService::instance();
  if (!inputs) return nullptr;
  const std::shared_ptr<Plugin::InputFile> file = inputs->getAnyFileHandle(path);
  if (!file || !(file->flags & Plugin::InputFile::HasVideo) || file->frameCount <= 0) return nullptr;
  const std::shared_ptr<Media::ImageBuffer> frame = file->readVideo(0);
  if (!frame) return nullptr;
  return frame->format == 28 ? frame : toRgba(*frame);
}

}  // namespace

// What the handed-over thumbnails reach their owner through; the destructor clears owner. Only the
// UI thread touches it.
struct ExplorerThumbnails::Shared {
  ExplorerThumbnails* owner = nullptr;
};

size_t ExplorerThumbnails::KeyHash::operator()(const Key& k) const {
  return std::hash<std::wstring>{}(k.path) ^ (std::hash<int64_t>{}(k.modified) * 31u) ^ static_cast<size_t>(k.size);
}

ExplorerThumbnails::ExplorerThumbnails(std::function<void()> ready)
    : ready_(std::move(ready)), shared_(std::make_shared<Shared>()) {
  // The owner is set before the thread starts, and the thread starts last, when all that run uses
  // is built.
  shared_->owner = this;
  thread_ = std::thread([this] { run(); });
}

ExplorerThumbnails::~ExplorerThumbnails() {
  // Results already posted will see the cleared owner and return.
  shared_->owner = nullptr;
  {
    // stop_ changes under the lock, so the worker cannot miss the wake between testing its
    // condition and going to sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  // Waits for a decode in progress, as run still uses the members.
  thread_.join();
}

bool ExplorerThumbnails::wanted(const std::wstring& path) {
  const std::wstring ext = lowerExtension(path);
  return among(ext, kPictures) || among(ext, kMovies);
}

// The entry keeps ownership of the bitmap, so the pointer holds only until that entry is evicted.
// Null stands for a failed file as well as a waiting one; neither is queued again while its entry
// stays.
Platform::Draw::Bitmap* ExplorerThumbnails::find(const std::wstring& path, int64_t modified, int32_t size) {
  Key key{path, modified, size};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Splicing moves the node to the front and leaves the iterator kept in the entry valid.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return it->second.bitmap.get();
  }
  Entry& e = entries_[key];
  uses_.push_front(key);
  e.use = uses_.begin();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(key));
  }
  wake_.notify_one();
  evict();
  return nullptr;
}

void ExplorerThumbnails::cancelWaiting() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  // Those asked for and not made are asked for again when shown again.
  for (auto it = entries_.begin(); it != entries_.end();) {
    // The file being decoded has left queue_ already, but its entry still waits and goes too. Its
    // result is dropped unless the file has been asked for again by then.
    if (it->second.waiting) {
      uses_.erase(it->second.use);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void ExplorerThumbnails::evict() {
  while (entries_.size() > kBudget) {
    // A waiting entry goes too: its result finds no entry and is dropped.
    entries_.erase(uses_.back());
    // Popped only after the erase, which reads the key from this node.
    uses_.pop_back();
  }
}

std::shared_ptr<Media::ImageBuffer> ExplorerThumbnails::scaleToFit(const Media::ImageBuffer& image, int32_t size) {
  if (image.format != 28 || image.width == 0 || image.height <= 0 || size <= 0) return nullptr;
  // The scale never exceeds 1, so small pictures keep their size. For size 100, 400 x 200 becomes
  // 100 x 50, and 1000 x 1 becomes 100 x 1 because neither side drops below one pixel.
  const double scale = std::min(1.0, static_cast<double>(size) / std::max<double>(image.width, image.height));
  const auto w = static_cast<uint32_t>(std::max(1.0, static_cast<double>(image.width) * scale + 0.5));
  const auto h = static_cast<int32_t>(std::max(1.0, static_cast<double>(image.height) * scale + 0.5));
  auto out = Media::ImageBuffer::create(28, w, h, 0);
  for (int32_t y = 0; y < h; ++y) {
    // Each output row averages the source rows from y0 up to but not including y1: 5 rows into 2
    // gives 0..1 and 2..4. y1 is at least y0 + 1, so n below is never 0.
    const auto y0 = static_cast<int32_t>(static_cast<int64_t>(y) * image.height / h);
    const auto y1 = std::max(y0 + 1, static_cast<int32_t>(static_cast<int64_t>(y + 1) * image.height / h));
    uint8_t* row = out->data() + static_cast<size_t>(y) * static_cast<size_t>(out->pitch);
    for (uint32_t x = 0; x < w; ++x) {
      const auto x0 = static_cast<uint32_t>(static_cast<uint64_t>(x) * image.width / w);
      const auto x1 = std::max(x0 + 1, static_cast<uint32_t>(static_cast<uint64_t>(x + 1) * image.width / w));
      uint64_t sum[4] = {};
      for (int32_t sy = y0; sy < y1; ++sy) {
        const uint8_t* p = image.data() + static_cast<size_t>(sy) * static_cast<size_t>(image.pitch) + x0 * 4u;
        for (uint32_t sx = x0; sx < x1; ++sx, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      // Adding n / 2 rounds to the nearest value: a sum of 7 over 4 pixels gives 2.
      for (int c = 0; c < 4; ++c) row[x * 4 + static_cast<uint32_t>(c)] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

void ExplorerThumbnails::run() {
  for (;;) {
    Key key;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      key = std::move(queue_.front());
      queue_.pop_front();
    }
    // The lock is released by now, so a slow decode does not hold up find.
    std::shared_ptr<Media::ImageBuffer> picture;
    try {
      std::shared_ptr<Media::ImageBuffer> image;
      if (among(lowerExtension(key.path), kMovies)) {
        image = movieFrame(key.path);
      } else if (Media::ImageService* images = Media::ImageService::instance()) {
        image = images->loadFromFile(key.path);
      }
      if (image) picture = scaleToFit(*image, key.size);
    } catch (const System::Error&) {
      // A file no decoder reads keeps the plain file sign.
    }
    (void)Event::EventService::runOnUiThread([shared = shared_, key = std::move(key), picture] {
      ExplorerThumbnails* owner = shared->owner;
      if (!owner) return;
      auto it = owner->entries_.find(key);
      if (it == owner->entries_.end()) return;
      it->second.waiting = false;
      if (picture) {
        it->second.bitmap = picture->createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Straight);
      } else {
        // The entry stays without a bitmap, so find answers null instead of queueing the file
        // again.
        it->second.failed = true;
      }
      if (owner->ready_) owner->ready_();
    });
  }
}

}  // namespace Control
