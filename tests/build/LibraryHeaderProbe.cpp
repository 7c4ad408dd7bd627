// Built only by the tests LibraryHeaders.StopTheCompileOutsidePlatform/*: a file of the program outside
// platform/ that includes a library header (KINELO_PROBED_HEADER, set by each probe) must not compile.
#include KINELO_PROBED_HEADER

#include "project/Scene.h"

int kineloLibraryHeaderProbe() { return 0; }
