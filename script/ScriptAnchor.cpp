/*
 * Reads and moves the anchor points of a script effect. Their coordinates live in the track items,
 * in named number items or in one text item holding a comma-separated list. The getters return
 * them as one flat list, anchor after anchor, with two or three values each. A drag runs from
 * anchorEvent to moveScriptAnchor, which turns the mouse movement into a position change and picks
 * the storage to update from the binding name.
 */
#include <charconv>
#include <cstdio>
#include <string_view>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"
#include "foundation/Text.h"
#include "project/Object.h"
#include "render/RenderObject.h"
#include "script/ScriptEffect.h"

namespace Effect {

namespace {

constexpr uint32_t kTwoCoordinates = 1u << 23;
constexpr uint32_t kThreeCoordinates = 1u << 24;

// The value of a coordinate's item that anchor i shows.
float anchorValue(const EffectItemNumber& item, const Render::RenderObject& context, int32_t i) {
  const size_t count = item.values.size();
  const TimelineObject* object = context.object.get();
  const size_t midPoints = object ? object->sectionOffsets.size() : 0;
  if (i == 0 || count < 2) return static_cast<float>(item.valueAt(0));
  // Without an object midPoints is 0, so each i above 0 returns here and object is not
  // dereferenced below.
  if (static_cast<size_t>(i) >= midPoints + 1) return static_cast<float>(item.valueAt(static_cast<int64_t>(count) - 1));
  // One value per section boundary: with two section offsets and four values, anchor 1 shows value
  // 1 directly. With another count, such as two values, the item is evaluated at the boundary's
  // frame instead: start 100 and first offset 30 give frame 130 for anchor 1.
  if (count == midPoints + 2) return static_cast<float>(item.valueAt(i));
  const int32_t frame = object->start + object->sectionOffsets[static_cast<size_t>(i) - 1];
  return static_cast<float>(item.getValueAtFrame(context, frame));
}

std::vector<float> anchorValues(const std::vector<EffectItemNumber*>& items, const Render::RenderObject& context,
                                int32_t coordinates, int32_t count) {
  std::vector<float> values;
  values.reserve(static_cast<size_t>(coordinates) * static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t c = 0; c < coordinates; ++c) values.push_back(anchorValue(*items[static_cast<size_t>(c)], context, i));
  }
  return values;
}

int32_t coordinatesOf(uint32_t flags) {
  // The three-coordinate flag wins when both are set. With neither the result is 0, which makes
  // moveScriptAnchor leave the items alone.
  if (flags & kThreeCoordinates) return 3;
  if (flags & kTwoCoordinates) return 2;
  return 0;
}

}  // namespace

EffectItem* ScriptEffect::findNamedItem(std::string_view name) const {
  const std::string key(name);
  // The name as given takes precedence; its local key is tried only when that finds nothing.
  if (EffectItem* item = findItem(key)) return item;
  return findItem(Plugin::localKey(key));
}

EffectItemNumber* ScriptEffect::getTrackItem(int32_t index) const {
  if (index < 0 || index > 2) return nullptr;
  EffectItem* item = findItem("track" + std::to_string(index));
  return item && item->type == 1 ? &item->to<EffectItemNumber>() : nullptr;
}

std::vector<float> ScriptEffect::getTrackAnchorValues(const Render::RenderObject& context, int32_t coordinates,
                                                      int32_t count) const {
  std::vector<EffectItemNumber*> tracks;
  for (int32_t c = 0; c < coordinates; ++c) {
    EffectItemNumber* track = getTrackItem(c);
    // Anchors need every coordinate's item: without one there are none.
    if (!track) return {};
    tracks.push_back(track);
  }
  return anchorValues(tracks, context, coordinates, count);
}

std::vector<float> ScriptEffect::getVariableAnchorValues(const Render::RenderObject& context, std::string_view names,
                                                         int32_t coordinates, int32_t count) const {
  const std::vector<EffectItemNumber*> found = findVariableItems(names);
  // Surplus items are allowed: the first ones found serve as the coordinates and the rest are
  // ignored.
  if (coordinates < 0 || found.size() < static_cast<size_t>(coordinates)) return {};
  return anchorValues(found, context, coordinates, count);
}

std::vector<float> ScriptEffect::getTableAnchorValues(std::string_view name) const {
  std::vector<float> values;
  const EffectItem* item = findNamedItem(name);
  if (!item || item->type != 102) return values;
  const std::string text = System::toNarrow(item->to<EffectItemString>().text);
  std::string_view rest = text;
  while (true) {
    const size_t comma = rest.find(',');
    std::string_view part = rest.substr(0, comma);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    float value = 0;
    // from_chars does not skip leading spaces, hence the loop above. Parsing ends at the first
    // part that does not start with a number, keeping what came before: "1.5, 2,x,4" gives 1.5 and
    // 2.
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end == part.data()) break;
    values.push_back(value);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return values;
}

void ScriptEffect::setTableAnchorValues(std::string_view name, const Anchor::AnchorItem::Param::SharedAnchor& data) {
  EffectItem* item = findNamedItem(name);
  if (!item || item->type != 102) return;
  std::string text;
  char number[64];
  for (size_t i = 0; i < data.values.size(); ++i) {
    if (i > 0) text += ',';
    // The text keeps two decimals, so 0.127 is stored as 0.13, while the shared values keep their
    // full precision.
    std::snprintf(number, sizeof(number), "%1.2f", static_cast<double>(data.values[i]));
    text += number;
  }
  item->to<EffectItemString>().text = System::toWide(text);
}

bool ScriptEffect::anchorEvent(Anchor::AnchorDrag& event) {
  // A drag counts as handled even when moveScriptAnchor finds nothing to move.
  if (event.event != Anchor::AnchorEventKind::Drag) return false;
  moveScriptAnchor(event);
  return true;
}

void ScriptEffect::moveScriptAnchor(Anchor::AnchorDrag& event) {
  if (!event.shared) return;
  const int32_t width = event.control ? event.control->imageWidth() : 1;
  const int32_t height = event.control ? event.control->imageHeight() : 1;
  const System::Vector4 old = event.currentPosition;
  System::Vector4 moved = Anchor::unprojectMoveDelta(old, event.matrix, static_cast<float>(event.dx),
                                                     static_cast<float>(event.dy), width, height);
  // Stored before the checks below, because the next drag step measures its change from this
  // position.
  event.currentPosition = moved;
  const float delta[3] = {moved.x - old.x, moved.y - old.y, moved.z - old.z};
  const int32_t coordinates = coordinatesOf(event.flags);
  if (coordinates == 0) return;
  const std::string& binding = event.shared->name;
  const auto anchor = static_cast<int32_t>(event.id);

  auto offsetItems = [&](const std::vector<EffectItemNumber*>& targets) {
    // All or nothing: with too few items no coordinate moves, so an anchor is not shifted along
    // just some of its axes.
    if (!event.object || targets.size() < static_cast<size_t>(coordinates)) return;
    for (int32_t c = 0; c < coordinates; ++c) {
      targets[static_cast<size_t>(c)]->offsetAnchorValue(*event.object, anchor, delta[c]);
    }
  };
  if (binding == "track") {
    std::vector<EffectItemNumber*> tracks;
    for (int32_t c = 0; c < coordinates; ++c) {
      EffectItemNumber* track = getTrackItem(c);
      // A missing track item leaves the drag without effect.
      if (!track) return;
      tracks.push_back(track);
    }
    offsetItems(tracks);
    return;
  }
  // A comma marks a list of number items, one per coordinate; a name without one refers to a text
  // item holding the whole table.
  if (binding.find(',') != std::string::npos) {
    offsetItems(findVariableItems(binding));
    return;
  }
  std::vector<float>& values = event.shared->values;
  // Values lie anchor by anchor: with three coordinates, anchor 2 starts at index 6 and needs at
  // least nine values. A shorter list is left unchanged.
  const size_t first = static_cast<size_t>(coordinates) * static_cast<size_t>(anchor);
  if (anchor < 0 || values.size() < first + static_cast<size_t>(coordinates)) return;
  for (int32_t c = 0; c < coordinates; ++c) values[first + static_cast<size_t>(c)] += delta[c];
  // The changed list is written back to the item as text, which is what getTableAnchorValues
  // reads.
  setTableAnchorValues(binding, *event.shared);
}

}  // namespace Effect
