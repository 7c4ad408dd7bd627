#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/IniFile.h"

namespace Media {

// The YUV conversion tables of "system.conf": "YUV2RGB" for pictures coming in, "RGB2YUV" for
// frames going out. Each entry gives the constant blocks of the two matrix conversion shaders for
// limited-range and full-range 8-bit YUV and for YC48, and the smallest picture height for which
// the automatic choice takes it. Built once while the Direct3D service starts; read-only afterwards,
// from any thread.
class YUVformat {
 public:
  // The "Constant" buffer of convertMatrixOpaque and convertMatrix: four rows, then the offset.
  struct Block {
    float transform[4][4];
    float offset[4];
  };
  static_assert(sizeof(Block) == 80);

  struct Entry {
    std::wstring name;
    Block limited;
    Block full;
    Block yc48;
    int32_t threshold = 0;
  };

  struct Table {
    std::vector<Entry> entries;
    std::unordered_map<std::wstring, size_t> index;  // the first entry of a name

    // The entry for a picture of that height: the last one, in file order, whose threshold the
    // height reaches and that is not below the best so far; entry 0 when none is.
    size_t chooseAutomatic(int32_t height) const;
    // index, clamped to the last entry.
    size_t clamp(size_t i) const { return i < entries.size() ? i : entries.size() - 1; }
  };

  // One settings line: name, threshold and the nine numbers of a 3 x 3 matrix in row order.
  class ColorValues {
   public:
    explicit ColorValues(const System::IniFile::VALUE& value);
    std::wstring name;
    int32_t threshold = 0;
    double matrix[3][3] = {};
  };

  // Builds both tables from the settings service's "system.conf"; "no yuv color setting" when
  // either is empty.
  static void InitializeColorTable();
  static void InitializeColorTable(const System::IniFile& systemConf);

  static const Table& yuvToRgb();
  static const Table& rgbToYuv();

  // The decoding entry of a conversion: colorSpace - 1, or chosen by height when that is below 0.
  static const Entry& inputEntry(int32_t colorSpace, int32_t height);
  // The encoding entry named `name`, or chosen by height when the name is empty or unknown.
  static const Entry& outputEntry(const std::wstring& name, int32_t height);

  // The blocks of one line: for limited-range 8-bit YUV (luma 16 to 235), full-range 8-bit YUV and YC48.
  enum Kind { Limited, Full, YC48 };
  static Block decodingBlock(const ColorValues& values, Kind kind);
  static Block encodingBlock(const ColorValues& values, Kind kind);
};

}  // namespace Media
