// The media explorer: its folder view's rules, the shared bookmarks, and the window beside the
// timeline in a real main window under Xvfb, driven by XTest.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "foundation/FileName.h"
#include "foundation/StyleValues.h"
#include "foundation/Text.h"
#include "graphics/ImageService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/ui/dialog/DialogTestSupport.h"
#include "tests/ui/timeline/TimelineTestSupport.h"
#include "ui/control/ExplorerControl.h"
#include "ui/tools/ExplorerComponent.h"
#include "ui/window/ListBox.h"

namespace {

namespace fs = std::filesystem;
using Control::ExplorerColumn;
using Platform::FolderEntry;

// SetUp writes this into the style as "GroupingSelect", printed as the six digits 3050a0, and the
// click test then looks for the same value on the screen as the sign of a selected row. Using one
// constant for both keeps the setting and the probe in step.
constexpr uint32_t kSelected = 0x3050a0;

// ---- the view's rules ----

TEST(ExplorerViewTest, ColumnKeyTextsNameTheThreeColumnsAndNothingElse) {
  const struct {
    const wchar_t* text;
    bool ok;
    ExplorerColumn column;
  } cases[] = {
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10", true, ExplorerColumn::Name},
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 12", true, ExplorerColumn::Size},
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 14", true, ExplorerColumn::Modified},
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 4", false, {}},  // another property of the set
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 1x", false, {}},
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}10", false, {}},
      {L"{F29F85E0-4FF9-1068-AB91-08002B27B3D9} 10", false, {}},  // another set
      {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} ", false, {}},
      {L"", false, {}},
  };
  for (const auto& c : cases) {
    // Starts at a valid column other than Name and Modified, so those two rows pass only if the
    // call really writes its output.
    ExplorerColumn column = ExplorerColumn::Size;
    EXPECT_EQ(Control::columnFromKeyText(c.text, column), c.ok) << System::toNarrow(c.text);
    if (c.ok) {
      EXPECT_EQ(column, c.column);
      // The round trip must give the text back exactly, because saveSetting writes columns with
      // these texts and loadSetting has to recognise them again.
      EXPECT_EQ(Control::keyTextOfColumn(column), c.text);
    }
  }
}

TEST(ExplorerViewTest, FoldersComeFirstThenTheSortColumnInItsDirection) {
  // The values are name, folder flag, size in bytes and modified time. Both folders have size 0
  // and two files share size 100, so a sort by size has ties to settle.
  const std::vector<FolderEntry> entries = {
      {L"clip10.png", false, 300, 5}, {L"Clip2.png", false, 100, 9}, {L"b", true, 0, 1}, {L"a", true, 0, 7},
      {L"same.wav", false, 100, 2},
  };
  // Digit runs compare as numbers, so Clip2 stands before clip10. Direction -1 turns round the
  // order inside the folders and inside the files, but never puts files above folders. It also
  // turns round the fallback to names: with sizes 300, 100 and 100 descending, clip10 comes first,
  // then same.wav before Clip2. The last case carries a column and a direction that must both be
  // ignored, as its flag is false.
  const struct {
    Control::ExplorerSort sort;
    std::vector<std::wstring> names;
  } cases[] = {
      {{true, ExplorerColumn::Name, 1}, {L"a", L"b", L"Clip2.png", L"clip10.png", L"same.wav"}},
      {{true, ExplorerColumn::Name, -1}, {L"b", L"a", L"same.wav", L"clip10.png", L"Clip2.png"}},
      // Equal sizes fall back to the names.
      {{true, ExplorerColumn::Size, 1}, {L"a", L"b", L"Clip2.png", L"same.wav", L"clip10.png"}},
      {{true, ExplorerColumn::Size, -1}, {L"b", L"a", L"clip10.png", L"same.wav", L"Clip2.png"}},
      {{true, ExplorerColumn::Modified, 1}, {L"b", L"a", L"same.wav", L"clip10.png", L"Clip2.png"}},
      // Without a sort column: the names' code order.
      {{false, ExplorerColumn::Size, -1}, {L"a", L"b", L"Clip2.png", L"clip10.png", L"same.wav"}},
  };
  for (const auto& c : cases) {
    // The sort works in place, so each case gets a fresh copy in listing order.
    std::vector<FolderEntry> sorted = entries;
    Control::sortFolderEntries(sorted, c.sort);
    std::vector<std::wstring> names;
    for (const FolderEntry& e : sorted) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << static_cast<int>(c.sort.column) << " " << c.sort.direction;
  }
  // Sizes are rounded up to whole KB, so a single byte already reads 1 KB, while an empty file
  // stays at 0. Thousands get a comma: 5 * 1024 * 1024 bytes are 5,120 KB.
  EXPECT_EQ(Control::formatEntrySize({L"x", false, 0, 0}), L"0 KB");
  EXPECT_EQ(Control::formatEntrySize({L"x", false, 1, 0}), L"1 KB");
  EXPECT_EQ(Control::formatEntrySize({L"x", false, 5u * 1024 * 1024, 0}), L"5,120 KB");
  EXPECT_EQ(Control::formatEntrySize({L"x", true, 4096, 0}), L"") << "folders show no size";
}

// Names that read alike in many ways, sorted by name both ways: the order of comparing every pair
// of names as they stand, with ties in the listing's order.
TEST(ExplorerViewTest, SortingByNameGivesThePairwiseOrderAndKeepsTiesInListingOrder) {
  // The list mixes letter case, leading zeros, spaces, punctuation, full-width letters, hiragana
  // beside katakana, accents, an ideographic space and an empty name. A sort that prepares keys
  // instead of comparing the names directly has to agree with the direct comparison on all of
  // these.
  const std::vector<std::wstring> names = {L"clip7.png",
                                           L"CLIP007.png",
                                           L"clip 7.png",
                                           L"\uFF43\uFF4C\uFF49\uFF50"
                                           L"7.png",
                                           L"clip10.png",
                                           L"Clip2.png",
                                           L"\u304F\u308A\u3063\u3077",
                                           L"\u30AF\u30EA\u30C3\u30D7",
                                           L"b10",
                                           L"B9",
                                           L"a-b",
                                           L"ab",
                                           L"a_b",
                                           L"\u00C9t\u00E9",
                                           L"\u00E9t\u00E9",
                                           L"x\u3000y",
                                           L"xy",
                                           L"007",
                                           L"7",
                                           L"",
                                           L"Z",
                                           L"z"};
  for (const int32_t direction : {1, -1}) {
    std::vector<FolderEntry> entries;
    // Indices 0, 5, 10, 15 and 20 become folders, so clip7.png is a folder while CLIP007.png is a
    // file and the two must end up in different groups. The index also goes in as the size, which
    // a sort by name must not look at.
    for (size_t i = 0; i < names.size(); ++i) entries.push_back({names[i], i % 5 == 0, i, 0});
    std::vector<FolderEntry> expected = entries;
    // This is the reference order. A stable sort keeps entries that compare equal in listing
    // order, so the result is fixed even where names tie. The folder test comes before the
    // direction is used, which keeps folders on top both ways.
    std::stable_sort(expected.begin(), expected.end(), [&](const FolderEntry& a, const FolderEntry& b) {
      if (a.folder != b.folder) return a.folder;
      const int order = System::compareTextIgnoreCase(a.name, b.name);
      // For direction -1, a positive order gives a negative product, so the greater name goes
      // first. A tie gives false both ways, and so ties keep listing order in the descending sort
      // too. Sorting upwards and then reversing the list would turn them round.
      return order != 0 && order * direction < 0;
    });
    Control::sortFolderEntries(entries, {true, ExplorerColumn::Name, direction});
    std::vector<std::wstring> got, want;
    for (const FolderEntry& e : entries) got.push_back(e.name);
    for (const FolderEntry& e : expected) want.push_back(e.name);
    EXPECT_EQ(got, want) << "direction " << direction;
  }
}

TEST(ExplorerViewTest, ThumbnailsAreAreaAveragesThatNeverGrow) {
  auto image = Media::ImageBuffer::create(28, 4, 2, 0);
  // Left half black, right half white, alpha 255.
  for (int32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      // Rows are reached through the pitch, not through width * 4, so the fill stays right if the
      // buffer pads its rows.
      uint8_t* p = image->data() + y * image->pitch + x * 4;
      p[0] = p[1] = p[2] = x < 2 ? 0 : 255;
      p[3] = 255;
    }
  }
  // The longer side, 4, shrinks to 2 and the height follows from 2 to 1. Each result pixel then
  // averages a 2 by 2 block of a single colour: byte 0 is the black pixel's first channel, byte 4
  // the white one's, and byte 7 the white one's alpha.
  const auto half = Control::ExplorerThumbnails::scaleToFit(*image, 2);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 2u);
  EXPECT_EQ(half->height, 1);
  EXPECT_EQ(half->data()[0], 0);
  EXPECT_EQ(half->data()[4], 255);
  EXPECT_EQ(half->data()[7], 255);
  // At a limit of 1 the height would work out as half a pixel, but it is held at 1. All eight
  // pixels go into the one result: four of 255 and four of 0 average 127.5, which rounds to 128.
  const auto one = Control::ExplorerThumbnails::scaleToFit(*image, 1);
  EXPECT_EQ(one->width, 1u);
  EXPECT_EQ(one->height, 1);
  EXPECT_EQ(one->data()[0], 128) << "the average of black and white, rounded";
  const auto same = Control::ExplorerThumbnails::scaleToFit(*image, 64);
  EXPECT_EQ(same->width, 4u) << "a small picture keeps its size";
  // A picture without pixels gives no thumbnail, so callers must check the result before they use
  // it.
  EXPECT_FALSE(Control::ExplorerThumbnails::scaleToFit(*Media::ImageBuffer::create(28, 0, 0, 0), 48));
  // Only the extension of the last path part counts, in either letter case. The folder named a.png
  // shows that a dot earlier in the path must not be taken for an extension.
  for (const auto& [path, wanted] : {std::pair{L"/a/b.PNG", true},
                                     {L"/a/b.mp4", true},
                                     {L"/a/b.txt", false},
                                     {L"/a.png/b", false},
                                     {L"/a/b", false}}) {
    EXPECT_EQ(Control::ExplorerThumbnails::wanted(path), wanted) << System::toNarrow(path);
  }
}

// ---- the explorer window ----

class ExplorerUiTest : public TimelineTest::TimelineFixture {
 protected:
  // The header height is a global style value, so the old one is kept and put back in TearDown. It
  // is changed before the base fixture starts, and the files, settings and image input are all in
  // place before the explorer is made and laid out, so its first layout already works with them.
  void SetUp() override {
    savedHeader_ = Setting::Style::ExplorerHeaderHeight;
    Setting::Style::ExplorerHeaderHeight = 28;
    TimelineFixture::SetUp();
    // The process id keeps test processes that run at the same time in separate folders. Clearing
    // the folder first removes what an earlier process with the same id may have left.
    root = fs::temp_directory_path() / ("kinelo-explorer-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "media");
    // A real picture, pure red, so that its thumbnail can be seen.
    uint8_t pixels[4 * 4 * 4];
    // Fills 16 opaque red pixels of four bytes each. The 16 in the save call below is the length
    // of one row in bytes: 4 pixels * 4 bytes.
    for (size_t i = 0; i < sizeof pixels; i += 4) {
      pixels[i] = 255;
      pixels[i + 1] = pixels[i + 2] = 0;
      pixels[i + 3] = 255;
    }
    (*images)->saveToFile(System::toWide((root / "media" / "clip.png").string()), pixels, 4, 4, 16,
                          Media::ImageService::PixelFormat::RGBA32, Media::ImageService::ContainerFormat::Png);
    std::ofstream(root / "media" / "voice.wav") << "RIFF";
    std::ofstream(root / "notes.txt") << "x";
    std::wstring data = L"%AppData%";
    // The program's own expansion is used, so the fixture and the component agree on where
    // explorer.ini lies.
    System::FileName::expandVariable(data);
    appData = System::toNarrow(data);
    fs::create_directories(appData);
    // A bookmark file left by another test would otherwise be read here. Removing a file that does
    // not exist is no error.
    fs::remove(fs::path(appData) / "explorer.ini");
    // Room for six hex digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "%06x", kSelected);
    (*settings)->styleConf.getOrAddValue("Color", "GroupingSelect").text = text;
    System::IniFile& user = (*settings)->userSettings();
    // The section is emptied first so that it holds only the keys below. They place the window
    // over the left 45 percent at full height, which leaves the timeline free on the right as the
    // target for the drag. The 1 in the name belongs to explorer index 0, whose title also ends in
    // ":1".
    user.removeSection("Window.explorer:1");
    for (const auto& [key, value] :
         {std::pair{"left", "0"}, {"top", "0"}, {"right", "0.45"}, {"bottom", "1"}, {"area", "0"}, {"hide", "0"}}) {
      user.getOrAddValue("Window.explorer:1", key).text = value;
    }
    // The image input records what it is given.
    registry.prototypes[L"画像ファイル"] =
        std::make_shared<ProjectTest::EventRecordingEffect>(ProjectTest::EffectSpec{L"画像ファイル", 1, 1, 1});
    // Links the png extension to the recording input, so a dropped clip.png becomes an object with
    // that effect and its events can be read back.
    registry.fileEffects[L"png"] = L"画像ファイル";
    // The list is shared by the whole process and outlives each window, so it is emptied before
    // and after every test.
    Component::ExplorerComponent::bookmarks().clear();
    explorer.emplace(0);
    (*service)->updateLayout();
  }
  void TearDown() override {
    // The window goes first, while the services of the base fixture still stand. The bookmark file
    // is removed only after that, so that nothing the window leaves in it reaches the next test.
    explorer.reset();
    Component::ExplorerComponent::bookmarks().clear();
    fs::remove(fs::path(appData) / "explorer.ini");
    TimelineFixture::TearDown();
    fs::remove_all(root);
    Setting::Style::ExplorerHeaderHeight = savedHeader_;
  }

  Component::ExplorerComponent& window_() { return *explorer; }
  Control::ExplorerControl& folderView() { return explorer->view; }
  // Gives -1 while the name is not listed. Tests put this inside runUntil to wait for a listing,
  // and they need an index of 0 or more before they ask for the item's rectangle.
  int32_t indexOf(const std::wstring& name) {
    for (size_t i = 0; i < folderView().items.size(); ++i) {
      if (folderView().items[i].entry.name == name) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The screen point at the middle of an item's name.
  Platform::Point itemPoint(int32_t index) {
    // An item's rectangle is relative to the control, and the control's is relative to the window,
    // so both offsets are added before the point is turned into screen coordinates.
    const Window::MouseRect r = folderView().itemRect(index);
    const Window::MouseRect& c = folderView().controlRect;
    return Platform::clientToScreen(window, {c.left + r.left + 60, c.top + r.top + r.height / 2});
  }
  void clickAt(Platform::Point p) {
    // The event loop does not run between press and release, so two calls in a row come close
    // enough together to count as a double click.
    TimelineTest::Input::movePointer(p.x, p.y);
    TimelineTest::Input::button(1, true);
    TimelineTest::Input::button(1, false);
  }
  // Moves the held pointer in steps, letting the loop see each one.
  void moveInSteps(Platform::Point from, Platform::Point to, int steps) {
    // Starting at 1 makes the first step a real move, and the last step lands exactly on the
    // target: 12 pixels in 4 steps go to 3, 6, 9 and 12.
    for (int i = 1; i <= steps; ++i) {
      TimelineTest::Input::movePointer(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      int passes = 0;
      // The condition turns true when it is asked for the fifth time, which gives the loop several
      // passes to handle this move before the next one is sent.
      runUntil([&] { return ++passes > 4; });
    }
  }

  int32_t savedHeader_ = 0;
  fs::path root;
  std::string appData;
  // Optional, so that a test can destroy the window early and look at what remains. The reset in
  // TearDown then does nothing.
  std::optional<Component::ExplorerComponent> explorer;
};

TEST_F(ExplorerUiTest, TheFirstLayoutShowsTheDesktopInDetailsWithTheDefaultColumns) {
  Control::ExplorerControl& v = folderView();
  ASSERT_TRUE(v.initialised);
  EXPECT_EQ(v.folderPath, System::toWide(Platform::desktopFolder())) << "an empty saved folder";
  EXPECT_FALSE(v.iconMode());
  EXPECT_EQ(v.iconSize, 48);
  ASSERT_EQ(v.columns.size(), 3u);
  EXPECT_EQ(v.columns[0].id, ExplorerColumn::Name);
  EXPECT_EQ(v.columns[1].id, ExplorerColumn::Size);
  EXPECT_EQ(v.columns[2].id, ExplorerColumn::Modified);
  EXPECT_EQ(window_().title(), std::wstring(L"メディアエクスプローラー:1"));
  EXPECT_EQ(window_().getTitle(), v.folderPath);
  EXPECT_EQ(window_().pathField.text, v.folderPath);
  // A second layout makes no second view: the folder shown stays.
  ASSERT_TRUE(v.browseToFolder(System::toWide(root.string())));
  (*service)->updateLayout();
  EXPECT_EQ(v.folderPath, System::toWide(root.string()));
  // Unlike a repeated layout, asking outright for a second client is an error.
  EXPECT_THROW(window_().recreateClient(), System::Error);
}

TEST_F(ExplorerUiTest, SavedViewSettingsComeBackAndUnusableColumnsGiveTheDefaults) {
  Control::ExplorerControl& v = folderView();
  const std::wstring name = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10";
  const std::wstring size = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 12";
  // Holds the three saved values as the settings keep them: the column count, the list of key
  // texts and the list of widths. The count must match the keys that can be read, or the whole set
  // is given up for the defaults.
  const struct {
    int32_t num;
    std::wstring list;
    std::wstring widths;
    std::vector<std::pair<ExplorerColumn, int32_t>> expected;
  } cases[] = {
      {2, size + L"," + name, L"70,300", {{ExplorerColumn::Size, 70}, {ExplorerColumn::Name, 300}}},
      // Three saved, two keys: the defaults.
      {3,
       size + L"," + name,
       L"70,300",
       {{ExplorerColumn::Name, 240}, {ExplorerColumn::Size, 90}, {ExplorerColumn::Modified, 140}}},
      {1,
       L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 99",
       L"70",
       {{ExplorerColumn::Name, 240}, {ExplorerColumn::Size, 90}, {ExplorerColumn::Modified, 140}}},
      {1, name, L"wide", {{ExplorerColumn::Name, 240}, {ExplorerColumn::Size, 90}, {ExplorerColumn::Modified, 140}}},
      {0, L"", L"", {{ExplorerColumn::Name, 240}, {ExplorerColumn::Size, 90}, {ExplorerColumn::Modified, 140}}},
      // A width of 0 leaves the column's width as it was.
      {1, name, L"0", {{ExplorerColumn::Name, 240}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(System::toNarrow(c.list + L" / " + c.widths));
    // Every case starts from the default columns. That is why a width of 0 in the last case shows
    // as 240, the width the Name column had before.
    v.columns = {{ExplorerColumn::Name, 240}, {ExplorerColumn::Size, 90}, {ExplorerColumn::Modified, 140}};
    v.columnNum = c.num;
    v.columnList = c.list;
    v.columnWidth = c.widths;
    v.loadSetting();
    // Stops the test on a wrong count, since the loop below indexes the columns by the expected
    // size.
    ASSERT_EQ(v.columns.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(v.columns[i].id, c.expected[i].first);
      EXPECT_EQ(v.columns[i].width, c.expected[i].second);
    }
    // The count is written back to match the columns in use: a saved 0, or a saved 1 with an
    // unusable key, becomes 3.
    EXPECT_EQ(v.columnNum, static_cast<int32_t>(c.expected.size()));
  }
  // The columns are still those of the last case, Name alone at 240, and that is what the saved
  // list and widths are compared with further down.
  v.sort = {true, ExplorerColumn::Modified, -1};
  v.viewMode = 6;
  v.iconSize = 96;
  v.saveSetting();
  EXPECT_EQ(v.sortColumn, L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 14");
  EXPECT_EQ(v.sortDirection, -1);
  EXPECT_EQ(v.folderViewMode, 6);
  EXPECT_EQ(v.folderIconSize, 96);
  EXPECT_EQ(v.columnList, name);
  EXPECT_EQ(v.columnWidth, L"240");
  v.sort = {};
  v.saveSetting();
  EXPECT_EQ(v.sortColumn, L"") << "no sort column saves none";
  EXPECT_EQ(v.sortDirection, -1) << "and leaves the direction";
}

TEST_F(ExplorerUiTest, ATypedPathAndADoubleClickBrowseAndANewFileShowsUp) {
  namespace D = DialogTest;
  Control::ExplorerControl& v = folderView();
  const std::string typed = root.string();
  D::replace(window_().pathField, typed);
  D::tap(D::kReturn);
  // Waits for the path and the listing together, because the new path alone does not show that the
  // items have arrived.
  ASSERT_TRUE(runUntil([&] { return v.folderPath == System::toWide(typed) && indexOf(L"media") >= 0; }))
      << System::toNarrow(v.folderPath);
  EXPECT_EQ(indexOf(L"media"), 0) << "folders first";
  EXPECT_EQ(indexOf(L"notes.txt"), 1);
  // The tab shows only the last part of the path.
  EXPECT_EQ(window_().getTabTitle(), System::toWide(root.filename().string()));

  const Platform::Point media = itemPoint(indexOf(L"media"));
  // Two quick clicks on the same point open the folder. The point was worked out beforehand, so it
  // stays the same for both.
  clickAt(media);
  clickAt(media);
  const std::wstring inside = System::toWide((root / "media").string());
  ASSERT_TRUE(runUntil([&] { return v.folderPath == inside && indexOf(L"clip.png") >= 0; }));
  EXPECT_EQ(window_().pathField.text, inside);

  // The folder is already open and nothing asks for it again, so only the watch on the folder can
  // bring the new file into the list.
  std::ofstream(root / "media" / "new.png") << "x";
  EXPECT_TRUE(runUntil([&] { return indexOf(L"new.png") >= 0; })) << "the monitor lists the folder again";

  // A click selects the row, and the screen shows it. It lands where the double click did: it waits
  // out the double-click time, so as not to open the file.
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  // Waiting through runUntil keeps the event loop running until the time is up.
  runUntil([&] { return std::chrono::steady_clock::now() > later; });
  const Platform::Point clip = itemPoint(indexOf(L"clip.png"));
  clickAt(clip);
  ASSERT_TRUE(runUntil([&] { return v.selectedPaths().size() == 1; }));
  EXPECT_EQ(v.selectedPaths()[0], System::toWide((root / "media" / "clip.png").string()));
  const Window::MouseRect row = v.itemRect(indexOf(L"clip.png"));
  // Two pixels inside the row's corner the point is clear of the name, so it shows the row's
  // background.
  const Platform::Point corner =
      Platform::clientToScreen(window, {v.controlRect.left + row.left + 2, v.controlRect.top + row.top + 2});
  EXPECT_TRUE(screenShows(corner.x, corner.y, kSelected));

  // Keys: Backspace goes up, Alt+Left back, Alt+Right forward.
  D::tap(D::kBack);
  ASSERT_TRUE(runUntil([&] { return v.folderPath == System::toWide(typed); }));
  TimelineTest::Input::key(0xffe9, true);  // Alt
  D::tap(0xff51);                          // Left
  TimelineTest::Input::key(0xffe9, false);
  ASSERT_TRUE(runUntil([&] { return v.folderPath == inside; }));
  // The same history is walked by direct calls: back from media to the typed folder, then forward
  // to media again.
  EXPECT_TRUE(v.browseBack());
  EXPECT_EQ(v.folderPath, System::toWide(typed));
  EXPECT_TRUE(v.browseForward());
  EXPECT_EQ(v.folderPath, inside);
}

TEST_F(ExplorerUiTest, TheIconGridShowsAPicturesThumbnailAndCtrlWheelStepsItsSize) {
  Control::ExplorerControl& v = folderView();
  v.viewMode = 1;  // saved before the navigation, applied after it
  ASSERT_TRUE(v.browseToFolder(System::toWide((root / "media").string())));
  ASSERT_TRUE(runUntil([&] { return indexOf(L"clip.png") >= 0; }));
  ASSERT_TRUE(v.iconMode());
  v.paint();
  const Window::MouseRect cell = v.itemRect(indexOf(L"clip.png"));
  // The picture is only 4 by 4 and is not enlarged, so the red patch is tiny and the probe has to
  // hit the middle of the icon square. That square starts 4 pixels below the top of the cell.
  const Platform::Point centre = Platform::clientToScreen(
      window, {v.controlRect.left + cell.left + cell.width / 2, v.controlRect.top + cell.top + 4 + v.iconSize / 2});
  EXPECT_TRUE(screenShows(centre.x, centre.y, 0xff0000)) << "the thumbnail, made on its thread";
  // itemAt takes points relative to the control, as itemRect gives them, and must find the same
  // item again.
  EXPECT_EQ(v.itemAt(cell.left + 2, cell.top + 2), indexOf(L"clip.png"));

  // X reports a wheel turn upwards as button 4. The pointer has to be over the view and Ctrl held
  // for the whole press and release; one notch then takes the size from 48 to 64.
  TimelineTest::Input::movePointer(centre.x, centre.y);
  TimelineTest::Input::key(TimelineTest::kControlKeysym, true);
  TimelineTest::Input::button(4, true);
  TimelineTest::Input::button(4, false);
  TimelineTest::Input::key(TimelineTest::kControlKeysym, false);
  EXPECT_TRUE(runUntil([&] { return v.iconSize == 64; })) << v.iconSize;
}

TEST_F(ExplorerUiTest, AFileDraggedOntoLayerTwoBecomesAnImageObjectThatOneUndoRemoves) {
  Control::ExplorerControl& v = folderView();
  ASSERT_TRUE(v.browseToFolder(System::toWide((root / "media").string())));
  ASSERT_TRUE(runUntil([&] { return indexOf(L"clip.png") >= 0; }));
  const Platform::Point from = itemPoint(indexOf(L"clip.png"));
  // Layer 2's row, some frames into the object area.
  const Platform::Point to = screen(TimelineTest::kHeader + 120, TimelineTest::kGauge + TimelineTest::kRow + 12);
  TimelineTest::Input::movePointer(from.x, from.y);
  TimelineTest::Input::button(1, true);
  // The first short moves stay near the item, so the view can see a drag begin while the button is
  // held. The longer run then carries the file across to the timeline.
  moveInSteps(from, {from.x + 12, from.y + 6}, 4);
  moveInSteps({from.x + 12, from.y + 6}, to, 12);
  TimelineTest::Input::button(1, false);
  // Layers are indexed from 0, so layer 2 is entry 1.
  ASSERT_TRUE(runUntil([&] { return scene->layerEntry(1).objects.size() == 1; }));
  const auto& object = scene->layerEntry(1).objects[0];
  ASSERT_FALSE(object->effects.empty());
  EXPECT_EQ(std::wstring(object->effects.front()->name), L"画像ファイル");
  // Casting to a reference throws if the object holds another kind of effect. Both this reference
  // and object point into the scene, so neither may be used once the undo has taken the object
  // away.
  const auto& events = dynamic_cast<ProjectTest::EventRecordingEffect&>(*object->effects.front()).events;
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().filePath, System::toWide((root / "media" / "clip.png").string()));
  (*undo)->undo();
  // One undo has to take back the whole drop, the object together with its effect and file.
  EXPECT_TRUE(scene->layerEntry(1).objects.empty());
}

TEST_F(ExplorerUiTest, ABookmarkAddedThroughItsDialogIsInTheFileAfterTheWindowWent) {
  namespace D = DialogTest;
  Control::ExplorerControl& v = folderView();
  const std::wstring media = System::toWide((root / "media").string());
  ASSERT_TRUE(v.browseToFolder(media));
  // The dialog runs inside addBookmark, so the steps that answer it are handed over beforehand.
  // Ending it with true accepts the name it offers, which is the folder's own.
  ASSERT_TRUE(D::drive([&] { window_().addBookmark(media); }, {D::settle(), D::act([] { D::current().end(true); })}));
  ASSERT_EQ(Component::ExplorerComponent::bookmarks().size(), 1u);
  EXPECT_EQ(Component::ExplorerComponent::bookmarks()[0].name, L"media");
  EXPECT_EQ(window_().pathField.text, L"media") << "the path field shows the bookmark's name";
  EXPECT_EQ(window_().getTitle(), L"media");
  // A folder that does not exist cannot be bookmarked.
  TestSupport::MessageBoxRecorder boxes;
  // The recorder takes the message, so the refusal can be read from it. The list must stay at the
  // one bookmark added before.
  window_().addBookmark(media + L"/gone");
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].text.find("このフォルダはブックマークに追加できません"), std::string::npos);
  EXPECT_EQ(Component::ExplorerComponent::bookmarks().size(), 1u);

  // The file is read only after the window is gone, which shows that the bookmarks outlast it.
  explorer.reset();
  std::ifstream in(fs::path(appData) / "explorer.ini");
  std::stringstream text;
  text << in.rdbuf();
  // Compares the whole file, so the section number counted from 0, the order of the keys and the
  // CRLF line ends are all part of the expected format.
  EXPECT_EQ(text.str(), "[bookmark.0]\r\nname=media\r\npath=" + (root / "media").string() + "\r\n");
}

// ---- the bookmarks ----

class ExplorerBookmarkTest : public ExplorerUiTest {
 protected:
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is written out before the next call reads it.
  void write(const std::string& text) { std::ofstream(fs::path(appData) / "explorer.ini") << text; }
  std::vector<std::wstring> names() {
    std::vector<std::wstring> n;
    for (const auto& b : Component::ExplorerComponent::bookmarks()) n.push_back(b.name + L"=" + b.path);
    return n;
  }
};

TEST_F(ExplorerBookmarkTest, ReadingStopsAtTheFirstMissingSectionOrKey) {
  // Sections are read by number from 0 until one is missing or incomplete. In the second case
  // bookmark.1 has no path, so reading ends there and the complete bookmark.2 is not taken either.
  // A file that starts at bookmark.1 gives nothing.
  const struct {
    const char* file;
    std::vector<std::wstring> read;
  } cases[] = {
      {"[bookmark.0]\nname=a\npath=/a\n[bookmark.1]\nname=b\npath=/b\n", {L"a=/a", L"b=/b"}},
      {"[bookmark.0]\nname=a\npath=/a\n[bookmark.1]\nname=b\n[bookmark.2]\nname=c\npath=/c\n", {L"a=/a"}},
      {"[bookmark.0]\nname=a\npath=/a\n[bookmark.2]\nname=c\npath=/c\n", {L"a=/a"}},
      {"[bookmark.1]\nname=b\npath=/b\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    write(c.file);
    // The old entry must be gone after loading, which shows that loading replaces the list and
    // does not add to it.
    Component::ExplorerComponent::bookmarks() = {{L"old", L"/old"}};
    Component::ExplorerComponent::loadBookmarks();
    EXPECT_EQ(names(), c.read) << c.file;
  }
  fs::remove(fs::path(appData) / "explorer.ini");
  Component::ExplorerComponent::loadBookmarks();
  EXPECT_TRUE(names().empty()) << "a missing file reads as none";
}

TEST_F(ExplorerBookmarkTest, NamesReplaceAndPathsRemoveExactlyAndTheListOpensSorted) {
  using C = Component::ExplorerComponent;
  C::bookmarks() = {{L"media", L"/D/Media"}, {L"other", L"/d/media"}, {L"clip10", L"/x"}};
  // A name already in use is not changed in place: its old entry goes and the new one is put at
  // the end, so media moves from first to last.
  C::putBookmark(L"media", L"/new");
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"other=/d/media", L"clip10=/x", L"media=/new"}));
  // Now two bookmarks, clip10 and again, lead to /x, and a single removal must take both.
  C::bookmarks().push_back({L"again", L"/x"});
  C::removeBookmarks(L"/x");
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"other=/d/media", L"media=/new"}));
  EXPECT_EQ(C::findBookmarkName(L"/d/media"), std::optional<std::wstring>(L"other"));
  EXPECT_EQ(C::findBookmarkName(L"/D/media"), std::nullopt) << "paths compare with their case";
  // A trailing slash is ignored and only the last extension is dropped, so /a/b.c.d gives b.c.
  for (const auto& [path, name] :
       {std::pair{L"/a/b/clip.png", L"clip"}, {L"/a/b/", L"b"}, {L"/a/b.c.d", L"b.c"}, {L"/a/noext", L"noext"}}) {
    EXPECT_EQ(C::defaultBookmarkName(path), name) << System::toNarrow(path);
  }
  // Opening the list sorts the shared bookmarks themselves, not a copy, with letter case ignored
  // and digits read as numbers: a, Clip2, clip10.
  C::bookmarks() = {{L"clip10", L"/1"}, {L"Clip2", L"/2"}, {L"a", L"/3"}};
  window_().showBookmarkList();
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"a=/3", L"Clip2=/2", L"clip10=/1"}));
  EXPECT_EQ(Window::ListBox::count(), 3);
  // Closes the list before the fixture takes the window down.
  Window::ListBox::close();
}

TEST_F(ExplorerBookmarkTest, AFailedSaveKeepsTheOldFileAndWarns) {
  write("[bookmark.0]\r\nname=kept\r\npath=/kept\r\n");
  // Far more than the file may grow to while the limit holds.
  Component::ExplorerComponent::bookmarks().assign(2000, {L"a long bookmark name", L"/a/long/bookmark/path"});
  TestSupport::LogCapture log;
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. When it is ignored, the
  // write fails with an error instead, which is the failure the test needs.
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because the limit holds for every file the process
  // writes and should be lifted first.
  const bool saved_ok = Component::ExplorerComponent::saveBookmarks();
  // The limit is restored before the signal's handling, so no write can meet the small limit while
  // the signal would end the process again.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(log.texts("WARN", "Component::ExplorerComponent::saveBookmarks").size(), 1u);
  Component::ExplorerComponent::loadBookmarks();
  // Reading back the one old bookmark shows that a save must not touch the existing file until the
  // new content has been written in full.
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"kept=/kept"})) << "the old file is still there";
}

}  // namespace
