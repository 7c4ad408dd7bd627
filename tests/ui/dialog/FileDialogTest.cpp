// The pieces of the file pickers that need no display: filters, the initial choice and the
// extension a save picker appends.
#include <gtest/gtest.h>

#include "ui/dialog/FileDialog.h"

namespace {

constexpr wchar_t kProjectFilter[] = L"ProjectFile (*.knp2)\0*.knp2\0AllFile (*.*)\0*.*\0";
constexpr wchar_t kImageFilter[] = L"Image (*.png;*.jpg)\0*.png; *.jpg\0Bitmap\0*.bmp\0";

TEST(FileDialogTest, FiltersAreLabelAndPatternPairs) {
  const auto project = Dialog::parseFilter(kProjectFilter);
  ASSERT_EQ(project.size(), 2u);
  EXPECT_EQ(project[0].label, L"ProjectFile (*.knp2)");
  EXPECT_EQ(project[0].patterns, std::vector<std::wstring>{L"*.knp2"});
  EXPECT_EQ(project[1].patterns, std::vector<std::wstring>{L"*.*"});

  const auto images = Dialog::parseFilter(kImageFilter);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].patterns, (std::vector<std::wstring>{L"*.png", L"*.jpg"}));
  EXPECT_EQ(images[1].label, L"Bitmap");

  EXPECT_TRUE(Dialog::parseFilter(nullptr).empty());
  // A label whose pattern list is missing ends the filter without reading past it.
  const auto cut = Dialog::parseFilter(L"Only\0");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(cut[0].patterns.empty());
}

TEST(FileDialogTest, APathEndingInASeparatorIsAFolderWithNoName) {
  struct Case {
    std::wstring path, folder, name;
  };
  const std::wstring longName(300, L'a');
  for (const Case& c : std::vector<Case>{
           {L"", L"", L""},
           {L"/home/u/work/", L"/home/u/work/", L""},
           {L"C:\\work\\", L"C:\\work\\", L""},
           {L"/home/u/a.knp2", L"/home/u", L"/home/u/a.knp2"},
           {L"a.knp2", L"", L"a.knp2"},
           // Long paths are kept whole.
           {L"/tmp/" + longName + L".knp2", L"/tmp", L"/tmp/" + longName + L".knp2"},
       }) {
    const Dialog::InitialChoice choice = Dialog::initialChoice(c.path);
    EXPECT_EQ(choice.folder, c.folder) << c.path;
    EXPECT_EQ(choice.name, c.name) << c.path;
  }
}

TEST(FileDialogTest, ANameWithoutExtensionGetsTheShownFiltersFirstExtension) {
  struct Case {
    const wchar_t* filter;
    std::wstring path;
    int32_t shown;
    std::wstring expected;
  };
  for (const Case& c : std::vector<Case>{
           {kProjectFilter, L"/tmp/a", 0, L"/tmp/a.knp2"},
           {kProjectFilter, L"/tmp/a.knp2", 0, L"/tmp/a.knp2"},
           {kProjectFilter, L"/tmp/a.txt", 0, L"/tmp/a.txt"},
           // "*.*" adds nothing.
           {kProjectFilter, L"/tmp/a", 1, L"/tmp/a"},
           {kImageFilter, L"/tmp/pic", 0, L"/tmp/pic.png"},
           {kImageFilter, L"/tmp/pic", 1, L"/tmp/pic.bmp"},
           // A dot in a folder name is no extension of the file.
           {kProjectFilter, L"/tmp/v1.2/a", 0, L"/tmp/v1.2/a.knp2"},
           // No filter shown.
           {kProjectFilter, L"/tmp/a", -1, L"/tmp/a"},
       }) {
    EXPECT_EQ(Dialog::withDefaultExtension(c.path, c.filter, c.shown), c.expected) << c.path << " " << c.shown;
  }
}

}  // namespace
