// Built only by the test LibraryHeaders.StopTheCompileOutsidePlatform: a file of the program outside
// platform/ that includes a library header must not compile.
#include <vulkan/vulkan.h>

#include "project/Scene.h"

int kineloLibraryHeaderProbe() { return VK_SUCCESS; }
