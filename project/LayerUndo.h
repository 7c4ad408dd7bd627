#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Edit {

struct Layer;
class UpdateSection;

// The undo kinds of a layer (see Undo::UndoItemTemplate). The timeline pushes the move and the
// create/delete records itself, as Undo::UndoItemTemplate<Edit::Layer, ...> through
// Undo::UndoService::push.

// The settings shown in the layer settings window. Floats compare as numbers; a NaN on either side
// counts as a change.
struct LayerUndoUpdate {
  int32_t x = 0;
  int32_t y = 0;
  float volume = 100.0f;
  float balance = 0.0f;
  bool hide = false;
  bool lock = false;
  std::wstring name;

  static void snapshot(Layer& layer, LayerUndoUpdate& value);
  static bool differs(LayerUndoUpdate& before, LayerUndoUpdate& after);
  static void restore(const LayerUndoUpdate& value, UpdateSection& scope, const std::shared_ptr<Layer>& layer);
};

// The layer's number: a move puts the layer back there.
struct LayerUndoMove {
  int32_t number = 0;

  static void snapshot(Layer& layer, LayerUndoMove& value);
  static bool differs(LayerUndoMove& before, LayerUndoMove& after);
  static void restore(const LayerUndoMove& value, UpdateSection& scope, const std::shared_ptr<Layer>& layer);
};

// The layer's number, -1 while it is not in the scene: -1 deletes the layer, a number inserts this
// layer record there.
struct LayerUndoCreateDelete {
  int32_t number = -1;

  static void snapshot(Layer& layer, LayerUndoCreateDelete& value);
  static bool differs(LayerUndoCreateDelete& before, LayerUndoCreateDelete& after);
  static void restore(const LayerUndoCreateDelete& value, UpdateSection& scope, const std::shared_ptr<Layer>& layer);
};

}  // namespace Edit
