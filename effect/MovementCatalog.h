#pragma once

#include <array>
#include <memory>
#include <string_view>

namespace Effect {

class MovementBase;

// Where number items find a movement by its key when they read their text. The effect registry
// installs itself at start-up (on the UI thread, before any file is read); until then only the
// nine built-in movements are known.
class MovementCatalog {
 public:
  virtual ~MovementCatalog() = default;
  // Throws the program's error "not found movement." for an unknown name.
  virtual const MovementBase& findMovement(std::wstring_view name) const = 0;

  // null puts the built-in catalog back.
  static void install(const MovementCatalog* catalog);
  static const MovementCatalog& current();
};

// The nine built-in movements in registration order: one shared, stateless instance each for the
// life of the process. The registry wraps them in its movement definitions.
const std::array<std::shared_ptr<MovementBase>, 9>& builtinMovements();
const MovementBase& noMoveMovement();       // "移動無し", every item's first movement
const MovementBase& movieRangeMovement();   // "再生範囲"
const MovementBase& linearSpeedMovement();  // "直線移動(時間制御)"

}  // namespace Effect
