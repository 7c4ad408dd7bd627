#include "ui/control/ExplorerThumbnails.h"

#include <algorithm>
#include <cwctype>

#include "foundation/EventService.h"
#include "foundation/Exception.h"
#include "graphics/ImageService.h"

namespace Control {

namespace {

constexpr const wchar_t* kExtensions[] = {L".png", L".jpg", L".jpeg", L".bmp", L".gif", L".tif",
                                          L".tiff", L".tga", L".webp", L".ico"};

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
  shared_->owner = this;
  thread_ = std::thread([this] { run(); });
}

ExplorerThumbnails::~ExplorerThumbnails() {
  shared_->owner = nullptr;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

bool ExplorerThumbnails::wanted(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos) return false;
  std::wstring ext = path.substr(dot);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return std::find_if(std::begin(kExtensions), std::end(kExtensions), [&](const wchar_t* e) { return ext == e; }) !=
         std::end(kExtensions);
}

Platform::Draw::Bitmap* ExplorerThumbnails::find(const std::wstring& path, int64_t modified, int32_t size) {
  Key key{path, modified, size};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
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
    uses_.pop_back();
  }
}

std::shared_ptr<Media::ImageBuffer> ExplorerThumbnails::scaleToFit(const Media::ImageBuffer& image, int32_t size) {
  if (image.format != 28 || image.width == 0 || image.height <= 0 || size <= 0) return nullptr;
  const double scale = std::min(1.0, static_cast<double>(size) / std::max<double>(image.width, image.height));
  const auto w = static_cast<uint32_t>(std::max(1.0, static_cast<double>(image.width) * scale + 0.5));
  const auto h = static_cast<int32_t>(std::max(1.0, static_cast<double>(image.height) * scale + 0.5));
  auto out = Media::ImageBuffer::create(28, w, h, 0);
  for (int32_t y = 0; y < h; ++y) {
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
    std::shared_ptr<Media::ImageBuffer> picture;
    try {
      if (Media::ImageService* images = Media::ImageService::instance()) {
        if (auto image = images->loadFromFile(key.path)) picture = scaleToFit(*image, key.size);
      }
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
        it->second.failed = true;
      }
      if (owner->ready_) owner->ready_();
    });
  }
}

}  // namespace Control
