#include "project/EffectLookup.h"

namespace Edit {

namespace {
EffectLookup* g_lookup = nullptr;
}  // namespace

void EffectLookup::install(EffectLookup* lookup) { g_lookup = lookup; }

EffectLookup* EffectLookup::current() { return g_lookup; }

}  // namespace Edit
