/*
 * Holds the single hooks object and, apart from it, the panel section, copied whole under a mutex
 * so readers never see a mixed pair.
 */
#include "project/EditHooks.h"

#include <mutex>

namespace Edit {

EditHooks& EditHooks::instance() {
  static EditHooks hooks;
  return hooks;
}

namespace {

std::mutex g_panelMutex;
PanelSection g_panelSection;

}  // namespace

void publishPanelSection(const PanelSection& shown) {
  const std::lock_guard<std::mutex> lock(g_panelMutex);
  g_panelSection = shown;
}

PanelSection shownPanelSection() {
  const std::lock_guard<std::mutex> lock(g_panelMutex);
  return g_panelSection;
}

}  // namespace Edit
