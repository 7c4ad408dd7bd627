// The settings panel's effect commands over a registry of test effects: the clipboard and its paste
// rules, initial values, the writing procedure of a row with its copy to the selection, file drops
// and the gauge's press on a point.
#include <gtest/gtest.h>

#include "effect/EffectDefine.h"
#include "effect/EffectItemNumber.h"
#include "tests/ui/settings/SettingPanelTestSupport.h"
#include "ui/window/ToolTips.h"

namespace {

using namespace SettingTest;
using SettingClipboardUiTest = SettingPanelFixture;

// The cast is to a reference, so an effect of another type throws and fails the test instead of
// yielding a meaningless number.
double strengthOf(const Effect::EffectBase& effect) {
  return dynamic_cast<const RegistryTest::TestEffect&>(effect).strength.valueAt(0);
}
// Writes straight to the item without a row, so the value is not carried to other selected
// objects.
void setStrength(Effect::EffectBase& effect, double value) {
  dynamic_cast<RegistryTest::TestEffect&>(effect).strength.setValue(value, 0);
}

TEST(SettingPasteRuleTest, AFilterPastesIntoObjectsOfItsMediaOrOfAnyMedia) {
  struct Case {
    int32_t media, flag;
    bool pastes;
  };
  // Equal numbers are not the rule: 5 into 5 is refused. Media 0 and 3 go into both class 1 and
  // class 2, and class 3 takes media 1 and 2 but not 4. Class 4 takes media 4 and refuses 1 and 3.
  for (const Case& c : {Case{1, 1, true},
                        {2, 1, false},
                        {0, 1, true},
                        {0, 2, true},
                        {3, 1, true},
                        {3, 2, true},
                        {1, 3, true},
                        {2, 3, true},
                        {4, 3, false},
                        {4, 4, true},
                        {1, 4, false},
                        {5, 5, false},
                        {5, 1, false},
                        {3, 4, false}}) {
    EXPECT_EQ(Component::EffectSetting::pastesInto(static_cast<Effect::EffectMedia>(c.media),
                                                   static_cast<Effect::EffectMenuClass>(c.flag)),
              c.pastes)
        << c.media << " into " << c.flag;
  }
}

TEST_F(SettingClipboardUiTest, ACopiedFilterPastesEnabledAndExpandedWithItsValues) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  Effect::EffectBase& blur = *o->effects[2];
  // Both flags are set before the copy, so finding them cleared on the pasted filter shows that
  // the paste resets them, while the strength of 42 is kept.
  blur.disabled = blur.hidden = true;
  setStrength(blur, 42);
  // The first block covers the first two effects together, so block 1 belongs to effects[2]. The
  // indices of blocks and effects differ by one throughout these tests.
  panel().effectSettings[1]->copyEffect();
  ASSERT_EQ(panel().effectClipboard.size(), 1u);
  EXPECT_NE(panel().effectClipboard[0].get(), &blur) << "a copy, not the object's own instance";
  // A null target means no block was pointed at, and the filter goes to the end of the chain.
  panel().pasteClipboard(nullptr);
  ASSERT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"ぼかし"}));
  const Effect::EffectBase& pasted = *o->effects[3];
  EXPECT_FALSE(pasted.disabled);
  EXPECT_FALSE(pasted.hidden);
  EXPECT_EQ(strengthOf(pasted), 42);
  // The paste changes the chain at once but the blocks only at the next rebuild, so the test waits
  // before counting them: four effects give three blocks.
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  ASSERT_EQ(panel().effectSettings.size(), 3u);
  // The first block is no filter: its copy is refused and the clipboard stays.
  const std::shared_ptr<Effect::EffectBase> held = panel().effectClipboard[0];
  panel().effectSettings[0]->copyEffect();
  ASSERT_EQ(panel().effectClipboard.size(), 1u);
  // Compares the pointers, not the values: the refused copy must leave the very same instance in
  // the clipboard.
  EXPECT_EQ(panel().effectClipboard[0], held);
}

TEST_F(SettingClipboardUiTest, PastedFiltersKeepTheirOrderBeforeTheTargetOrAtTheEnd) {
  auto o = place(0, {L"色調補正", L"ぼかし", L"縁取り", L"グロー"});
  focus(o);
  // Cut the third filter and paste it on the first: it goes to the top of the filters.
  panel().effectSettings[3]->cutEffect();
  // Cutting shifts the later blocks down, so effectSettings may be indexed again only after the
  // rebuild.
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正", L"ぼかし", L"グロー"}));
  panel().effectSettings[0]->pasteEffect(panel().effectSettings[0]->effect.get());
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"縁取り", L"色調補正", L"ぼかし", L"グロー"}))
      << "pasted on the first block: right after the output";
  (*undo)->undo();
  (*undo)->undo();
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正", L"ぼかし", L"縁取り", L"グロー"}))
      << "two undo steps";
  // The two undos changed the chain once more; the blocks used next must match the restored order.
  ASSERT_TRUE(runUntil([&] { return !panel().rebuildPending(); }));

  // Copy-after of the second filter holds the object's own instances, in order.
  panel().effectSettings[2]->copyAfterEffect();
  ASSERT_EQ(panel().effectClipboard.size(), 3u);
  EXPECT_EQ(panel().effectClipboard[0], o->effects[3]);
  setStrength(*o->effects[4], 77);  // edited afterwards: the paste takes the new value
  // The three filters go in ahead of effects[2], in clipboard order. The copy of 縁取り thus lands at
  // index 3, where the value 77 is checked.
  panel().pasteClipboard(o->effects[2].get());
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"縁取り", L"グロー", L"色調補正",
                                                  L"ぼかし", L"縁取り", L"グロー"}));
  EXPECT_EQ(strengthOf(*o->effects[3]), 77);
  panel().pasteClipboard(nullptr);
  // Six effects to start with and two pastes of three make twelve.
  EXPECT_EQ(o->effects.size(), 12u);
  EXPECT_EQ(o->effects.back()->name, std::wstring(L"グロー")) << "from the background: at the end, in order";
}

TEST_F(SettingClipboardUiTest, InitialisingACombinedBlockReplacesAForeignOutputInOneStep) {
  auto o = place(0, {});
  // Gives the object an output other than the usual one. It shares the first block with 図形, so
  // initialising that block has to deal with both effects.
  o->replaceEffect(L"パーティクル出力", nullptr);
  ASSERT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"パーティクル出力"}));
  setStrength(*o->effects[0], 99);
  focus(o);
  panel().effectSettings[0]->setDefaultSetting();
  // The output is put back to 標準描画 and the strength to its built-in value in one undo step, since
  // the single undo below restores both.
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"標準描画"}));
  EXPECT_EQ(strengthOf(*o->effects[0]), 10) << "the built-in value";
  (*undo)->undo();
  EXPECT_EQ(chain(*o), (std::vector<std::wstring>{L"図形", L"パーティクル出力"}));
  EXPECT_EQ(strengthOf(*o->effects[0]), 99);
}

TEST_F(SettingClipboardUiTest, ResettingTheInitialValuesChangesNoEffectAndMakesNoUndoStep) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  Effect::EffectBase& blur = *o->effects[2];
  Effect::EffectDefine& define = (*registry)->findEffect(L"ぼかし");
  setStrength(blur, 55);
  define.saveDefaultEffectFile(blur);
  ASSERT_TRUE(std::filesystem::exists(System::toNarrow(define.getDefaultEffectPath())));
  // Loading the file changes the definition's prototype, which now holds 55. Deleting the file
  // further down returns the prototype to the built-in 10.
  define.loadDefaultEffectFile();
  EXPECT_EQ(strengthOf(*define.prototype()), 55);
  const size_t steps = scene->undoGroups.size();
  define.deleteDefaultEffectFile();
  EXPECT_FALSE(std::filesystem::exists(System::toNarrow(define.getDefaultEffectPath())));
  EXPECT_EQ(strengthOf(*define.prototype()), 10);
  EXPECT_EQ(strengthOf(blur), 55) << "the project's effect keeps its value";
  // The reset concerns the definition and its file, not the project, so there is nothing to undo.
  EXPECT_EQ(scene->undoGroups.size(), steps);
  panel().effectSettings[1]->setDefaultSetting();
  // Read through the object again and not through blur, so the check holds even if initialising
  // put a new instance in its place.
  EXPECT_EQ(strengthOf(*o->effects[2]), 10) << "initialising takes the built-in values";
}

TEST_F(SettingClipboardUiTest, TheClipboardIsLostWhenThePanelIsRecreated) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  panel().effectSettings[1]->copyEffect();
  ASSERT_FALSE(panel().effectClipboard.empty());
  panel().recreateClient();
  // The component is fetched anew, because recreating the client ends the one that held the
  // clipboard.
  EXPECT_TRUE(Component::SettingComponent::get().effectClipboard.empty());
  EXPECT_EQ(Component::SettingComponent::get().targetObject, o) << "shown again at once";
}

// A row of a number item that writes through the shared procedure.
class TestRow final : public Component::EffectItemControl<Effect::EffectItemNumber> {
 public:
  using EffectItemControl::EffectItemControl;
  // Counts the calls instead of refreshing a display, so a test can tell how often a write reloads
  // the row.
  void reloadValue() override { ++reloads; }
  int reloads = 0;
};

TEST_F(SettingClipboardUiTest, ARowWritesItsValueAndCarriesItToTheSelectionInOneStep) {
  auto o = place(0, {L"ぼかし"});
  std::vector<std::shared_ptr<Edit::Object>> others{place(1, {L"ぼかし"}), place(2, {L"ぼかし"}),
                                                    place(3, {L"色調補正"})};
  focus(o);
  // The focused object is part of the selection too, so the procedure must not treat it as one
  // more object to copy to.
  for (const auto& s : {o, others[0], others[1], others[2]}) scene->selection.add(*scene, s);
  Component::EffectSetting& block = *panel().effectSettings[1];
  auto& item = dynamic_cast<RegistryTest::TestEffect&>(*block.effect).strength;
  TestRow row(block.controls, block.effect, item, Component::EffectItemBaseControl::rowHeight());
  std::vector<std::shared_ptr<Edit::Object>> changed;
  (*events)->objectListeners.add(nullptr, [&](const std::shared_ptr<Edit::Object>& c) { changed.push_back(c); });
  // The function passed in writes only to the focused object's item. Carrying the value to the
  // matching effects of the selection is left to writeValue.
  row.writeValue(item, [&] { item.setValue(33, 0); }, {});
  (*events)->objectListeners.remove(nullptr);
  EXPECT_EQ(strengthOf(*o->effects[2]), 33);
  EXPECT_EQ(strengthOf(*others[0]->effects[2]), 33);
  EXPECT_EQ(strengthOf(*others[1]->effects[2]), 33);
  EXPECT_EQ(strengthOf(*others[2]->effects[2]), 10) << "another definition is left alone";
  EXPECT_EQ(row.reloads, 1);
  // Four objects are selected and three of them change, yet the listener hears of the focused one
  // only, and once.
  EXPECT_EQ(changed, (std::vector<std::shared_ptr<Edit::Object>>{o}));
  (*undo)->undo();
  // One undo brings all three changed objects back to 10, so the copies belong to the same step as
  // the write.
  for (const auto& s : {o, others[0], others[1]}) EXPECT_EQ(strengthOf(*s->effects[2]), 10);
}

TEST_F(SettingClipboardUiTest, ADropOnABlockWithoutFileRowsIsRefusedWithoutAHint) {
  auto o = place(0, {L"ぼかし"});
  focus(o);
  // A tip still showing from before would make the check for no hint fail for the wrong reason.
  Window::ToolTips::hide();
  Window::DropRequest request;
  request.files = {(folder / "picture.png").wstring()};
  Component::EffectSetting& block = *panel().effectSettings[1];
  EXPECT_FALSE(block.onDragOver(5, 5, request));
  EXPECT_FALSE(request.accepted);
  EXPECT_FALSE(Window::ToolTips::isShown());
  // The drop is refused on its own account as well, not only because the drag over the block was
  // turned down.
  EXPECT_FALSE(block.onDrop(5, 5, request));
}

TEST_F(SettingClipboardUiTest, APressNearAGaugePointMovesTheCursorOntoIt) {
  auto o = place(0, {});
  // One section offset puts an inner point at frame 20, which the gauge reports as point 1.
  o->sectionOffsets = {20};
  focus(o);
  Control::SettingHeaderGaugeControl& gauge = panel().header.gauge;
  // The metrics are brought up to date first, because the pixel position below is worked out from
  // the margin and the axis.
  gauge.updateMetrics();
  // Aims 5 pixels to the right of the point: near enough to hit it but not on it. Ending exactly
  // on frame 20 then shows that the press went to the point and not to the frame under the
  // pointer.
  const int32_t x = gauge.margin + gauge.axis().xOf(20) + 5;
  ASSERT_EQ(gauge.hitPoint(x), 1);
  const Window::MouseRect& r = gauge.visibleRect;
  // Two moves one pixel apart give the gauge real pointer motion, so hoverPoint is set before the
  // button goes down.
  moveTo(r.left + x - 1, r.top + r.height / 2);
  moveTo(r.left + x, r.top + r.height / 2);
  ASSERT_EQ(gauge.hoverPoint, 1);
  Input::button(1, true);
  Input::button(1, false);
  // The press is handled through the event loop, so the test waits for the cursor instead of
  // reading it at once.
  ASSERT_TRUE(runUntil([&] { return scene->cursorFrame == 20; }));
  EXPECT_EQ(panel().header.gauge.cursorFrame, 20);
}

}  // namespace
