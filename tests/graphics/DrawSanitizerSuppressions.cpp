// What the sanitizer builds are told to ignore in the font libraries:
// - fontconfig and pango keep process-wide caches of fonts and patterns for the life of the
//   process and never free them at exit;
// - pango matches fonts on a helper thread of its own and hands the results over through GLib's
//   futex-based locks, which the thread checker cannot see (GLib is not built with it).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n";
}

extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libpangoft2-1.0.so\n";
}
