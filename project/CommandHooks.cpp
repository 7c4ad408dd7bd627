/*
 * Holds the one CommandHooks table, built empty on first use.
 */
#include "project/CommandHooks.h"

namespace Edit {

CommandHooks& CommandHooks::instance() {
  static CommandHooks hooks;
  return hooks;
}

}  // namespace Edit
