// The last layer: commands refuse to go past it, and what they place on it reads back.
#include <gtest/gtest.h>

#include "project/EditCommandClipboard.h"
#include "project/EditCommandSections.h"
#include "project/ObjectList.h"
#include "tests/project/CommandTestSupport.h"

namespace {

using Edit::Object;
using Edit::Scene;
using ObjectPtr = std::shared_ptr<Object>;
namespace Command = Edit::EditCommand;

constexpr int32_t kLast = Scene::kLayerLimit - 1;

class LayerLimitTest : public ProjectTest::CommandFixture {
 protected:
  size_t objectCount() {
    size_t n = 0;
    for (const auto& entry : scene().layers) n += entry->objects.size();
    return n;
  }
  size_t warnings() const {
    size_t n = 0;
    for (const LogLine& l : lines) n += l.type == "WARN";
    return n;
  }
  // Runs the command and expects it to change nothing but to say why.
  template <typename Command>
  void expectRefused(const char* what, Command&& command) {
    const size_t objects = objectCount();
    const size_t layers = scene().layers.size();
    const uint64_t edits = Edit::EditService::editCounter();
    const size_t warned = warnings();
    command();
    EXPECT_EQ(objectCount(), objects) << what;
    EXPECT_EQ(scene().layers.size(), layers) << what;
    EXPECT_EQ(Edit::EditService::editCounter(), edits) << what;
    EXPECT_EQ(warnings(), warned + 1) << what;
  }
};

TEST_F(LayerLimitTest, CommandsPlaceOnTheLastLayerButNeverPastIt) {
  Command::createObject(L"図形", kLast, 0);
  ASSERT_EQ(scene().layerEntry(kLast).objects.size(), 1u);
  scene().relayoutObjects();
  const ObjectPtr last = scene().layerEntry(kLast).objects[0];

  expectRefused("create past the last layer", [] { Command::createObject(L"図形", Scene::kLayerLimit, 0); });

  // A copy of two layers fits with its upper layer on the last but one, not lower.
  const ObjectPtr upper = place(0, 0, 10);
  place(1, 0, 10);
  select({upper, scene().layerEntry(1).objects[0]});
  Command::copyObject();
  scene().selection.clear();
  expectRefused("paste past the last layer", [] { Command::pasteObject(kLast, 100); });
  Command::pasteObject(kLast - 1, 100);
  EXPECT_EQ(scene().layerEntry(kLast).objects.size(), 2u);

  scene().selection.clear();
  select({last});
  expectRefused("duplicate below the last layer", [] { Command::duplicateObject(); });
  // Placing a list directly is refused before any change as well.
  Edit::ObjectList list;
  list.addCopy(*last);
  list.getBounds();
  EXPECT_ANY_THROW(list.place(1, 0, false));
  EXPECT_FALSE(list.fitsLayers(1));
  EXPECT_TRUE(list.fitsLayers(-kLast));
  EXPECT_ANY_THROW(scene().ensureLayer(Scene::kLayerLimit));
  EXPECT_EQ(scene().layers.size(), static_cast<size_t>(Scene::kLayerLimit));
}

}  // namespace
