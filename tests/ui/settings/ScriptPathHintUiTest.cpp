// The path hints of a script effect's file and folder rows in the settings panel, docked in a real
// window under Xvfb: the pointer resting on a row's name shows the item's whole path.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/EffectItemFile.h"
#include "effect/MessageHost.h"
#include "foundation/Singleton.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "tests/ui/settings/SettingRowTestSupport.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace SettingTest;

// The hints at the pointer, as the program's message host shows them.
class HintHost final : public Effect::MessageHost {
 public:
  HintHost() { install(this); }
  ~HintHost() override { install(nullptr); }
  void showError(const std::wstring&) override {}
  void showException(const std::exception&) override {}
  bool showConfirm(const std::wstring&) override { return false; }
  void showToolTip(const std::wstring& text) override { Window::ToolTips::showAtCursor(text, 0); }
};

class ScriptPathHintUiTest : public RowInputFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RowInputFixture::SetUp());
    prototype = std::make_shared<Effect::ScriptFilter>(L"Paths");
    prototype->createResource();
    Effect::ScriptFileParser::setScript(*prototype,
                                        {L"Paths",
                                         "--file@picture:Picture\n--folder@out:Output\n--file@second:Second\n"
                                         "--track0:Size,0,100,50\n"},
                                        L"/scripts", nullptr, nullptr);
    script = std::dynamic_pointer_cast<Effect::ScriptFilter>(prototype->create());
    script->shareResource(*prototype);
    item<Effect::EffectItemFile>("@local picture").path = L"/data/pictures/very/long/path/sunrise.png";
    item<Effect::EffectItemFolder>("@local out").path = L"/data/renders/out";
    item<Effect::EffectItemFile>("@local second").path = L"/data/other.png";
    std::shared_ptr<Edit::Object> o = place(0, {});
    o->effects[0]->hidden = true;
    o->effects.push_back(script);
    focus(o);
    ASSERT_EQ(panel().effectSettings.back()->effect, script);
  }
  void TearDown() override {
    Window::ToolTips::hide();
    RowInputFixture::TearDown();
  }
  template <class T>
  T& item(const std::string& key) {
    return dynamic_cast<T&>(*script->findItem(key));
  }
  // Rests the pointer on the name field of the item's row, coming from the block's header.
  template <class Row>
  void restOn(const Effect::EffectItem& on) {
    Window::ToolTips::hide();
    const Platform::Point away = headerPoint(panel().effectSettings.size() - 1);
    moveTo(away.x, away.y);
    auto* row = dynamic_cast<Row*>(panel().findItemControl(*panel().effectSettings.back(), &on));
    ASSERT_NE(row, nullptr);
    const Window::MouseRect& r = row->nameField.visibleRect;
    moveTo(r.left + r.width / 3, r.top + r.height / 2);
  }

  System::Singleton<Plugin::ScriptService> scripts;
  HintHost hints;
  std::shared_ptr<Effect::ScriptFilter> prototype;
  std::shared_ptr<Effect::ScriptFilter> script;
};

TEST_F(ScriptPathHintUiTest, TheFirstFileAndFolderRowsShowTheirPathWhereThePointerRests) {
  const auto& picture = item<Effect::EffectItemFile>("@local picture");
  restOn<Component::EffectItemFileControl>(picture);
  ASSERT_TRUE(runUntil([] { return Window::ToolTips::isShown(); })) << "no hint on the file row";
  EXPECT_EQ(Window::ToolTips::text(), picture.path);

  const auto& out = item<Effect::EffectItemFolder>("@local out");
  restOn<Component::EffectItemFolderControl>(out);
  ASSERT_TRUE(runUntil([] { return Window::ToolTips::isShown(); })) << "no hint on the folder row";
  EXPECT_EQ(Window::ToolTips::text(), out.path);

  // Only the first file item has the hint: the second one's row stays without it for three times
  // the desktop's hover time.
  restOn<Component::EffectItemFileControl>(item<Effect::EffectItemFile>("@local second"));
  int passes = 0;
  runUntil([&] { return ++passes > 240; });
  EXPECT_FALSE(Window::ToolTips::isShown()) << System::toNarrow(Window::ToolTips::text());
}

}  // namespace
