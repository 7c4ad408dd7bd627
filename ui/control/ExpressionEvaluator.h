#pragma once

#include <functional>
#include <string>

namespace Control {

// Where typed arithmetic is evaluated. The script host fills the slot at start-up with its default
// engine in the restricted environment; while it is empty every evaluation fails.
// UI thread only.
class ExpressionEvaluator {
 public:
  // Runs a UTF-8 chunk ("return 2*3") and gives its number; throws on any error, without logging
  // it: a slider evaluates every half-typed text.
  using Slot = std::function<double(const std::string& chunk)>;

  static void install(Slot slot);
  // The chunk's number; an empty slot raises "no default script plugin." (not logged).
  static double evaluate(const std::string& chunk);

 private:
  static Slot& slot();
};

}  // namespace Control
