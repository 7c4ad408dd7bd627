// fontconfig and pango keep process-wide caches of fonts and patterns for the life of the process
// and never free them at exit; the leak checker of address-sanitizer builds is told to ignore them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n";
}
