/*
 * Chooses the installed font family that stands for a requested name and supplies each thread with
 * its Pango context. Answers from fontconfig are cached per requested name under a mutex, while
 * the contexts need no lock because each thread has its own.
 */
#include "platform/draw/TextFactory.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include "platform/system/Encoding.h"

namespace Platform::Draw {

namespace {

std::string matchJapaneseSans(const std::string& family) {
  std::string result = "sans-serif";
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The requested family comes first and the generic one second, so fontconfig falls back to
  // sans-serif when the first finds nothing close.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  // Both substitutions must run before the match: they apply the configuration's rules and fill in
  // the properties left open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult r;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &r)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
      // The name belongs to the match pattern, so it is copied before that pattern is destroyed.
      result = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace

TextFactory::TextFactory() : fonts_(FontCollection::createSystem()), userLocale_(userLocaleName()) {}

TextFactory::TextFactory(std::shared_ptr<FontCollection> fonts, std::wstring userLocale)
    : fonts_(std::move(fonts)), userLocale_(std::move(userLocale)) {}

std::string TextFactory::resolveFamily(const std::wstring& family) const {
  // Held through the fontconfig queries too, so two threads asking for the same new name do not
  // both search.
  std::lock_guard lock(mutex_);
  auto it = resolved_.find(family);
  if (it != resolved_.end()) return it->second;
  std::string name = Encoding::wideToDisplayUtf8(family);
  // Text is drawn with what fontconfig has installed, whatever collection the factory lists.
  FcPattern* probe = FcPatternCreate();
  FcPatternAddString(probe, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, probe, objects);
  const bool installed = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(probe);
  if (!installed) name = matchJapaneseSans(name);
  resolved_.emplace(family, name);
  return name;
}

PangoContext* TextFactory::threadContext() {
  struct Holder {
    PangoContext* context = nullptr;
    Holder() {
      // The default font map is per thread, so threads never share fontconfig caches.
      context = pango_font_map_create_context(pango_cairo_font_map_get_default());
      cairo_font_options_t* options = cairo_font_options_create();
      // Unhinted metrics keep fractional advances, so text measures the same at every position.
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      pango_cairo_context_set_font_options(context, options);
      cairo_font_options_destroy(options);
      pango_cairo_context_set_resolution(context, 96.0);
      // Without this Pango would round glyph positions to whole units and undo the fractional
      // advances set up above.
      pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~Holder() { g_object_unref(context); }
  };
  // Made on a thread's first call and released when that thread ends, so the pointer must not
  // outlive the thread.
  thread_local Holder holder;
  return holder.context;
}

}  // namespace Platform::Draw
