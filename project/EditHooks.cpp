#include "project/EditHooks.h"

namespace Edit {

EditHooks& EditHooks::instance() {
  static EditHooks hooks;
  return hooks;
}

}  // namespace Edit
