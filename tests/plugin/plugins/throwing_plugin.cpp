// A plug-in written in C++ whose InitializePlugin lets an exception out.
#include <stdexcept>

#include "kinelo2_plugin.h"

KINELO2_EXPORT bool InitializePlugin(DWORD) { throw std::runtime_error("thrown inside the plugin"); }
KINELO2_EXPORT void* GetTestTable(void) { return nullptr; }
