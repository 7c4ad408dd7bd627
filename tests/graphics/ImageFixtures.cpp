/*
 * Builds small PNG, BMP, GIF and TIFF files in memory, one byte at a time, without an image
 * library. The put helpers append integers in the byte order a format wants, and the PNG functions
 * pass through png, which wraps its parts with chunk and its pixels with zlibStored. Nothing is
 * really compressed: PNG data goes into stored blocks, and GIF pixels are written as plain codes
 * through BitWriter. Inputs are not checked, so callers must pass pixel data that matches the
 * given dimensions.
 */
#include "tests/graphics/ImageFixtures.h"

#include <cstring>
#include <string>

namespace ImageFixtures {

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian, as PNG stores its numbers. The casts keep the low 16 bits of v and drop the rest.
void put16be(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void put32be(Bytes& out, uint32_t v) {
  put16be(out, v >> 16);
  put16be(out, v & 0xFFFF);
}
// Little-endian, for BMP, GIF, TIFF and the block lengths inside a deflate stream.
void put16le(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32le(Bytes& out, uint32_t v) {
  put16le(out, v & 0xFFFF);
  put16le(out, v >> 16);
}

// The usual CRC-32, one bit at a time and without a table.
uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The length counts the data alone, while the checksum covers type and data: a 13-byte IHDR says
// 13 and is summed over 17 bytes. Empty data gives length 0 and a checksum of the type.
void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32be(out, uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32be(out, crc32(body.data(), body.size()));
}

// A zlib stream of stored deflate blocks.
Bytes zlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t pos = 0;
  // The loop body runs once even for empty input, because a deflate stream needs a final block.
  do {
    // A stored block's length field has 16 bits, so 70000 bytes become blocks of 65535 and 4465,
    // and only the second has the final flag.
    const size_t n = std::min<size_t>(raw.size() - pos, 65535);
    out.push_back(pos + n == raw.size() ? 1 : 0);
    put16le(out, uint32_t(n));
    // The length is repeated with its bits inverted; a decoder rejects the block if the two
    // disagree.
    put16le(out, uint32_t(~n & 0xFFFF));
    out.insert(out.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the uncompressed bytes, which closes a zlib stream in big-endian order.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32be(out, (b << 16) | a);
  return out;
}

// The caller must keep rowBytes in step with width, depth and colour type; rows needs height *
// rowBytes bytes, or the iterators below run past its end.
Bytes png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, const Bytes& rows, size_t rowBytes) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  put32be(header, width);
  put32be(header, height);
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  chunk(out, "IHDR", header);
  Bytes raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rows.begin() + long(y * rowBytes), rows.begin() + long((y + 1) * rowBytes));
  }
  chunk(out, "IDAT", zlibStored(raw));
  chunk(out, "IEND", {});
  return out;
}

// LSB-first bit packing of the GIF's LZW codes.
struct BitWriter {
  Bytes bytes;
  uint32_t buffer = 0;
  int bits = 0;
  void put(uint32_t code, int size) {
    // Fewer than 8 bits wait between calls, and a new code goes above them. Codes 4, 0, 1 of 3
    // bits each add up to 4 + (1 << 6) = 68; that byte is written and one bit stays behind.
    buffer |= code << bits;
    bits += size;
    while (bits >= 8) {
      bytes.push_back(uint8_t(buffer));
      buffer >>= 8;
      bits -= 8;
    }
  }
  // Writes the last partial byte with zeros in its unused high bits. Without this call the end
  // code could be lost.
  void flush() {
    if (bits > 0) bytes.push_back(uint8_t(buffer));
    buffer = 0;
    bits = 0;
  }
};

}  // namespace

Picture makePicture(uint32_t width, uint32_t height, uint8_t alpha) {
  Picture p{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The casts wrap at 256: column 7 gives 7 * 40 + 10 = 290, stored as 34.
      p.rgba.insert(p.rgba.end(), {uint8_t(x * 40 + 10), uint8_t(y * 50 + 20), uint8_t(x * y * 7 + 30), alpha});
    }
  }
  return p;
}

std::vector<uint8_t> png8(const Picture& picture, bool withAlpha) {
  Bytes rows;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    rows.insert(rows.end(), picture.rgba.begin() + long(i), picture.rgba.begin() + long(i + (withAlpha ? 4 : 3)));
  }
  return png(picture.width, picture.height, 8, withAlpha ? 6 : 2, rows, picture.width * (withAlpha ? 4 : 3));
}

std::vector<uint8_t> png16(uint32_t width, uint32_t height, const std::vector<uint16_t>& samples) {
  Bytes rows;
  for (uint16_t s : samples) put16be(rows, s);
  // Four samples of two bytes make 8 bytes per pixel.
  return png(width, height, 16, 6, rows, size_t{width} * 8);
}

std::vector<uint8_t> bmp24(const Picture& picture) {
  // BMP rows are padded to 4 bytes: width 5 takes 15 bytes and is stored in 16.
  const uint32_t stride = (picture.width * 3 + 3) / 4 * 4;
  const uint32_t imageSize = stride * picture.height;
  Bytes out = {'B', 'M'};
  put32le(out, 14 + 40 + imageSize);
  put32le(out, 0);
  put32le(out, 14 + 40);
  put32le(out, 40);
  put32le(out, picture.width);
  put32le(out, picture.height);
  put16le(out, 1);
  put16le(out, 24);
  put32le(out, 0);
  put32le(out, imageSize);
  put32le(out, 2835);
  put32le(out, 2835);
  put32le(out, 0);
  put32le(out, 0);
  for (uint32_t row = 0; row < picture.height; ++row) {
    // With a positive height the bottom row comes first, so file row 0 is picture row height - 1.
    const uint32_t y = picture.height - 1 - row;
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = &picture.rgba[(y * picture.width + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
    out.insert(out.end(), stride - picture.width * 3, 0);
  }
  return out;
}

std::vector<uint8_t> gif(uint32_t width, uint32_t height, const std::vector<std::array<uint8_t, 3>>& palette,
                         const std::vector<std::vector<uint8_t>>& frames) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  put16le(out, width);
  put16le(out, height);
  out.insert(out.end(), {0x81, 0, 0});  // a global table of 4 colours
  for (size_t i = 0; i < 4; ++i) {
    // The table size is fixed at four, so missing colours are filled with black and extra ones are
    // left out.
    const std::array<uint8_t, 3> c = i < palette.size() ? palette[i] : std::array<uint8_t, 3>{0, 0, 0};
    out.insert(out.end(), c.begin(), c.end());
  }
  for (const std::vector<uint8_t>& frame : frames) {
    out.insert(out.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});  // 0.1 s per frame
    out.push_back(0x2C);
    put16le(out, 0);
    put16le(out, 0);
    put16le(out, width);
    put16le(out, height);
    out.push_back(0);
    // Minimum code size 2: clear code 4, end 5, codes of 3 bits. A clear after every second pixel
    // keeps the code table from growing, so every pixel is its own code.
    out.push_back(2);
    BitWriter bits;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (i % 2 == 0) bits.put(4, 3);
      // Indices must be 0 to 3, since 4 and 5 are control codes. After a clear the second pixel
      // adds table entry 6; a third would add 7 and make the decoder move on to 4-bit codes.
      bits.put(frame[i], 3);
    }
    bits.put(5, 3);
    bits.flush();
    // GIF data travels in sub-blocks of at most 255 bytes, each led by its length, and a zero
    // length ends them.
    for (size_t pos = 0; pos < bits.bytes.size(); pos += 255) {
      const size_t n = std::min<size_t>(255, bits.bytes.size() - pos);
      out.push_back(uint8_t(n));
      out.insert(out.end(), bits.bytes.begin() + long(pos), bits.bytes.begin() + long(pos + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

std::vector<uint8_t> tiff(const std::vector<Picture>& pages) {
  Bytes out = {'I', 'I', 42, 0};
  put32le(out, 0);  // patched: the first directory
  // Where the offset of the next directory has to be written: first in the file header, later at
  // the end of the previous directory.
  size_t linkAt = 4;
  for (const Picture& page : pages) {
    // Pixels, the bits-per-sample array, then the directory.
    const uint32_t pixels = uint32_t(out.size());
    out.insert(out.end(), page.rgba.begin(), page.rgba.end());
    const uint32_t bits = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) put16le(out, 8);
    if (out.size() % 2) out.push_back(0);
    const uint32_t directory = uint32_t(out.size());
    std::memcpy(&out[linkAt], &directory, 4);
    struct Entry {
      uint16_t tag, type;
      uint32_t count, value;
    };
    // The entries must stay in ascending tag order. Values of up to 4 bytes sit in the entry
    // itself, but four SHORTs take 8, so tag 258 holds the offset of the array written above.
    const Entry entries[] = {{256, 4, 1, page.width},
                             {257, 4, 1, page.height},
                             {258, 3, 4, bits},
                             {259, 3, 1, 1},
                             {262, 3, 1, 2},
                             {273, 4, 1, pixels},
                             {277, 3, 1, 4},
                             {278, 4, 1, page.height},
                             {279, 4, 1, uint32_t(page.rgba.size())},
                             {284, 3, 1, 1},
                             {338, 3, 1, 2}};
    put16le(out, uint32_t(std::size(entries)));
    for (const Entry& e : entries) {
      put16le(out, e.tag);
      put16le(out, e.type);
      put32le(out, e.count);
      put32le(out, e.value);  // a single SHORT sits in the low half, as little-endian files keep it
    }
    linkAt = out.size();
    // Zero ends the chain of pages; the next page, if there is one, overwrites it.
    put32le(out, 0);
  }
  return out;
}

}  // namespace ImageFixtures
