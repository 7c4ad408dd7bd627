#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {
// This test process's private folder; XDG_DATA_HOME points inside it.
const std::filesystem::path& scratchRoot();
// A fresh, empty folder under the scratch root.
std::filesystem::path makeScratchFolder(const std::string& name);
}  // namespace TestSupport
