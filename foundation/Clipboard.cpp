/*
 * Moves text and pictures between the program and the system clipboard. Each transfer builds a
 * Clipboard object first, whose constructor throws when no clipboard is available, so one catch
 * per method turns that and a failed transfer into false. A picture crosses as one block: the
 * bitmap header, then its rows.
 */
#include "foundation/Clipboard.h"

#include <cstring>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "platform/window/Clipboard.h"

namespace System {

namespace {

constexpr int32_t kFormatB8G8R8A8 = 87;

}  // namespace

Clipboard::BitmapHeader Clipboard::makeBitmapHeader(int32_t width, int32_t height, int32_t pixelFormat) {
  BitmapHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = pixelFormat == kFormatB8G8R8A8 ? 32 : 24;
  // Width and bit count must be set by now, since rowSize reads both.
  h.biSizeImage = static_cast<uint32_t>(height) * rowSize(h);
  return h;
}

// Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) / 4
// * 4 gives 16.
uint32_t Clipboard::rowSize(const BitmapHeader& header) {
  return (static_cast<uint32_t>(header.biWidth) * (header.biBitCount / 8u) + 3u) / 4u * 4u;
}

Clipboard::Clipboard() {
  if (!Platform::Clipboard::isAvailable())
    throw makeLastErrorException("OpenClipboard", "System::Clipboard::Clipboard");
}

bool Clipboard::getText(std::wstring& text) {
  try {
    // Asked before the scope opens, so a clipboard without text gives false with no error raised.
    if (!Platform::Clipboard::hasText()) return false;
    Clipboard scope;
    std::string utf8;
    if (!Platform::Clipboard::getText(utf8))
      throw makeLastErrorException("GetClipboardData", "System::Clipboard::getText");
    text = toWide(utf8);
    return true;
  } catch (const std::exception&) {
    return false;  // the error builder has logged it
  }
}

bool Clipboard::setText(const std::wstring& text) {
  try {
    Clipboard scope;
    if (!Platform::Clipboard::setText(toNarrow(text))) {
      throw makeLastErrorException("SetClipboardData", "System::Clipboard::setText");
    }
    return true;
  } catch (const std::exception& e) {
    Dialog::showException(e);
    return false;
  }
}

bool Clipboard::setImage(const Image& image) {
  try {
    Clipboard scope;
    const BitmapHeader header = makeBitmapHeader(image.width, image.height, image.pixelFormat);
    // The block starts zeroed, so bytes that copyToDIB does not write go out as zeros.
    std::vector<uint8_t> block(header.biSize + header.biSizeImage);
    std::memcpy(block.data(), &header, sizeof(header));  // little-endian, as the format is
    if (image.copyToDIB) image.copyToDIB(block.data() + header.biSize, rowSize(header));
    if (!Platform::Clipboard::setBitmap(block.data(), block.size())) {
      throw makeLastErrorException("SetClipboardData", "System::Clipboard::setImage");
    }
    return true;
  } catch (const std::exception& e) {
    Dialog::showException(e);
    return false;
  }
}

}  // namespace System
