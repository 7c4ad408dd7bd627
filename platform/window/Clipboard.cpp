/*
 * Moves text and pictures between the program and the desktop clipboard through GTK. Each
 * operation first asks for the clipboard and gives up with ENXIO when the toolkit or the display
 * is not there. Text goes out as repaired UTF-8, and pictures are converted row by row between
 * caller buffers and a GdkPixbuf. No state is kept here between calls.
 */
#include "platform/window/Clipboard.h"

#include <gtk/gtk.h>

#include <cerrno>
#include <cstring>

#include "platform/media/MediaFormats.h"
#include "platform/system/Encoding.h"
#include "platform/window/MainLoop.h"

namespace Platform::Clipboard {

namespace {

// Checks toolkit and display before asking GTK, and sets errno on both failing paths, so callers
// can return false without setting it themselves.
GtkClipboard* clipboard() {
  if (!MainLoop::toolkitReady() || !gdk_display_get_default()) {
    errno = ENXIO;
    return nullptr;
  }
  GtkClipboard* c = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!c) errno = ENXIO;
  return c;
}

}  // namespace

bool isAvailable() { return clipboard() != nullptr; }

bool hasText() {
  GtkClipboard* c = clipboard();
  return c && gtk_clipboard_wait_is_text_available(c);
}

// On failure utf8 keeps its old content. GTK hands over an allocated copy, which has to be freed
// here once the string has taken it.
bool getText(std::string& utf8) {
  GtkClipboard* c = clipboard();
  if (!c) return false;
  gchar* text = gtk_clipboard_wait_for_text(c);
  if (!text) {
    errno = ENODATA;
    return false;
  }
  utf8 = text;
  g_free(text);
  return true;
}

bool setText(const std::string& utf8) {
  GtkClipboard* c = clipboard();
  if (!c) return false;
  // The toolkit takes valid UTF-8 only: a byte that is not shows as U+FFFD.
  const std::string text = Encoding::displayUtf8(utf8);
  gtk_clipboard_set_text(c, text.c_str(), static_cast<gint>(text.size()));
  // Keeps the text available to other programs after this one has ended, where a clipboard
  // manager runs.
  gtk_clipboard_set_can_store(c, nullptr, 0);
  return true;
}

bool setBitmap(const uint8_t* dib, size_t size) {
  GtkClipboard* c = clipboard();
  if (!c) return false;
  Media::BitmapInfoHeader header;
  // The pixel rows are read from a fixed offset of 40, so a longer header variant is refused.
  if (!Media::readBitmapInfoHeader(dib, size, header) || header.biSize != 40) {
    errno = EINVAL;
    return false;
  }
  const int32_t width = header.biWidth;
  const int32_t height = header.biHeight;
  const uint16_t bits = header.biBitCount;
  // A negative height, which marks a top-down bitmap, is refused too: the copy below assumes the
  // bottom row comes first.
  if (width <= 0 || height <= 0 || (bits != 24 && bits != 32) || header.biCompression != 0) {
    errno = EINVAL;
    return false;
  }
  const size_t bytesPerPixel = bits / 8;
  // Rounds the row up to a multiple of 4: 5 pixels at 24 bits are 15 bytes, (15 + 3) / 4 * 4 = 16.
  // With 2 rows the buffer must then hold at least 40 + 32 = 72 bytes.
  const size_t rowSize = (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
  if (size < 40 + rowSize * static_cast<size_t>(height)) {
    errno = EINVAL;
    return false;
  }
  const bool alpha = bits == 32;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  if (!pixbuf) {
    errno = ENOMEM;
    return false;
  }
  // The pixbuf chooses its own row padding, so its stride can differ from rowSize.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int channels = alpha ? 4 : 3;
  for (int32_t y = 0; y < height; ++y) {
    // The bitmap's rows run from the bottom up.
    const uint8_t* src = dib + 40 + rowSize * static_cast<size_t>(height - 1 - y);
    guchar* dst = pixels + static_cast<size_t>(stride) * y;
    for (int32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += channels) {
      // Swaps blue and red: the bitmap stores B, G, R and the pixbuf R, G, B.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      if (alpha) dst[3] = src[3];
    }
  }
  gtk_clipboard_set_image(c, pixbuf);
  gtk_clipboard_set_can_store(c, nullptr, 0);
  // The clipboard holds its own reference, so this only gives up the one from gdk_pixbuf_new.
  g_object_unref(pixbuf);
  return true;
}

// The outputs are written only after a picture has arrived; a failed call leaves them as they
// were.
bool readImage(int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) {
  GtkClipboard* c = clipboard();
  if (!c) return false;
  GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(c);
  if (!pixbuf) {
    errno = ENODATA;
    return false;
  }
  width = gdk_pixbuf_get_width(pixbuf);
  height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int32_t y = 0; y < height; ++y) {
    const guchar* src = pixels + static_cast<size_t>(stride) * y;
    uint8_t* dst = rgba.data() + static_cast<size_t>(width) * 4 * y;
    for (int32_t x = 0; x < width; ++x, src += channels, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      // A picture without an alpha channel comes out fully opaque.
      dst[3] = alpha ? src[3] : 255;
    }
  }
  g_object_unref(pixbuf);
  return true;
}

}  // namespace Platform::Clipboard
