/*
 * Keeps the current translator in one atomic pointer and sends name lookups through it, or returns
 * names unchanged.
 */
#include "effect/TextTranslator.h"

#include <atomic>

namespace Effect {

namespace {
std::atomic<const TextTranslator*> g_translator{nullptr};
}  // namespace

void TextTranslator::install(const TextTranslator* translator) { g_translator.store(translator); }

const TextTranslator* TextTranslator::current() { return g_translator.load(std::memory_order_acquire); }

std::wstring translateName(const std::wstring& text, const wchar_t* section) {
  // Read once, so the null check and the calls below use the same translator.
  const TextTranslator* t = TextTranslator::current();
  if (!t || !t->isActive()) return text;
  return section ? t->translate(text, section) : t->translateText(text);
}

}  // namespace Effect
