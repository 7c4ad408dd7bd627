// What an output writer shows in the save picker's panel and how its buttons update it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "plugin/OutputPlugin.h"
#include "project/EditService.h"
#include "project/Scene.h"

namespace {

using Plugin::OutputPlugin;

// Keeps what the writer puts in each control, keyed by control id, so a test can check both the
// texts and how many controls were touched.
class RecordingPanel final : public Platform::FileChooser::Panel {
 public:
  void setText(int32_t id, const std::wstring& text) override { texts[id] = text; }
  // Looks the id up with find, not operator[], because a read of an unwritten id would otherwise
  // add an entry and spoil the check on texts.size().
  std::wstring getText(int32_t id) const override {
    const auto it = texts.find(id);
    return it == texts.end() ? std::wstring() : it->second;
  }
  // at() throws for a row past the two that exist, so a wrong row number fails the test instead of
  // writing out of range.
  void setRowVisible(size_t row, bool visible) override { rows.at(row) = visible; }
  bool isRowVisible(size_t row) const override { return rows.at(row); }
  void* toolkitWindow() const override { return nullptr; }

  std::map<int32_t, std::wstring> texts;
  std::vector<bool> rows{true, true};
};

// The summary changes from 50 to 80 only when showSetting runs, so a panel text of 80 proves both
// that the button opened the settings and that the summary was read again afterwards.
class SettingWriter final : public OutputPlugin {
 public:
  explicit SettingWriter(int32_t flags) : OutputPlugin(L"writer", L"Writer (*.w)\0*.w\0\0", flags) {}
  std::shared_ptr<Plugin::OutputFile> createOutputFile(const std::wstring&) override { return nullptr; }
  void showSetting(void*) override { summary = L"quality 80"; }
  std::wstring getSettingText() const override { return summary; }
  std::wstring summary = L"quality 50";
};

class OutputPanelTest : public testing::Test {
 protected:
  void SetUp() override { edit->currentScene = std::make_shared<Edit::Scene>(1, 0); }

  // Members are destroyed in reverse order: the edit service goes first and the settings last.
  System::Singleton<Setting::UserSettingFile> settings;
  System::Singleton<Event::EventService> events;
  System::Singleton<Edit::EditService> edit;
};

TEST_F(OutputPanelTest, TheRowsShowTheOutputFormatAndTheWritersSummary) {
  struct Case {
    int32_t flags;
    bool secondRow;
  };
  for (const Case c : {Case{OutputPlugin::Video | OutputPlugin::Audio | OutputPlugin::HasSetting, true},
                       Case{OutputPlugin::Video, false}}) {
    SettingWriter writer(c.flags);
    RecordingPanel panel;
    writer.dialog = &panel;
    writer.onInitDialog(panel);
    EXPECT_EQ(panel.texts[1001], L"シーンの設定");
    EXPECT_EQ(panel.texts[1002], L"設定");
    // The expected text comes from the same function, so this checks that the panel uses the
    // current scene and the writer's own flags. The next check rules out two empty texts matching.
    EXPECT_EQ(panel.texts[1003], OutputPlugin::getOutputFormatText(*edit->currentScene, c.flags));
    EXPECT_FALSE(panel.texts[1003].empty());
    EXPECT_EQ(panel.texts[1004], L"quality 50");
    EXPECT_EQ(panel.rows, (std::vector<bool>{true, c.secondRow})) << "the settings row needs settings";
  }
}

TEST_F(OutputPanelTest, EachButtonUpdatesTheTextBesideIt) {
  SettingWriter writer(OutputPlugin::Video | OutputPlugin::HasSetting);
  RecordingPanel panel;
  writer.dialog = &panel;
  writer.onInitDialog(panel);
  const std::wstring format = panel.texts[1003];
  writer.onCommand(1002);
  EXPECT_EQ(panel.texts[1004], L"quality 80");
  EXPECT_EQ(panel.texts[1003], format);
  writer.onCommand(1005);
  writer.dialog = nullptr;
  writer.onCommand(1002);  // after the picker closed: nothing to update
  EXPECT_EQ(panel.texts.size(), 4u) << "no other control was written";
}

}  // namespace
