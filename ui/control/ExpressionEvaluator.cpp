/*
 * Passes each chunk to one function shared by the whole program; install replaces it, and evaluate
 * throws while it is empty.
 */
#include "ui/control/ExpressionEvaluator.h"

#include "foundation/Exception.h"

namespace Control {

ExpressionEvaluator::Slot& ExpressionEvaluator::slot() {
  // Built on first use, so install works however early it runs.
  static Slot installed;
  return installed;
}

void ExpressionEvaluator::install(Slot slot) { ExpressionEvaluator::slot() = std::move(slot); }

double ExpressionEvaluator::evaluate(const std::string& chunk) {
  const Slot& s = slot();
  if (!s) throw System::Error("no default script plugin.");
  return s(chunk);
}

}  // namespace Control
