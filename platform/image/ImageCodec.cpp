#include "platform/image/ImageCodec.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/PngDepth.h"

namespace Platform::Image {

namespace {

int32_t systemError(int error) { return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu)); }

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, ObjectUnref>;
using PixbufPtr = std::unique_ptr<GdkPixbuf, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The whole file; the errno of the read that failed otherwise.
int readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  bytes.clear();
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t block[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), block, sizeof(block));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.insert(bytes.end(), block, block + n);
  }
}

bool sidesFit(uint64_t width, uint64_t height) { return width <= kMaxSide && height <= kMaxSide; }

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t magnitude(uint32_t field) {
  const auto value = static_cast<int64_t>(static_cast<int32_t>(field));
  return static_cast<uint64_t>(value < 0 ? -value : value);
}

// The sizes a header declares, checked against the file's length before any loader allocates for
// them: a BMP declares where its pixels start, how long its info header and its colour table are
// (the loader buffers both whole) and, uncompressed, how many bytes its rows take.
constexpr size_t kHeaderBytes = 54;
bool bmpSizesFit(const uint8_t* header, size_t available, uint64_t fileLength) {
  if (available < 18 || header[0] != 'B' || header[1] != 'M') return true;
  const uint64_t pixelOffset = le32(header + 10);
  const uint64_t infoSize = le32(header + 14);
  if (pixelOffset > fileLength || 14 + infoSize > fileLength) return false;
  uint64_t width = 0, height = 0, bits = 0, compression = 0, colours = 0, entryBytes = 4;
  if (infoSize == 12 && available >= 26) {
    width = le16(header + 18);
    height = le16(header + 20);
    bits = le16(header + 24);
    entryBytes = 3;
  } else if (infoSize >= 40 && available >= 54) {
    width = magnitude(le32(header + 18));
    height = magnitude(le32(header + 22));
    bits = le16(header + 28);
    compression = le32(header + 30);
    colours = le32(header + 46);
  } else {
    return true;
  }
  if (!sidesFit(width, height)) return false;
  if (colours * entryBytes > fileLength - 14 - infoSize) return false;
  // Run-length and embedded compressions may cover many pixels with few bytes.
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
  return !uncompressed || rowBytes * height <= fileLength - pixelOffset;
}

// A TGA has no signature: its header is checked once a loader took the file as one. Uncompressed
// pixels are all in the file; a run-length packet holds at most 128 pixels.
bool tgaSizesFit(const uint8_t* header, size_t available, uint64_t fileLength) {
  if (available < 18) return true;
  const uint64_t type = header[2];
  const uint64_t pixelBytes = (header[16] + 7u) / 8u;
  const uint64_t mapBytes = header[1] ? uint64_t{le16(header + 5)} * ((header[7] + 7u) / 8u) : 0;
  const uint64_t start = 18 + uint64_t{header[0]} + mapBytes;
  if (start > fileLength) return false;
  const uint64_t pixels = uint64_t{le16(header + 12)} * le16(header + 14);
  const uint64_t rest = fileLength - start;
  if (type >= 1 && type <= 3) return pixels * pixelBytes <= rest;
  if (type >= 9 && type <= 11) return (pixels + 127) / 128 * (1 + pixelBytes) <= rest;
  return true;
}

bool declaredSizesFit(const std::string& format, const uint8_t* header, size_t available, uint64_t fileLength) {
  if (!bmpSizesFit(header, available, fileLength)) return false;
  return format != "tga" || tgaSizesFit(header, available, fileLength);
}

std::string formatName(GdkPixbufFormat* format) {
  if (!format) return {};
  gchar* name = gdk_pixbuf_format_get_name(format);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

int32_t codeOf(const GError* error) {
  if (error && error->domain == GDK_PIXBUF_ERROR) {
    switch (error->code) {
      case GDK_PIXBUF_ERROR_UNKNOWN_TYPE:
      case GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION: return kUnknownFormat;
      case GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY: return kOutOfMemory;
      default: break;
    }
  }
  return kBadImage;
}

// The first frame of an image file held in memory, with the name of the loader that read it. The
// loader decodes while the bytes are written; an animation keeps its first frame as the picture.
Status loadPixbuf(const uint8_t* bytes, size_t size, PixbufPtr& out, std::string& format) {
  if (size == 0) return {kUnknownFormat, Step::Open};
  if (!bmpSizesFit(bytes, size, size)) return {kBadImage, Step::Open};
  LoaderPtr loader(gdk_pixbuf_loader_new());
  // The size comes before the loader allocates the picture; a size of nothing makes it stop there.
  struct Refusal {
    const uint8_t* bytes;
    size_t size;
    int32_t code = 0;
  } refusal{bytes, size};
  g_signal_connect(
      loader.get(), "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, gint width, gint height, gpointer data) {
        auto& r = *static_cast<Refusal*>(data);
        if (!sidesFit(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) {
          r.code = kOutOfMemory;
        } else if (!declaredSizesFit(formatName(gdk_pixbuf_loader_get_format(l)), r.bytes, r.size, r.size)) {
          r.code = kBadImage;
        }
        if (r.code) gdk_pixbuf_loader_set_size(l, 0, 0);
      }),
      &refusal);
  // Loaders that decode as the bytes come report each finished area; a file that ends early leaves
  // rows unreported (and the loader may still hand back the partial picture without an error).
  int reportedBottom = -1;
  g_signal_connect(loader.get(), "area-updated",
                   G_CALLBACK(+[](GdkPixbufLoader*, gint, gint y, gint, gint height, gpointer bottom) {
                     int& b = *static_cast<int*>(bottom);
                     if (y + height > b) b = y + height;
                   }),
                   &reportedBottom);
  GError* raw = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes, size, &raw);
  ErrorPtr writeError(raw);
  raw = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &raw);
  ErrorPtr closeError(raw);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  format = formatName(gdk_pixbuf_loader_get_format(loader.get()));
  if (refusal.code) return {refusal.code, Step::Decode};
  if (!written || !closed || !pixbuf) {
    const GError* error = writeError ? writeError.get() : closeError.get();
    // No loader took the data: an unknown format, reported where the file is opened.
    const int32_t code = format.empty() ? kUnknownFormat : codeOf(error);
    return {code, format.empty() ? Step::Open : Step::Decode};
  }
  if (reportedBottom >= 0 && reportedBottom < gdk_pixbuf_get_height(pixbuf)) return {kBadImage, Step::Decode};
  out.reset(GDK_PIXBUF(g_object_ref(pixbuf)));
  return {};
}

enum class Order { Rgba, PremultipliedBgra };

uint8_t premultiplied(uint32_t c, uint32_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

uint8_t unpremultiplied(uint32_t c, uint32_t a) {
  if (a == 0) return 0;
  const uint32_t v = (c * 255 + a / 2) / a;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Copies the pixbuf's 8-bit rows into the caller's rows as four bytes a pixel.
Status copyPixels(GdkPixbuf* pixbuf, bool premultipliedSource, Order order, const Allocate& allocate) {
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    return {kBadImage, Step::Decode};
  }
  const auto width = static_cast<uint32_t>(gdk_pixbuf_get_width(pixbuf));
  const auto height = static_cast<uint32_t>(gdk_pixbuf_get_height(pixbuf));
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const size_t stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const uint8_t* src = gdk_pixbuf_read_pixels(pixbuf);
  const Rows rows = allocate(width, height);
  if (!rows.data) return {kOutOfMemory, Step::Decode};
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = src + y * stride;
    uint8_t* out = rows.data + y * rows.pitch;
    for (uint32_t x = 0; x < width; ++x, in += channels, out += 4) {
      const uint8_t a = alpha ? in[3] : 255;
      uint8_t rgb[3] = {in[0], in[1], in[2]};
      // Some loaders hand back premultiplied samples; the callers want one form or the other.
      for (uint8_t& c : rgb) {
        if (order == Order::Rgba && premultipliedSource) c = unpremultiplied(c, a);
        if (order == Order::PremultipliedBgra && !premultipliedSource) c = premultiplied(c, a);
      }
      const bool bgr = order == Order::PremultipliedBgra;
      out[0] = bgr ? rgb[2] : rgb[0];
      out[1] = rgb[1];
      out[2] = bgr ? rgb[0] : rgb[2];
      out[3] = a;
    }
  }
  return {};
}

// The TIFF loader reads through libtiff's RGBA interface, which premultiplies alpha.
bool loaderPremultiplies(const std::string& format) { return format == "tiff"; }

Status decodeBytes(const std::vector<uint8_t>& bytes, Order order, const Allocate& allocate) {
  if (order == Order::Rgba && Png::isSixteenBit(bytes.data(), bytes.size())) {
    return Png::decode(bytes.data(), bytes.size(), allocate);
  }
  PixbufPtr pixbuf;
  std::string format;
  if (Status s = loadPixbuf(bytes.data(), bytes.size(), pixbuf, format); !s.ok()) return s;
  return copyPixels(pixbuf.get(), loaderPremultiplies(format), order, allocate);
}

// A new temporary file beside the target (the same folder keeps the rename in one file system),
// created with the permissions any new file gets. -1 with errno set when none can be made.
int createTemporary(const std::string& path, std::string& temporary) {
  static std::atomic<uint32_t> counter{0};
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

gboolean writeToFile(const gchar* data, gsize count, GError** error, gpointer fd) {
  const int out = *static_cast<int*>(fd);
  while (count > 0) {
    const ssize_t n = ::write(out, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int reason = n < 0 ? errno : ENOSPC;
      *static_cast<int*>(fd) = -1 - reason;  // keeps the reason for the caller
      g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(reason), "write failed");
      return FALSE;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return TRUE;
}

}  // namespace

Status probeFile(const std::string& path, ImageInfo& info) {
  // Open first, so that a missing or unreadable file reports the system's reason.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return {systemError(errno), Step::Open};
  struct stat file {};
  uint8_t header[kHeaderBytes];
  ssize_t got = 0;
  do {
    got = ::pread(fd.get(), header, sizeof(header), 0);
  } while (got < 0 && errno == EINTR);
  const bool known = ::fstat(fd.get(), &file) == 0 && got > 0;
  const auto length = static_cast<uint64_t>(file.st_size);
  if (known && !bmpSizesFit(header, static_cast<size_t>(got), length)) return {kBadImage, Step::Open};
  int width = 0, height = 0;
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
  if (!format || width <= 0 || height <= 0) return {kUnknownFormat, Step::Open};
  if (!sidesFit(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) return {kOutOfMemory, Step::Open};
  if (known && !declaredSizesFit(formatName(format), header, static_cast<size_t>(got), length)) {
    return {kBadImage, Step::Open};
  }
  info.width = static_cast<uint32_t>(width);
  info.height = static_cast<uint32_t>(height);
  return {};
}

Status decodeFile(const std::string& path, const Allocate& allocate) {
  std::vector<uint8_t> bytes;
  if (const int error = readWholeFile(path, bytes); error != 0) return {systemError(error), Step::Open};
  return decodeBytes(bytes, Order::Rgba, allocate);
}

Status decodeMemoryPremultiplied(const void* bytes, size_t size, const Allocate& allocate) {
  const auto* data = static_cast<const uint8_t*>(bytes);
  return decodeBytes(std::vector<uint8_t>(data, data + size), Order::PremultipliedBgra, allocate);
}

Status encodeFile(const EncodeRequest& request) {
  const size_t pixelBytes = request.alpha ? 4 : 3;
  if (!request.pixels || request.width == 0 || request.height == 0 || request.stride < request.width * pixelBytes ||
      request.width > INT32_MAX || request.height > INT32_MAX ||
      (request.alpha && request.container == Container::Jpeg)) {
    return {kInvalidArgument, Step::Encode};
  }
  std::string temporary;
  const int fd = createTemporary(request.path, temporary);
  if (fd < 0) return {systemError(errno), Step::CreateFile};
  FileDescriptor owner(fd);
  struct RemoveOnFailure {
    const std::string& path;
    bool keep = false;
    ~RemoveOnFailure() {
      if (!keep) ::unlink(path.c_str());
    }
  } cleanup{temporary};

  PixbufPtr pixbuf(gdk_pixbuf_new_from_data(request.pixels, GDK_COLORSPACE_RGB, request.alpha, 8,
                                            static_cast<int>(request.width), static_cast<int>(request.height),
                                            static_cast<int>(request.stride), nullptr, nullptr));
  if (!pixbuf) return {kOutOfMemory, Step::Encode};
  const std::string dpi = std::to_string(request.dpi);
  const std::string quality = std::to_string(request.quality < 0 ? 90 : request.quality > 100 ? 100 : request.quality);
  std::vector<char*> keys = {const_cast<char*>("x-dpi"), const_cast<char*>("y-dpi")};
  std::vector<char*> values = {const_cast<char*>(dpi.c_str()), const_cast<char*>(dpi.c_str())};
  if (request.container == Container::Jpeg) {
    keys.push_back(const_cast<char*>("quality"));
    values.push_back(const_cast<char*>(quality.c_str()));
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  const char* type = request.container == Container::Jpeg ? "jpeg" : "png";
  int sink = fd;
  GError* raw = nullptr;
  const bool saved =
      gdk_pixbuf_save_to_callbackv(pixbuf.get(), writeToFile, &sink, type, keys.data(), values.data(), &raw);
  ErrorPtr error(raw);
  if (!saved) return {sink < -1 ? systemError(-1 - sink) : kBadImage, Step::Encode};
  if (::fsync(fd) != 0) return {systemError(errno), Step::Commit};
  if (::close(owner.release()) != 0) return {systemError(errno), Step::Commit};
  if (::rename(temporary.c_str(), request.path.c_str()) != 0) return {systemError(errno), Step::Commit};
  cleanup.keep = true;
  return {};
}

}  // namespace Platform::Image
