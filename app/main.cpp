#include <cstdio>
#include <exception>

#include "foundation/FileName.h"
#include "foundation/Text.h"
#include "foundation/Version.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  try {
    std::wstring data = L"%AppData%";
    System::FileName::expandVariable(data);
    std::printf("Kinelo Cutlay2 %s (%d)\ndata folder: %s\n", KINELO_VERSION_TEXT, KINELO_BUILD_NUMBER,
                System::toNarrow(data).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
