/*
 * Builds the settings service from files in a scratch folder and checks what it merges, scales,
 * publishes and writes back. Files and desktop metrics have to be in place before a Singleton
 * holder is created, because construction reads them. User files in the data folder override
 * installed ones, sizes are then scaled for the screen, and the style values are read from the
 * scaled texts. Destroying the last holder writes the user file. The Setting::Style values are
 * globals that outlive the service, so one test can see what another left behind.
 */
#include "foundation/SettingService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/FileName.h"
#include "foundation/NumberText.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "platform/system/SystemInfo.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The keys every style must have for the service to be built.
constexpr const char* kRequiredLayout = "SettingItemHeight=18\nExplorerHeaderHeight=28\nListItemHeight=24\n";

using Service = System::Singleton<Setting::SettingService>;

// Gives each test an install folder with a data folder inside it, and replaces the desktop query
// by one the test controls.
class SettingServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    install = TestSupport::makeScratchFolder("settings/install");
    data = install / "data";
    fs::create_directories(data);
    // The service finds both folders through this list, so it must be set before a holder is
    // created.
    System::FileName::initializeVariableList(install.wstring());
    // The lambda reads the member when it is called, so a test may change metrics up to the moment
    // it builds the service.
    Setting::SettingService::setDesktopQuery([this] { return metrics; });
  }
  void TearDown() override {
    // The query captures this fixture, so it has to be removed before the fixture is destroyed.
    Setting::SettingService::setDesktopQuery(nullptr);
    System::FileName::resetVariableList();
  }

  // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
  // the statement, so the file is complete before anything reads it.
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Returns a marker for a missing key, which keeps it apart from a key that is present with an
  // empty text.
  static std::string value(const System::IniFile& file, const char* section, const char* key) {
    const auto* v = file.getSection(section).keys().find(key);
    return v ? v->text : "<absent>";
  }

  fs::path install, data;
  Platform::DesktopMetrics::Metrics metrics;
};

TEST_F(SettingServiceTest, UserCopyOfASettingsFileWinsOverTheInstalledOne) {
  // kRequiredLayout has no section header of its own, so the text before it must end inside
  // [Layout].
  write(data / "style.conf", std::string("[Layout]\nFooterHeight=30\n") + kRequiredLayout);
  write(install / "style.conf", "[Layout]\nFooterHeight=99\nGroupTabHeight=21\n[Color]\nText=ffffff\n");
  write(install / "system.conf", "[Config]\nShadowBufferSize=1024\n");
  Service service;
  const Setting::SettingService& s = *Service::instance();
  // The merge works key by key: the user's 30 beats the installed 99, while GroupTabHeight and the
  // whole Color section, which the user copy lacks, come from the installed file.
  EXPECT_EQ(value(s.styleConf, "Layout", "FooterHeight"), "30");
  EXPECT_EQ(value(s.styleConf, "Layout", "GroupTabHeight"), "21");
  EXPECT_EQ(value(s.styleConf, "Color", "Text"), "ffffff");
  EXPECT_EQ(s.configSection.find("ShadowBufferSize").toInt(), 1024);
  // Neither folder holds an effect file; that gives an empty table and not a failed construction.
  EXPECT_TRUE(s.effectConf.sections().empty());
  EXPECT_EQ(Setting::Style::FooterHeight, 30);
}

TEST_F(SettingServiceTest, StyleValuesTakeTheFileOrTheirDefaults) {
  write(install / "style.conf", std::string("[Font]\nDefaultFamily=\n[Layout]\nScrollBarSize=16\n") + kRequiredLayout);
  Service service;
  const Setting::SettingService& s = *Service::instance();
  // The file has the key with an empty text, and the default is used just as for a missing key.
  EXPECT_EQ(Setting::Style::DefaultFamily, L"Yu Gothic UI");
  EXPECT_EQ(Setting::Style::WindowSeparatorSize, 5);
  EXPECT_EQ(Setting::Style::FooterHeight, 24);
  EXPECT_EQ(Setting::Style::ScrollBarSize, 16);
  EXPECT_EQ(Setting::Style::SettingItemHeight, 18);
  EXPECT_EQ(Setting::Style::SettingItemRowHeight, 20);
  EXPECT_EQ(Setting::Style::TitleHeaderHeight, 22);
  EXPECT_EQ(Setting::Style::ExplorerHeaderHeight, 28);
  EXPECT_EQ(Setting::Style::ListItemHeight, 24);
  // A reader with a default adds the key it looked for, empty, to the table in memory.
  EXPECT_EQ(value(s.styleConf, "Layout", "FooterHeight"), "");
}

TEST_F(SettingServiceTest, RequiredStyleKeyMissingFromEveryCopyFailsConstruction) {
  write(install / "style.conf", "[Layout]\nSettingItemHeight=18\nExplorerHeaderHeight=28\nFooterHeight=31\n");
  // An earlier test may have left a valid height in this global; the sentinel makes an assignment
  // visible.
  Setting::Style::ListItemHeight = -1;
  try {
    Service service;
    FAIL() << "the service was built without \"ListItemHeight\"";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("ini file parameter invalid format(int) or undefined."), std::string::npos) << what;
    EXPECT_NE(what.find("System::IniFile::VALUE::toInt"), std::string::npos) << what;
    // The message names the section and key, so a user can find the entry to add.
    EXPECT_NE(what.find("section=Layout key=ListItemHeight"), std::string::npos) << what;
  }
  // A constructor that throws leaves no instance behind, so a later holder can try again.
  EXPECT_EQ(Service::instance(), nullptr);
  // The values evaluated before the failing one keep what they read; the failing one is not assigned.
  EXPECT_EQ(Setting::Style::FooterHeight, 31);
  EXPECT_EQ(Setting::Style::ExplorerHeaderHeight, 28);
  EXPECT_EQ(Setting::Style::ListItemHeight, -1);
}

// A default stands in for a missing or empty text only; text that cannot be read as a number is
// still an error.
TEST_F(SettingServiceTest, StyleTextThatIsNotANumberFailsEvenWithADefault) {
  write(install / "style.conf", std::string("[Layout]\nFooterHeight=tall\n") + kRequiredLayout);
  try {
    Service service;
    FAIL();
  } catch (const std::exception& e) {
    // The wording differs from that of a reader without a default, which adds "or undefined"
    // because a missing key fails there too.
    EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(int)."), std::string::npos);
  }
}

TEST_F(SettingServiceTest, HighDpiScalingOfSizesAndFonts) {
  write(data / "kinelo2.ini", "[Direct3D]\r\nHighDpiMode=1\r\n");
  write(install / "style.conf", std::string("[Layout]\n") + kRequiredLayout +
                                    "A=24\nB=1\nC=0\nD=-4\nWord=abc\nMenu=label,24\nPx=12px\n"
                                    "ExplorerWindowNum=3\nScrollBarSize=20\n"
                                    "[Font]\nDefaultFamily=8bit Sans\nControl=9,Noto Sans\nThree=9,A,B\n"
                                    "SizeOnly=12\nFace=Noto Sans\n");
  // 144 / 96 gives the scale of 1.5 expected below.
  metrics.dpi = 144;
  Service service;
  const Setting::SettingService& s = *Service::instance();
  EXPECT_FLOAT_EQ(s.uiScale, 1.5f);
  // A text is scaled when it starts with a number: 24 becomes 36, 1 becomes 1.5 and rounds to 2,
  // and 12px becomes 18 without its suffix. Results below 1 are raised to 1, as for 0 and -4.
  // Texts starting with a word stay as they are, and so does ExplorerWindowNum, although it is a
  // number.
  const std::pair<const char*, const char*> layout[] = {{"A", "36"},
                                                        {"B", "2"},
                                                        {"C", "1"},
                                                        {"D", "1"},
                                                        {"Word", "abc"},
                                                        {"Menu", "label,24"},
                                                        {"Px", "18"},
                                                        {"ExplorerWindowNum", "3"},
                                                        {"ScrollBarSize", "30"},
                                                        {"ListItemHeight", "36"}};
  for (const auto& [key, expected] : layout) EXPECT_EQ(value(s.styleConf, "Layout", key), expected) << key;
  // Only the leading size is scaled: 9 becomes 13.5 and rounds to 14. One piece after the size is
  // kept, so "9,A,B" loses its B. DefaultFamily is exempt, otherwise the 8 of "8bit Sans" would be
  // taken for a size.
  const std::pair<const char*, const char*> font[] = {{"DefaultFamily", "8bit Sans"},
                                                      {"Control", "14,Noto Sans"},
                                                      {"Three", "14,A"},
                                                      {"SizeOnly", "18"},
                                                      {"Face", "Noto Sans"}};
  for (const auto& [key, expected] : font) EXPECT_EQ(value(s.styleConf, "Font", key), expected) << key;
  // The style values read the scaled texts; a default is used as it is.
  EXPECT_EQ(Setting::Style::ScrollBarSize, 30);
  // 18 * 1.5 = 27, read from the scaled text.
  EXPECT_EQ(Setting::Style::SettingItemHeight, 27);
  EXPECT_EQ(Setting::Style::FooterHeight, 24);
}

TEST_F(SettingServiceTest, NoScalingWithoutTheModeOrOnA96DpiScreen) {
  struct Case {
    const char* userFile;
    double dpi;
  };
  // Each case has one reason for a scale of 1: no mode key, the mode switched off, 96 / 96 = 1,
  // and a dpi of 0, which cannot give a usable factor.
  const Case cases[] = {{"", 144},
                        {"[Direct3D]\r\nHighDpiMode=0\r\n", 192},
                        {"[Direct3D]\r\nHighDpiMode=1\r\n", 96},
                        {"[Direct3D]\r\nHighDpiMode=1\r\n", 0}};
  write(install / "style.conf", std::string("[Layout]\nA=24\n") + kRequiredLayout + "[Font]\nControl=9,X\n");
  for (const Case& c : cases) {
    // The previous service wrote this file when it was destroyed, so it has to be replaced in
    // every round.
    write(data / "kinelo2.ini", c.userFile);
    metrics.dpi = c.dpi;
    // Scoped to the loop body: a holder that lived on would share its instance, and the new file
    // and dpi would not be read.
    Service service;
    const Setting::SettingService& s = *Service::instance();
    EXPECT_FLOAT_EQ(s.uiScale, 1.0f) << c.userFile << c.dpi;
    EXPECT_EQ(value(s.styleConf, "Layout", "A"), "24");
    EXPECT_EQ(value(s.styleConf, "Font", "Control"), "9,X");
  }
}

TEST_F(SettingServiceTest, FirstStartWritesTheEditDefaultsAndTheModeKey) {
  write(install / "style.conf", std::string("[Layout]\n") + kRequiredLayout);
  metrics.dpi = 144;
  {
    Service service;
    Setting::SettingService& s = *Service::instance();
    EXPECT_EQ(s.ProjectWidth, 1920);
    EXPECT_EQ(s.ProjectAudioRate, 44100);
    EXPECT_EQ(s.GridX, L"16,-16");
    EXPECT_FLOAT_EQ(s.GridRange, 10000.0f);
    // Building the service writes nothing; the file appears only when the holder goes at the end
    // of this block.
    EXPECT_FALSE(fs::exists(data / "kinelo2.ini"));
    // The members are plain values in memory, and what they hold at destruction is what gets
    // written.
    s.ProjectWidth = 1280;
    s.TempoBeatPerMinute = 90.5f;
  }
  const std::string written = read(data / "kinelo2.ini");
  // The exact text fixes the key order, the CRLF line ends and six decimals for floats.
  // HighDpiMode is written empty although nobody set it, which gives the user a key to fill in.
  EXPECT_EQ(written,
            "[Direct3D]\r\nHighDpiMode=\r\n"
            "[Edit]\r\nProjectWidth=1280\r\nProjectHeight=1080\r\nProjectVideoRate=30\r\nProjectVideoScale=1\r\n"
            "ProjectAudioRate=44100\r\nTempoBeatPerMinute=90.500000\r\nTempoBeatTime=4\r\nTempoOffsetTime=0.000000\r\n"
            "GridWidth=200\r\nGridHeight=200\r\nGridX=16,-16\r\nGridY=16,-16\r\nGridStep=200.000000\r\n"
            "GridRange=10000.000000\r\nEnableEnterSubmit=0\r\nDragAutoScrollRatio=50\r\n");
  // The next start reads what was written.
  Service again;
  EXPECT_EQ(Service::get().ProjectWidth, 1280);
  EXPECT_FLOAT_EQ(Service::get().TempoBeatPerMinute, 90.5f);
}

TEST_F(SettingServiceTest, KeyboardSettingsOfOld) {
  // Each step adds 250 ms: setting 2 gives (2 + 1) * 250 = 750.
  const std::pair<uint32_t, int32_t> delays[] = {{0, 250}, {1, 500}, {2, 750}, {3, 1000}};
  for (const auto& [setting, ms] : delays) EXPECT_EQ(Setting::SettingService::keyRepeatDelayFromSetting(setting), ms);
  // The pairs follow 1000 / (setting + 2) with the fraction dropped: 1 gives 333 and 31 gives 30.
  const std::pair<uint32_t, int32_t> speeds[] = {{0, 500}, {1, 333}, {8, 100}, {31, 30}};
  for (const auto& [setting, ms] : speeds)
    EXPECT_EQ(Setting::SettingService::keyRepeatIntervalFromSetting(setting), ms);
  // The way back picks the nearest step and clamps to 0 to 3: 660 is closer to 750 than to 500 and
  // gives 2, while 5000 gives 3.
  const std::pair<int32_t, uint32_t> delayMs[] = {{100, 0}, {250, 0}, {500, 1}, {660, 2}, {1000, 3}, {5000, 3}};
  for (const auto& [ms, setting] : delayMs)
    EXPECT_EQ(Setting::SettingService::keyDelaySettingFromMilliseconds(ms), setting) << ms;
  // The inverse is 1000 / ms - 2, clamped to 0 to 31: 40 gives 23, 1000 would give -1 and becomes
  // 0, 5 would give 198 and becomes 31.
  const std::pair<int32_t, uint32_t> intervalMs[] = {{1000, 0}, {500, 0}, {100, 8}, {40, 23}, {30, 31}, {5, 31}};
  for (const auto& [ms, setting] : intervalMs)
    EXPECT_EQ(Setting::SettingService::keySpeedSettingFromMilliseconds(ms), setting) << ms;
}

TEST_F(SettingServiceTest, DesktopMetricsAndTheirLimits) {
  write(install / "style.conf", std::string("[Layout]\n") + kRequiredLayout);
  {
    // No display: every default stays.
    Service service;
    const Setting::SettingService& s = *Service::instance();
    EXPECT_EQ(s.keyRepeatDelay, 500);
    EXPECT_EQ(s.keyRepeatInterval, 100);
    EXPECT_EQ(s.caretBlinkTime, 500);
    EXPECT_EQ(s.doubleClickTime, 500);
    EXPECT_EQ(s.dragWidth, 6);
    EXPECT_EQ(s.dragHeight, 6);
    EXPECT_EQ(s.screenWidth, 1920);
    EXPECT_EQ(s.screenHeight, 1080);
    EXPECT_FLOAT_EQ(s.uiScale, 1.0f);
  }
  // The flag makes the service take the other metrics.
  metrics.display = true;
  metrics.keyRepeatDelay = 660;
  metrics.keyRepeatInterval = 40;
  metrics.caretBlinkTime = 600;
  metrics.doubleClickTime = 400;
  metrics.dragThreshold = 0;
  metrics.screenWidth = 1;
  metrics.screenHeight = 2160;
  Service service;
  const Setting::SettingService& s = *Service::instance();
  // The delay passes through the four keyboard steps: 660 maps to setting 2, which is 750. The
  // interval takes the same route, but 40 maps to 23 and 1000 / 25 is 40 again.
  EXPECT_EQ(s.keyRepeatDelay, 750);
  EXPECT_EQ(s.keyRepeatInterval, 40);
  EXPECT_EQ(s.caretBlinkTime, 600);
  EXPECT_EQ(s.doubleClickTime, 400);
  // A threshold of 0 is raised to 1, for the width and the height alike.
  EXPECT_EQ(s.dragWidth, 1);
  EXPECT_EQ(s.dragHeight, 1);
  EXPECT_EQ(s.screenWidth, 1);
  EXPECT_EQ(s.screenHeight, 2160);
  // These values come from the machine running the test, so only bounds can be checked.
  EXPECT_GT(s.memoryMegabytes, 0);
  // A thousand million ticks per second means that the counter runs in nanoseconds.
  EXPECT_EQ(s.counterFrequency, 1000000000);
  EXPECT_GT(s.startCounter, 0);
  EXPECT_LE(s.startCounter, Platform::SystemInfo::performanceCounter());
}

TEST(SystemInfoTest, BrandStringStopsAtItsEndOrAtNul) {
  char full[48];
  // Fills all 48 bytes without a terminating NUL, so the reader has to stop at the array's length.
  for (size_t i = 0; i < sizeof(full); ++i) full[i] = static_cast<char>('A' + i % 26);
  EXPECT_EQ(Platform::SystemInfo::brandFromRegisters(full).size(), 48u);
  // The rest of the array is zero-filled, which ends the string early; the leading blanks are
  // kept.
  char shortBrand[48] = "  Example CPU @ 3.00GHz";
  EXPECT_EQ(Platform::SystemInfo::brandFromRegisters(shortBrand), "  Example CPU @ 3.00GHz");
}

// The settings files shipped beside the program satisfy every reader that has no default.
TEST(ShippedSettingsTest, StyleSystemAndEffectFilesAreComplete) {
  Setting::SettingService::setDesktopQuery([] { return Platform::DesktopMetrics::Metrics{}; });
  Service service;
  // The query is needed only while the service is built, and clearing it here keeps it from
  // reaching later tests.
  Setting::SettingService::setDesktopQuery(nullptr);
  const Setting::SettingService& s = *Service::instance();
  EXPECT_FALSE(Setting::Style::DefaultFamily.empty());
  EXPECT_GT(Setting::Style::ListItemHeight, 0);

  for (const char* key : {"TimeGaugeHeight", "LayerHeaderWidth", "LayerHeight", "LayerSectionSize",
                          "SettingHeaderHeight", "SettingItemHeaderWidth", "SettingItemMarginWidth",
                          "PlayerControlHeight", "LevelMeterWidth", "GroupTabHeight", "ExplorerWindowNum"}) {
    // toInt without a default throws for a missing key, so the test notices an absent entry as
    // well as a zero.
    EXPECT_GT(s.layoutSection.find(key).toInt(), 0) << key;
  }
  for (const char* key : {"Control", "EditControl", "LayerObject", "PreviewTime", "TimeGauge", "LevelMeter", "Footer",
                          "TextEdit", "Log"}) {
    // A font entry is a size followed by a face name; only the first piece has to be a number.
    EXPECT_GT(s.fontSection.find(key).split(",")[0].toFloat(), 0.0f) << key;
  }
  for (const auto* entry : s.colorSection.section().keys().entries()) {
    // One entry may hold several colours separated by commas, and each of them has to parse.
    for (const auto& piece : entry->second.split(",")) EXPECT_NO_THROW(piece.toRGBA()) << entry->first;
  }
  EXPECT_FALSE(s.formatSection.find("FooterLeft").text.empty());
  EXPECT_FALSE(s.formatSection.find("FooterRight").text.empty());

  EXPECT_GT(s.configSection.find("ShadowBufferSize").toInt(), 0);
  EXPECT_GT(s.configSection.find("TemporaryImageCacheSize").toInt(), 0);
  // With 0 as default an absent key shows up as a plain mismatch and not as an exception.
  EXPECT_EQ(s.configSection.find("PixelFormat").toInt(0), 10);
  EXPECT_EQ(s.configSection.find("MaskFormat").toInt(0), 65);
  // An empty piece yields the default -1 and fails the comparison.
  for (const auto& piece : s.configSection.find("PreviewZoom").split(",")) EXPECT_GE(piece.toInt(-1), 0);
  for (const char* section : {"YUV2RGB", "RGB2YUV"}) {
    const auto table = s.systemConf.getSection(section);
    ASSERT_GE(table.keys().size(), 1u) << section;
    // The rows are named 0, 1, 2 and so on. The first missing number ends the table, so rows after
    // a gap would not be checked; 100 only bounds the loop.
    for (int i = 0; i < 100; ++i) {
      const auto* v = table.keys().find(std::to_string(i));
      if (!v) break;
      const auto pieces = v->split(",");
      // Stops the test before the pieces are indexed. Piece 0 is not parsed here, piece 1 is an
      // integer and pieces 2 to 10 are nine decimals.
      ASSERT_EQ(pieces.size(), 11u) << section << " " << i;
      EXPECT_NO_THROW(pieces[1].toInt());
      for (size_t k = 2; k < 11; ++k) EXPECT_NO_THROW(pieces[k].toDouble());
    }
  }
  for (const auto* entry : s.keyCodeSection.section().keys().entries()) {
    // In this section the key itself is a number in text form, and its value is the text that
    // belongs to it.
    EXPECT_TRUE(System::NumberText::parseInt32(entry->first.c_str()).has_value()) << entry->first;
    EXPECT_FALSE(entry->second.text.empty());
  }
  EXPECT_NE(s.systemConf.sections().findEntry("PresetExclude"), nullptr);
  EXPECT_NE(s.effectConf.sections().findEntry("OldScript"), nullptr);
  EXPECT_FALSE(s.effectConf.getSection("OldScript.trackmode").findValue("1").text.empty());
}

}  // namespace
