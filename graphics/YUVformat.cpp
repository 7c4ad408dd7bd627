/*
 * Turns the numbered lines of two settings sections into ready constant blocks and picks among
 * them per picture. InitializeColorTable must run before any lookup: it parses each line into
 * ColorValues, computes three blocks from its matrix and stores them in one of two static tables.
 * Decoding entries are then found by number and encoding entries by name, and both fall back to a
 * choice by picture height. The lookups return references into the tables, so building them again
 * invalidates what was handed out.
 */
#include "graphics/YUVformat.h"

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"

namespace Media {

namespace {

constexpr const char* kInitializePlace = "Media::YUVformat::InitializeColorTable";

YUVformat::Table& decodingTable() {
  static YUVformat::Table table;
  return table;
}

YUVformat::Table& encodingTable() {
  static YUVformat::Table table;
  return table;
}

// A block whose rows are rows[r][c] (r, c < 3), fourth row (0, 0, 0, 1), and that offset.
YUVformat::Block makeBlock(const double (&rows)[3][3], const double (&offset)[3]) {
  // Zeroed first, so the fourth column of the three rows and the last offset stay 0.
  YUVformat::Block block{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) block.transform[r][c] = static_cast<float>(rows[r][c]);
    block.offset[r] = static_cast<float>(offset[r]);
  }
  block.transform[3][3] = 1;
  return block;
}

void buildTable(const System::IniFile& conf, const char* section, bool decoding, YUVformat::Table& table) {
  table = {};
  const System::IniFile::SectionRef keys = conf.getSection(section);
  for (int32_t i = 0; i < 100; ++i) {
    const std::string key = std::to_string(i);
    // The first missing number ends the list: with keys 0, 1 and 3, only 0 and 1 are read.
    if (!keys.keys().find(key)) break;
    const YUVformat::ColorValues values(keys.findValue(key.c_str()));
    YUVformat::Entry entry;
    entry.name = values.name;
    entry.threshold = values.threshold;
    auto block = decoding ? &YUVformat::decodingBlock : &YUVformat::encodingBlock;
    entry.limited = block(values, YUVformat::Limited);
    entry.full = block(values, YUVformat::Full);
    entry.yc48 = block(values, YUVformat::YC48);
    // The size before the push is the position the entry is about to take. try_emplace leaves an
    // existing name alone, so a duplicate stays reachable by number or height but not by name.
    table.index.try_emplace(entry.name, table.entries.size());
    table.entries.push_back(std::move(entry));
    // The name comes from values because entry has just been moved away.
    System::Log::info(kInitializePlace, decoding ? L"[YUV2RGB] %d: %ls" : L"[RGB2YUV] %d: %ls", i, values.name.c_str());
  }
}

}  // namespace

YUVformat::ColorValues::ColorValues(const System::IniFile::VALUE& value) {
  const std::vector<System::IniFile::VALUE> fields = value.split(",");
  if (fields.size() != 11) {
    const std::wstring context = value.getContextText(0);
    throw System::makeFormatException("Media::YUVformat::ColorValues::ColorValues", "yuv color setting invalid", L"%ls",
                                      context.c_str());
  }
  name = fields[0].toString();
  threshold = fields[1].toInt();
  // Fields 2 to 10 fill the matrix row by row: field 6 gives i = 4 and lands in matrix[1][1].
  for (int i = 0; i < 9; ++i) matrix[i / 3][i % 3] = fields[static_cast<size_t>(i) + 2].toDouble();
}

YUVformat::Block YUVformat::decodingBlock(const ColorValues& values, Kind kind) {
  // convertMatrixOpaque adds the offset, then applies the rows. The packed 8-bit picture is read
  // as (Cb, Y, Cr), YC48 as (Y, Cb, Cr).
  const auto& m = values.matrix;
  double rows[3][3];
  for (int r = 0; r < 3; ++r) {
    if (kind == YC48) {
      // The factor is about 8, so an input of 4096 / 32767 comes out as 1 before the matrix
      // applies.
      for (int c = 0; c < 3; ++c) rows[r][c] = m[r][c] * 32767 / 4096;
      continue;
    }
    // Stretches limited range to full: luma 235 gives (235 - 16) / 255 * 255 / 219 = 1, and chroma
    // 240 gives (240 - 128) / 224 = 0.5.
    const double luma = kind == Limited ? 255.0 / 219 : 1;
    const double chroma = kind == Limited ? 255.0 / 224 : 1;
    // The settings matrix has its columns in the order Y, Cb, Cr, so the first two trade places to
    // match the packed picture.
    rows[r][0] = m[r][1] * chroma;
    rows[r][1] = m[r][0] * luma;
    rows[r][2] = m[r][2] * chroma;
  }
  // These follow the packed order too, with luma in the middle. Chroma 128 is moved to 0, the
  // neutral value.
  const double limited[3] = {-128.0 / 255, -16.0 / 255, -128.0 / 255};
  const double full[3] = {-128.0 / 255, 0, -128.0 / 255};
  const double none[3] = {0, 0, 0};
  return makeBlock(rows, kind == Limited ? limited : kind == Full ? full : none);
}

YUVformat::Block YUVformat::encodingBlock(const ColorValues& values, Kind kind) {
  // convertMatrix applies the rows to the clamped colour, then adds the offset.
  const auto& m = values.matrix;
  double rows[3][3];
  for (int r = 0; r < 3; ++r) {
    double scale = 1;
    // Row 0 yields luma and the others chroma. A luma of 1 becomes 219 / 255, and the offset of 16
    // / 255 brings it to 235 / 255.
    if (kind == Limited) scale = r == 0 ? 219.0 / 255 : 224.0 / 255;
    if (kind == YC48) scale = 4096.0 / 32767;
    for (int c = 0; c < 3; ++c) rows[r][c] = m[r][c] * scale;
  }
  const double limited[3] = {16.0 / 255, 128.0 / 255, 128.0 / 255};
  const double full[3] = {0, 128.0 / 255, 128.0 / 255};
  const double none[3] = {0, 0, 0};
  return makeBlock(rows, kind == Limited ? limited : kind == Full ? full : none);
}

void YUVformat::InitializeColorTable() { InitializeColorTable(Setting::SettingService::get().systemConf); }

void YUVformat::InitializeColorTable(const System::IniFile& systemConf) {
  buildTable(systemConf, "YUV2RGB", true, decodingTable());
  buildTable(systemConf, "RGB2YUV", false, encodingTable());
  // Checked after both sections are read. Either table being empty would leave a lookup with no
  // entry to fall back on.
  if (decodingTable().entries.empty() || encodingTable().entries.empty()) {
    throw System::makeException(kInitializePlace, "no yuv color setting");
  }
}

const YUVformat::Table& YUVformat::yuvToRgb() { return decodingTable(); }
const YUVformat::Table& YUVformat::rgbToYuv() { return encodingTable(); }

size_t YUVformat::Table::chooseAutomatic(int32_t height) const {
  size_t best = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    // With thresholds 0 and 720, height 480 keeps entry 0 and height 1080 takes entry 1. Between
    // equal thresholds the later entry wins.
    if (height >= entries[i].threshold && entries[i].threshold >= entries[best].threshold) best = i;
  }
  return best;
}

const YUVformat::Entry& YUVformat::inputEntry(int32_t colorSpace, int32_t height) {
  const Table& table = decodingTable();
  // Must precede the lookup, since clamp on an empty table would compute 0 - 1 in an unsigned
  // type.
  if (table.entries.empty()) throw System::makeException("Media::YUVformat::inputEntry", "no yuv color setting");
  const int32_t index = colorSpace - 1;
  // With two entries, colorSpace 0 chooses by height, 1 takes entry 0, and 5 is clamped to entry
  // 1.
  return table.entries[index < 0 ? table.chooseAutomatic(height) : table.clamp(static_cast<size_t>(index))];
}

const YUVformat::Entry& YUVformat::outputEntry(const std::wstring& name, int32_t height) {
  const Table& table = encodingTable();
  if (table.entries.empty()) throw System::makeException("Media::YUVformat::outputEntry", "no yuv color setting");
  const auto found = name.empty() ? table.index.end() : table.index.find(name);
  return table.entries[found == table.index.end() ? table.chooseAutomatic(height) : table.clamp(found->second)];
}

}  // namespace Media
