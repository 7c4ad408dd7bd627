/*
 * Resolves a movement key to a shared movement object. Callers go through current(), which returns
 * the installed catalog or, while none is installed, a built-in one that compares the key with the
 * name of each of the nine instances in turn. The installed pointer is the one piece of state that
 * changes; the instances and the fallback catalog are static locals, built on first use.
 */
#include "effect/MovementCatalog.h"

#include <atomic>

#include "effect/Movements.h"
#include "foundation/Exception.h"

namespace Effect {

namespace {

class BuiltinCatalog : public MovementCatalog {
 public:
  const MovementBase& findMovement(std::wstring_view name) const override {
    for (const auto& movement : builtinMovements()) {
      if (name == movement->name) return *movement;
    }
    throw System::makeException("Effect::EffectService::findMovement", "not found movement.");
  }
};

std::atomic<const MovementCatalog*> g_catalog{nullptr};

}  // namespace

// Only the address is kept, so the catalog has to stay alive until another one or null replaces
// it.
void MovementCatalog::install(const MovementCatalog* catalog) { g_catalog.store(catalog); }

const MovementCatalog& MovementCatalog::current() {
  static const BuiltinCatalog builtin;
  // Pairs with the store in install(): a thread that sees the pointer also sees the finished
  // catalog behind it.
  const MovementCatalog* installed = g_catalog.load(std::memory_order_acquire);
  return installed ? *installed : builtin;
}

const std::array<std::shared_ptr<MovementBase>, 9>& builtinMovements() {
  // The accessors below pick by position (0, 1 and 3), so a reordering here would make them return
  // other movements.
  static const std::array<std::shared_ptr<MovementBase>, 9> movements = {
      std::make_shared<NoMove>(),      std::make_shared<MovieRange>(),        std::make_shared<LinearMove>(),
      std::make_shared<LinearSpeed>(), std::make_shared<InterpolationMove>(), std::make_shared<InterpolationSpeed>(),
      std::make_shared<RandomMove>(),  std::make_shared<TeleportationMove>(), std::make_shared<SpeedMove>(),
  };
  return movements;
}

const MovementBase& noMoveMovement() { return *builtinMovements()[0]; }
const MovementBase& movieRangeMovement() { return *builtinMovements()[1]; }
const MovementBase& linearSpeedMovement() { return *builtinMovements()[3]; }

}  // namespace Effect
