/*
 * Checks both directions of the URI list conversion: parsing percent-escaped file URIs into local
 * paths, and building a list that parses back to the same paths.
 */
#include "platform/window/DragDrop.h"

#include <gtest/gtest.h>

namespace {

TEST(DragDropTest, AUriListGivesPlainLocalPaths) {
  const struct {
    const char* list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///tmp/a.txt\r\n", {"/tmp/a.txt"}},
      {"file:///tmp/a%20b/%E6%97%A5%E6%9C%AC.mp4\r\nfile:///c.wav\r\n", {"/tmp/a b/日本.mp4", "/c.wav"}},
      {"file://localhost/home/x.png", {"/home/x.png"}},
      {"# a comment\r\nfile:///d.avi\r\n", {"/d.avi"}},
      {"http://example.invalid/e.png\r\nfile://otherhost/f.png\r\nfile:///g.png\r\n", {"/g.png"}},
      {"", {}},
      {"not a uri", {}},
  };
  for (const auto& c : cases) {
    // Comment lines, web addresses, files on another host and text that is no URI drop out without
    // ending the list: of the three URIs before /g.png's line end, that one path remains.
    const std::vector<std::string> paths = Platform::filePathsFromUriList(c.list);
    EXPECT_EQ(paths, c.paths) << c.list;
    for (const std::string& p : paths) {
      EXPECT_EQ(p.find('\0'), std::string::npos) << "no terminating character inside the string";
      EXPECT_EQ(p.rfind("file:", 0), std::string::npos);
    }
  }
}

TEST(DragDropTest, PathsDraggedOutComeBackFromTheirUriList) {
  const std::vector<std::string> paths = {"/tmp/a b/日本.png", "/tmp/100%.wav", "/c#d.mp4"};
  const std::string list = Platform::uriListFromFilePaths(paths);
  // The space must arrive as %20; rfind from position 0 tests the prefix alone.
  EXPECT_EQ(list.rfind("file:///tmp/a%20b/", 0), 0u) << list;
  EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
  EXPECT_EQ(Platform::filePathsFromUriList(list), paths);
  // A relative path has no address: it is left out.
  EXPECT_EQ(Platform::uriListFromFilePaths({"relative/x.png"}), "");
}

}  // namespace
