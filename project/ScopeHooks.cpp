/*
 * Hands out one process-wide hook table, built on first use.
 */
#include "project/ScopeHooks.h"

namespace Edit {

ScopeHooks& ScopeHooks::instance() {
  static ScopeHooks hooks;
  return hooks;
}

}  // namespace Edit
