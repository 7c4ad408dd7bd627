// The settings panel docked in a real main window under Xvfb, over a registry of test effects: its
// blocks for the focus object, the object-changed events, the drag that reorders filters, the keys
// held on a block and the header checks whose rebuild waits until their own handler has returned.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/settings/SettingPanelTestSupport.h"

namespace {

using namespace SettingTest;
using SettingPanelUiTest = SettingPanelFixture;

TEST_F(SettingPanelUiTest, TheFocusObjectShowsOneBlockPerEffectWithItsInputAndOutputTogether) {
  auto o = place(0, {L"色調補正", L"ぼかし"});
  ASSERT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正", L"ぼかし"}));
  focus(o);
  // Four effects give three blocks, because the figure and its output share the first.
  ASSERT_EQ(panel().effectSettings.size(), 3u);
  const Component::EffectSetting& first = *panel().effectSettings[0];
  EXPECT_TRUE(first.combined());
  EXPECT_EQ(first.outputEffect, o->effects[1]);
  EXPECT_EQ(first.header.nameText.text, L"図形 [標準描画]");
  // With the sub-group labels shown, the output's rows and the input's each start with a label.
  const auto& rows = first.itemControls;
  const auto isLabel = [](const auto& r) { return dynamic_cast<Component::EffectItemGroupLabelControl*>(r.get()); };
  ASSERT_GE(rows.size(), 2u);
  EXPECT_TRUE(isLabel(rows.front()));
  // Starts at the second row to pass over the output's own label, so the label found is the
  // input's. Rows before it belong to effects[1], the rest to effects[0].
  const auto inputLabel = std::find_if(rows.begin() + 1, rows.end(), isLabel);
  ASSERT_NE(inputLabel, rows.end());
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    EXPECT_EQ((*it)->effect, it < inputLabel ? o->effects[1] : o->effects[0]) << "row " << it - rows.begin();
  }
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), isLabel), 2);
  EXPECT_FALSE(panel().effectSettings[1]->combined());
  // Three headers and every row of one height under them.
  const int32_t row = kItemHeight + 2, head = kItemHeight + 4;
  size_t rowCount = 0;
  for (const auto& b : panel().effectSettings) rowCount += b->itemControls.size();
  // A block's header takes 20 + 4 = 24 and a row 20 + 2 = 22, so ten rows would give 3 * 24 + 10 *
  // 22 = 292. The panel's own 32 high header is not part of the content height.
  EXPECT_EQ(panel().contentHeight, 3 * head + static_cast<int32_t>(rowCount) * row);
  // The enable check is the rightmost button; a figure's first block has the clipping, group and
  // camera checks too.
  EXPECT_EQ(first.header.enableCheck.toolTipText, L"オブジェクトの表示・非表示");
  EXPECT_EQ(first.header.buttonCount, 7);
  EXPECT_EQ(panel().effectSettings[1]->header.enableCheck.toolTipText, L"フィルタ効果の有効・無効");

  // The same object again keeps its blocks; another object is built anew, scrolled to the top.
  const std::vector<const Effect::EffectBase*> shown = blockEffects();
  focus(nullptr);
  EXPECT_TRUE(panel().effectSettings.empty());
  focus(o);
  // The blocks were dropped with the focus, so the comparison is by the effects they show, not by
  // the blocks' addresses.
  EXPECT_EQ(blockEffects(), shown);
  const Component::EffectSetting* firstBlock = panel().effectSettings[0].get();
  // Goes to the panel directly, without a change of focus; the unchanged block address then shows
  // that nothing was rebuilt.
  panel().setTargetObject(o);
  EXPECT_EQ(panel().effectSettings[0].get(), firstBlock) << "the same object again is not rebuilt";
  EXPECT_FALSE(panel().rebuildPending());
  auto other = place(1, {});
  focus(other);
  EXPECT_EQ(panel().effectSettings.size(), 1u);
  EXPECT_EQ(panel().scrollPosition(), 0);
}

TEST_F(SettingPanelUiTest, ObjectChangedEventsRefreshOnlyTheShownObject) {
  auto o = place(0, {L"ぼかし"});
  auto other = place(1, {L"ぼかし"});
  focus(o);
  const Component::EffectSetting* block = panel().effectSettings[1].get();
  // The listener writes to this local through a reference, so it must be removed before the test
  // returns. The checks here are EXPECTs, which carry on after a failure and so reach the removal;
  // an ASSERT could return before it. It is added after the focus, so what the focus itself tells
  // is not recorded.
  std::vector<int32_t> shownPoints;
  (*events)->sectionShowListeners.add(nullptr, [&](int32_t point) { shownPoints.push_back(point); });
  (*events)->objectListeners.fire(other);
  EXPECT_EQ(panel().effectSettings[1].get(), block) << "another object leaves the blocks";
  // Two offsets make three sections, starting at frames 0, 10 and 30. The cursor at 45 is past the
  // second offset, which gives point 2.
  o->sectionOffsets = {10, 30};
  panel().resetSectionGauge();
  scene->cursorFrame = 45;
  (*events)->objectListeners.fire(nullptr);
  EXPECT_EQ(panel().effectSettings[1].get(), block) << "no rebuild was asked for";
  EXPECT_EQ(panel().sectionCount, 3) << "the section count is taken again";
  EXPECT_EQ(panel().shownPoint, 2);
  EXPECT_EQ(shownPoints, (std::vector<int32_t>{0, 2})) << "every event is told on";
  // An object that left the scene clears the panel.
  o->layer = -1;
  (*events)->objectListeners.fire(o);
  EXPECT_EQ(panel().targetObject, nullptr);
  EXPECT_TRUE(panel().effectSettings.empty());
  (*events)->sectionShowListeners.remove(nullptr);
}

TEST_F(SettingPanelUiTest, AHeaderCheckRebuildsTheBlocksOnlyAfterItsOwnHandlerReturned) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  // This block and the check inside it go away with the rebuild, so after the click the test looks
  // both up again through the panel.
  Component::EffectSetting* block = panel().effectSettings[0].get();
  Control::CheckBitmapButtonControl& clipping = block->header.clippingCheck;
  ASSERT_TRUE(clipping.visible);
  const Window::MouseRect r = clipping.visibleRect;
  const Platform::Point p = screen(r.left + r.width / 2, r.top + r.height / 2);
  Input::movePointer(p.x, p.y);
  settle();
  Input::button(1, true);
  Input::button(1, false);
  // Waits on the object and not on the button, since the button's block may already have been
  // retired.
  ASSERT_TRUE(runUntil([&] { return o->clipping; }));
  EXPECT_FALSE(o->camera) << "clipping switches the camera off";
  // The rebuild runs from the loop after the click's handler, so the new blocks can be counted
  // only once it is no longer pending.
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  ASSERT_EQ(panel().effectSettings.size(), 2u);
  EXPECT_TRUE(panel().effectSettings[0]->header.clippingCheck.checked);
  EXPECT_FALSE(panel().effectSettings[0]->header.cameraCheck.checked);
  (*undo)->undo();
  // One undo brings back both flags, so the camera going off belongs to the same step as the
  // clipping.
  EXPECT_FALSE(o->clipping);
  EXPECT_TRUE(o->camera);
}

TEST_F(SettingPanelUiTest, ARebuildTakesTheOldBlocksOutOfTheMouseServiceAtOnce) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  // Kept for its address alone: after the reset it is only compared, never followed.
  const Component::EffectSetting* old = panel().effectSettings[1].get();
  ASSERT_TRUE(isInMouseService(old));
  panel().resetSettingPanel();
  // Asked for twice before the loop runs, so the second request meets a rebuild that is already
  // pending.
  panel().resetSettingPanel();
  EXPECT_TRUE(panel().rebuildPending());
  EXPECT_TRUE(panel().effectSettings.empty());
  EXPECT_FALSE(isInMouseService(old)) << "a retired block takes no input";
  // The panel stays without blocks until the loop has run the rebuild.
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  ASSERT_EQ(panel().effectSettings.size(), 2u) << "one rebuild for both requests";
  EXPECT_TRUE(isInMouseService(panel().effectSettings[1].get()));
}

TEST_F(SettingPanelUiTest, AGroupToggleFollowedByARebuildBuildsOnceWithTheGroupClosed) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  // The first row of the first block is the output's label, as the output's rows come before the
  // input's.
  auto* label =
      dynamic_cast<Component::EffectItemGroupLabelControl*>(panel().effectSettings[0]->itemControls.at(0).get());
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->collapsed());
  // The toggle retires its own rows; a rebuild asked before the task ran retires their block too.
  label->toggleCollapsed();
  EXPECT_TRUE(panel().effectSettings[0]->itemControls.empty());
  EXPECT_FALSE(isInMouseService(label));
  // Asked for before the loop runs, so the toggle's own rebuild of the rows is still waiting when
  // the whole block is retired.
  panel().resetSettingPanel();
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  ASSERT_EQ(panel().effectSettings.size(), 2u);
  auto* rebuilt =
      dynamic_cast<Component::EffectItemGroupLabelControl*>(panel().effectSettings[0]->itemControls.at(0).get());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(rebuilt->collapsed()) << "the output's rows stay closed";
  const auto& rows = panel().effectSettings[0]->itemControls;
  ASSERT_GE(rows.size(), 2u);
  // With the output's group closed only its label is left, so the input's label moves up to row 1;
  // with the group open, the output's rows would stand between them.
  EXPECT_NE(dynamic_cast<Component::EffectItemGroupLabelControl*>(rows[1].get()), nullptr)
      << "the input's label follows at once";
  EXPECT_EQ(rows[1]->effect, o->effects[0]);
}

TEST_F(SettingPanelUiTest, DraggingAFilterPastTwoBlocksIsTwoMovesAndOneUndoStep) {
  auto o = place(0, {L"色調補正", L"ぼかし", L"縁取り"});
  // Closed filters: each block is its header alone.
  for (size_t i = 2; i < o->effects.size(); ++i) o->effects[i]->hidden = true;
  focus(o);
  ASSERT_EQ(panel().effectSettings.size(), 4u);
  const Platform::Point start = headerPoint(1);
  moveTo(start.x, start.y);
  Input::button(1, true);
  settle();
  EXPECT_TRUE(panel().effectSettings[1]->selected);
  // Down past the ends of the two blocks below it.
  const Window::MouseRect& from = panel().effectSettings[1]->controlRect;
  const Window::MouseRect& last = panel().effectSettings[3]->controlRect;
  // Worked out before the first move, while the blocks still stand in their old order. With closed
  // blocks 24 high this is 3 * 24 + 8 = 80, or 20 steps of 4 pixels.
  const int32_t distance = last.top + last.height - from.top + 8;
  // Each step lets the loop run, so the panel handles the drag as a series of small moves and
  // passes one block after the other.
  for (int32_t dy = 4; dy <= distance; dy += 4) moveTo(start.x, start.y + dy);
  Input::button(1, false);
  // The moves of one drag are gathered in an undo group that closes after the release; undoing
  // earlier would meet a group still open.
  ASSERT_TRUE(runUntil([&] { return !(*undo)->isGroupOpen(); }));
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"縁取り", L"色調補正"}));
  EXPECT_EQ(panel().effectSettings[3]->effect->name, std::wstring(L"色調補正"));
  // The selection is static, shared by all blocks, so one left behind would reach into later
  // tests.
  EXPECT_EQ(Component::EffectSettingSelect::selectedEffect, nullptr) << "the release ends the selection";
  (*undo)->undo();
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正", L"ぼかし", L"縁取り"}));
}

TEST_F(SettingPanelUiTest, DeleteHeldOnAFilterRemovesItAndOnTheFirstBlockDoesNothing) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  // The first block has to come first: the delete there must leave the filter's block in place for
  // the second pass.
  for (size_t block : {size_t{0}, size_t{1}}) {
    const Platform::Point p = headerPoint(block);
    moveTo(p.x, p.y);
    // The button stays down while the key is sent, as Delete acts on the block being held.
    Input::button(1, true);
    settle();
    Input::key(kDeleteKeysym, true);
    Input::key(kDeleteKeysym, false);
    settle();
    Input::button(1, false);
    // Ends at once if the key asked for no rebuild, as expected for the first block.
    ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  }
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画"}));
  EXPECT_EQ(panel().effectSettings.size(), 1u);
}

TEST_F(SettingPanelUiTest, ASelectedBlockIsFramedAndTheEmptyPanelShowsItsBackground) {
  const Window::MouseRect& r = panel().rect();
  panel().paint();
  // Lets the loop run before the pixel is read.
  ASSERT_TRUE(runUntil([] { return true; }));
  EXPECT_EQ(pixel(r.left + 10, r.top + kHeaderHeight + 40), kPanelBackground) << "no object: the blank area";
  auto o = place(0, {L"ぼかし"});
  focus(o);
  Component::EffectSetting& block = *panel().effectSettings[1];
  // A copy, so the points read below stay put; the reference to the block holds only because
  // nothing here rebuilds the panel.
  const Window::MouseRect b = block.visibleRect;
  EXPECT_EQ(pixel(b.left + 5, b.top + 1), kPanelBackground) << "the separator above the header";
  // Parks the pointer on the panel's own header, so the block's header is not drawn in its hover
  // colour.
  moveTo(r.left + 5, r.top + 5);
  EXPECT_EQ(pixel(b.left + 3, b.top + 4), kGrouping) << "the header left of the collapse mark";
  const Platform::Point p = headerPoint(1);
  moveTo(p.x, p.y);
  Input::button(1, true);
  ASSERT_TRUE(runUntil([&] { return block.selected; }));
  // The frame runs along the block's left edge, while the point 3 pixels in lies inside it and
  // shows the header's selected colour.
  EXPECT_EQ(pixel(b.left, b.top + 10), kBorderFocus) << "the selected block's frame";
  EXPECT_EQ(pixel(b.left + 3, b.top + 4), kGroupingSelect);
  Input::button(1, false);
  ASSERT_TRUE(runUntil([&] { return !block.selected; }));
}

}  // namespace
