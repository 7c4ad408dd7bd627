/*
 * Loads small settings texts into the colour tables of YUVformat and checks the matrices, offsets,
 * table order, choice of entry and errors that come out. InitializeColorTable fills two static
 * tables, yuvToRgb() for decoding and rgbToYuv() for encoding, which the tests share. A test that
 * reads them therefore loads its own settings first. Only the test of the automatic choice builds
 * a Table by hand, with thresholds and nothing else.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/YUVformat.h"
#include "tests/support/LogCapture.h"

namespace {

using Media::YUVformat;

// A settings file with the given "YUV2RGB" and "RGB2YUV" lines.
void load(System::IniFile& conf, const std::string& decode, const std::string& encode) {
  // The decode text must end in a newline, or the [RGB2YUV] header would become part of its last
  // line.
  const std::string text = "[YUV2RGB]\n" + decode + "[RGB2YUV]\n" + encode;
  conf.loadMemory(text.c_str());
}

// Fields after the key: name, threshold height, then the nine matrix coefficients row by row.
const char* kDecode601 = "0=BT.601,0,1,0,1.402,1,-0.344136,-0.714136,1,1.772,0\n";
const char* kEncode601 = "0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n";

TEST(YUVformatTest, BlocksFollowTheMatrixOfTheLine) {
  System::IniFile conf;
  load(conf, kDecode601, kEncode601);
  YUVformat::InitializeColorTable(conf);
  const YUVformat::Entry& in = YUVformat::yuvToRgb().entries.at(0);
  EXPECT_EQ(in.name, L"BT.601");
  // Row R of the decoding matrix is (1, 0, 1.402) over (Y, Cb, Cr); the 8-bit blocks read (Cb, Y, Cr).
  const float limitedR[4] = {0, float(255.0 / 219), float(1.402 * 255 / 224), 0};
  // Full range swaps the columns to (Cb, Y, Cr) but scales nothing. YC48 keeps (Y, Cb, Cr) and
  // scales by 32767/4096, so its blue row starts with the Y factor.
  const float fullG[4] = {float(-0.344136), 1, float(-0.714136), 0};
  const float yc48B[4] = {float(32767.0 / 4096), float(1.772 * 32767 / 4096), 0, 0};
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(in.limited.transform[0][c], limitedR[c]) << c;
    EXPECT_FLOAT_EQ(in.full.transform[1][c], fullG[c]) << c;
    EXPECT_FLOAT_EQ(in.yc48.transform[2][c], yc48B[c]) << c;
    EXPECT_FLOAT_EQ(in.limited.transform[3][c], c == 3 ? 1.0f : 0.0f);
  }
  // Decoding subtracts the bias: 128/255 for chroma at index 0 and 16/255 for limited luma at
  // index 1. Full range has no luma bias, and YC48 has none here.
  EXPECT_FLOAT_EQ(in.limited.offset[0], -0.5019608f);
  EXPECT_FLOAT_EQ(in.limited.offset[1], -0.0627451f);
  EXPECT_FLOAT_EQ(in.full.offset[1], 0);
  EXPECT_FLOAT_EQ(in.yc48.offset[0], 0);

  // Encoding writes its rows in the order Y, Cb, Cr, so luma is row 0 here, while decoding reads
  // it from column 1. Its scales are the inverse ones, such as 219/255 for limited luma.
  const YUVformat::Entry& out = YUVformat::rgbToYuv().entries.at(0);
  EXPECT_FLOAT_EQ(out.limited.transform[0][1], float(0.587 * 219 / 255));
  EXPECT_FLOAT_EQ(out.limited.transform[2][0], float(0.5 * 224 / 255));
  EXPECT_FLOAT_EQ(out.full.transform[1][2], 0.5f);
  EXPECT_FLOAT_EQ(out.yc48.transform[0][0], float(0.299 * 4096 / 32767));
  EXPECT_FLOAT_EQ(out.limited.offset[0], 0.0627451f);
  EXPECT_FLOAT_EQ(out.limited.offset[2], 0.5019608f);
  EXPECT_FLOAT_EQ(out.full.offset[0], 0);
  EXPECT_FLOAT_EQ(out.full.offset[1], 0.5019608f);
  EXPECT_FLOAT_EQ(out.yc48.offset[1], 0);
}

TEST(YUVformatTest, TablesKeepFileOrderStopAtTheFirstGapAndLogEachEntry) {
  TestSupport::LogCapture log;
  System::IniFile conf;
  // Key 3 is missing, so reading ends after key 2, and the entry under key 4 is neither stored nor
  // logged.
  load(conf,
       std::string(kDecode601) + "1=A,720,1,0,0,0,1,0,0,0,1\n2=A,1080,1,0,0,0,1,0,0,0,1\n4=Late,0,1,0,0,0,1,0,0,0,1\n",
       kEncode601);
  YUVformat::InitializeColorTable(conf);
  const YUVformat::Table& table = YUVformat::yuvToRgb();
  ASSERT_EQ(table.entries.size(), 3u);
  EXPECT_EQ(table.entries[2].threshold, 1080);
  EXPECT_EQ(table.index.at(L"A"), 1u);  // the first entry of a name
  EXPECT_EQ(
      log.texts("INFO", "Media::YUVformat::InitializeColorTable"),
      (std::vector<std::string>{"[YUV2RGB] 0: BT.601", "[YUV2RGB] 1: A", "[YUV2RGB] 2: A", "[RGB2YUV] 0: BT.601"}));
}

TEST(YUVformatTest, AutomaticChoiceTakesTheLastReachedThreshold) {
  struct Case {
    std::vector<int32_t> thresholds;
    int32_t height;
    size_t expected;
  };
  // A later entry wins if its threshold is reached and not below that of the current choice. {0,
  // 500, 500} at 600 gives 2, and {0, 900, 500} at 1000 stays at 1. Index 0 is the start and the
  // fallback, so {720, 0} at 480 gives 0.
  const Case cases[] = {{{0, 720, 1080}, 480, 0},  {{0, 720, 1080}, 720, 1}, {{0, 720, 1080}, 1079, 1},
                        {{0, 720, 1080}, 2160, 2}, {{720, 0}, 480, 0},       {{720, 0}, 1080, 0},
                        {{0, 500, 500}, 600, 2},   {{0, 900, 500}, 1000, 1}, {{300}, 0, 0}};
  for (const Case& c : cases) {
    YUVformat::Table table;
    for (int32_t t : c.thresholds) {
      YUVformat::Entry entry;
      entry.threshold = t;
      table.entries.push_back(entry);
    }
    EXPECT_EQ(table.chooseAutomatic(c.height), c.expected) << "height " << c.height;
  }
}

TEST(YUVformatTest, ConversionsChooseTheirEntry) {
  System::IniFile conf;
  load(conf, std::string(kDecode601) + "1=BT.709,720,1,0,1.5748,1,-0.187324,-0.468124,1,1.8556,0\n",
       std::string(kEncode601) + "1=BT.709,720,0.2126,0.7152,0.0722,-0.114572,-0.385428,0.5,0.5,-0.454153,-0.045847\n");
  YUVformat::InitializeColorTable(conf);
  EXPECT_EQ(YUVformat::inputEntry(0, 1080).name, L"BT.709");  // automatic
  EXPECT_EQ(YUVformat::inputEntry(0, 480).name, L"BT.601");
  // A setting above 0 counts entries from 1, so 1 is the first entry whatever the height.
  EXPECT_EQ(YUVformat::inputEntry(1, 1080).name, L"BT.601");
  EXPECT_EQ(YUVformat::inputEntry(9, 480).name, L"BT.709");  // past the end: the last
  // A known name beats the height, which alone would give BT.709 at 1080.
  EXPECT_EQ(YUVformat::outputEntry(L"BT.601", 1080).name, L"BT.601");
  EXPECT_EQ(YUVformat::outputEntry(L"", 1080).name, L"BT.709");
  EXPECT_EQ(YUVformat::outputEntry(L"unknown", 480).name, L"BT.601");
}

TEST(YUVformatTest, BadLinesAndMissingTablesStopStartUp) {
  struct Case {
    std::string decode, encode, message;
  };
  // In order: eight coefficients, ten coefficients, a threshold that is no number, an encoding
  // section without lines, and a table that starts at key 1 and so counts as having none.
  const Case cases[] = {
      {"0=BT.601,0,1,0,1.402,1,-0.344136,-0.714136,1,1.772\n", kEncode601, "yuv color setting invalid"},
      {kDecode601, "0=BT.601,0,1,2,3,4,5,6,7,8,9,10\n", "yuv color setting invalid"},
      {kDecode601, "0=BT.601,x,1,2,3,4,5,6,7,8,9\n", "ini file parameter invalid format(int) or undefined."},
      {kDecode601, "", "no yuv color setting"},
      {"1=Late,0,1,0,0,0,1,0,0,0,1\n", kEncode601, "no yuv color setting"},
  };
  for (const Case& c : cases) {
    System::IniFile conf;
    load(conf, c.decode, c.encode);
    try {
      YUVformat::InitializeColorTable(conf);
      ADD_FAILURE() << c.decode << c.encode;
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
      // This error also has to name the place that threw it and the key of the bad line.
      if (c.message == "yuv color setting invalid") {
        EXPECT_NE(text.find("Media::YUVformat::ColorValues::ColorValues"), std::string::npos) << text;
        EXPECT_NE(text.find("key=0"), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
