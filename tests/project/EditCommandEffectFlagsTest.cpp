// The settings panel's header commands, the even spacing of mid-points and the reset of one effect
// to its initial values.
#include <gtest/gtest.h>

#include "effect/EffectBase.h"
#include "project/EditCommandEffectFlags.h"
#include "tests/project/CommandTestSupport.h"

namespace {

namespace Command = Edit::EditCommand;

// Adds nothing of its own: place, scene, undo, infoLines and registry all come from
// CommandFixture.
class EditCommandEffectFlagsTest : public ProjectTest::CommandFixture {};

// Six commands run in a row and are then undone last to first. A command that left no step, or
// two, would put every later check one command out.
TEST_F(EditCommandEffectFlagsTest, EachHeaderCommandLogsItsLineAndIsOneUndoStep) {
  auto o = place(2, 10, 39);
  auto filter = scene().createObject(L"ぼかし", 3, 0, 9);
  scene().relayoutObjects();
  ASSERT_GE(o->effects.size(), 2u);
  const std::shared_ptr<Effect::EffectBase> input = o->effects[0], output = o->effects[1];
  // The command takes "enable" while the effect stores "disabled", so passing false must set the
  // flag, and the log shows enable=0.
  Command::setEnableEffect(o, input, false);
  EXPECT_TRUE(input->disabled);
  EXPECT_FALSE(output->disabled) << "enabling acts on the input alone";
  Command::setLockEffect(o, input, true);
  EXPECT_TRUE(input->locked);
  EXPECT_TRUE(output->locked) << "locking an input locks its output";
  Command::setLockEffect(filter, filter->effects[0], true);
  EXPECT_TRUE(filter->effects[0]->locked);
  Command::setEnableClippingObject(o, true);
  Command::setEnableCameraObject(o, true);
  // Group control is already on for a freshly placed object, so only switching it off is a visible
  // change to undo.
  Command::setEnableGroupObject(o, false);
  EXPECT_EQ(infoLines(),
            (std::vector<std::string>{
                "Edit::EditCommand::setEnableEffect: set enable effect [図形] layer=2 frame=10 enable=0",
                "Edit::EditCommand::setLockEffect: set lock effect [図形] layer=2 frame=10 lock=1",
                "Edit::EditCommand::setLockEffect: set lock effect [ぼかし] layer=3 frame=0 lock=1",
                "Edit::EditCommand::setEnableClippingObject: set enable clipping layer=2 frame=10 enable=1",
                "Edit::EditCommand::setEnableCameraObject: set enable camera layer=2 frame=10 enable=1",
                "Edit::EditCommand::setEnableGroupObject: set enable group layer=2 frame=10 enable=0"}));
  EXPECT_FALSE(o->groupControl);
  // One step back per command.
  undo->undo();
  EXPECT_TRUE(o->groupControl);
  EXPECT_TRUE(o->camera);
  undo->undo();
  EXPECT_FALSE(o->camera);
  // Turning the camera on had switched clipping off. Undoing the camera command must therefore
  // bring clipping back as well as clear the camera.
  EXPECT_TRUE(o->clipping);
  undo->undo();
  EXPECT_FALSE(o->clipping);
  undo->undo();
  EXPECT_FALSE(filter->effects[0]->locked);
  undo->undo();
  // The lock reached the input and its output in one command, so a single undo has to free both.
  EXPECT_FALSE(input->locked);
  EXPECT_FALSE(output->locked);
  undo->undo();
  EXPECT_FALSE(input->disabled);
}

// The flags are switched camera, clipping, camera, so each direction of the exclusion is seen
// once. The undo then takes back only the last switch, which returns to clipping on and camera
// off.
TEST_F(EditCommandEffectFlagsTest, CameraAndClippingExcludeEachOtherInOneStep) {
  auto o = place(0, 0, 9);
  Command::setEnableCameraObject(o, true);
  EXPECT_TRUE(o->camera);
  Command::setEnableClippingObject(o, true);
  EXPECT_TRUE(o->clipping);
  EXPECT_FALSE(o->camera) << "clipping on turns the camera off";
  Command::setEnableCameraObject(o, true);
  EXPECT_TRUE(o->camera);
  EXPECT_FALSE(o->clipping) << "camera on turns clipping off";
  undo->undo();
  EXPECT_TRUE(o->clipping);
  EXPECT_FALSE(o->camera) << "both flags come back with one undo";
  // Switching one off leaves the other alone.
  Command::setEnableClippingObject(o, false);
  EXPECT_FALSE(o->clipping);
  EXPECT_FALSE(o->camera);
}

// Frames 0 to 99 give a length of 100, and n mid-points cut it into n + 1 parts. Three points land
// on 25, 50 and 75; two land on 33 and 66, the fractions being dropped. The old offsets play no
// part in the result.
TEST_F(EditCommandEffectFlagsTest, SpacingEvenlyDividesTheLengthAndIsOneUndoStep) {
  struct Case {
    std::vector<int32_t> offsets, spaced;
  };
  for (const Case& c : {Case{{5, 6, 90}, {25, 50, 75}}, {{1, 2}, {33, 66}}, {{}, {}}}) {
    scene().clear();
    auto o = place(0, 0, 99);
    o->sectionOffsets = c.offsets;
    // infoLines is compared as a whole list, so the line of the previous round has to go first.
    lines.clear();
    Command::changeSectionSpaceEvenly(o);
    EXPECT_EQ(o->sectionOffsets, c.spaced);
    EXPECT_EQ(infoLines(),
              std::vector<std::string>{"Edit::EditCommand::changeSectionSpaceEvenly: change section space evenly"});
    undo->undo();
    EXPECT_EQ(o->sectionOffsets, c.offsets);
  }
}

// The prototype is changed to 3.0 after the object was made, and the object's own value is 7.5.
// Getting 3.0 back shows that the reset reads the registered prototype at that moment and not a
// value remembered from creation.
TEST_F(EditCommandEffectFlagsTest, ResetToDefaultTakesTheDefinitionsCurrentValues) {
  auto o = place(0, 0, 59);
  auto& output = dynamic_cast<ProjectTest::TestEffect&>(*o->effects.at(1));
  auto& prototype = dynamic_cast<ProjectTest::TestEffect&>(*registry.prototypes.at(L"標準描画"));
  output.x.setValue(7.5, 0);
  prototype.x.setValue(3.0, 0);
  Edit::Object::resetEffectToDefault(*o, output);
  EXPECT_EQ(output.x.valueAt(0), 3.0);
  prototype.x.setValue(0.0, 0);
}

}  // namespace
