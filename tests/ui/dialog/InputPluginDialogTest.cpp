// The input plug-in list's extension cells without a window: what an edit stores, and the
// reader's own extensions when the cell is emptied.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugin/ReaderTestSupport.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/InputPluginDialog.h"

namespace {

using Row = Dialog::InputPluginDialog::InputPluginItem;

// A reader taking "*.mp4;*.MOV" unless the user set its list.
PluginTest::FakeReader makeReader() {
  return PluginTest::FakeReader(L"動画リーダー", L"*.mp4;*.MOV", Plugin::InputPlugin::Video, 0, 1);
}

std::wstring edited(Row& row, const std::wstring& typed) {
  Dialog::DialogItemText editor;
  row.beginEdit(1, &editor);
  EXPECT_EQ(editor.text, row.extensions) << "the editor opens with the cell's text";
  editor.text = typed;
  row.endEdit(1, &editor);
  return row.extensions;
}

TEST(InputPluginDialogTest, AnEditedCellKeepsLettersDigitsCommasUnderscoresAndHyphensInLowerCase) {
  PluginTest::FakeReader reader = makeReader();
  Row row(reader);
  EXPECT_EQ(row.getText(0), L"動画リーダー");
  EXPECT_EQ(row.getText(1), L"mp4,mov");
  struct Case {
    const wchar_t* typed;
    const wchar_t* stored;
  };
  const Case cases[] = {
      {L" .MP4, avi;mkv", L"mp4,avimkv"},
      {L"a_b-C,Z9", L"a_b-c,z9"},
      {L"ｍｐ４,wav", L",wav"},  // full-width letters are not extension characters
      {L"", L"mp4,mov"},         // an empty cell takes the reader's own list again
      {L" ;.", L"mp4,mov"},      // as does one that filters to nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edited(row, c.typed), c.stored) << testing::PrintToString(std::wstring(c.typed));
  }
  // The name column is not an editor's.
  Dialog::DialogItemText editor;
  editor.text = L"x";
  row.endEdit(0, &editor);
  EXPECT_EQ(row.getText(0), L"動画リーダー");
}

TEST(InputPluginDialogTest, ALineStartsFromTheUsersListAndResetsToTheFilters) {
  PluginTest::FakeReader reader = makeReader();
  reader.ext = L"webm,m 4v";  // as a hand-edited settings file may hold it
  Row row(reader);
  EXPECT_EQ(row.extensions, L"webm,m4v");
  row.resetExtensions();
  EXPECT_EQ(row.extensions, L"mp4,mov");
  // Storing the reader's own list stores nothing, so a later change of its filter still counts.
  reader.setExtList(row.extensions);
  EXPECT_EQ(reader.ext, L"");
}

}  // namespace
