/*
 * Writes small script files byte for byte, loads them through ScriptFileParser and compares the
 * resulting names and texts. The loading tests need only the install folder and the log capture.
 * The last test goes through makeScript instead, to check what setScript stores in the effect's
 * resource and what releaseScriptText later replaces there.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/script/ScriptEffectTestSupport.h"

namespace {

using namespace ScriptEffectTest;
using Entries = std::vector<std::pair<std::wstring, std::string>>;

using ScriptFileTest = ScriptFixture;

TEST_F(ScriptFileTest, FilesBecomeNamedScripts) {
  struct Case {
    const char* file;
    std::string bytes;
    // Both go straight to loadScriptFile. With sectioned set, a file without a leading @ is split
    // too, and its entries carry no file suffix: "Blur" rather than "Blur@script".
    bool convert, sectioned;
    Entries expected;
  };
  // A leading @ in the file name splits the text at lines that begin with @. Text before the first
  // header is lost, header names are trimmed, and a blank name drops its body. " @B" stays body
  // text because of its leading space, while a lone \r does end a header line.
  const Case cases[] = {
      {"Glow.anm2", "a\n@B\nc", false, false, {{L"Glow", "a\n@B\nc"}}},
      {"@Pack.obj2", "lost\n@A\nx\ny\n@B\nz", false, false, {{L"A@Pack", "x\ny\n"}, {L"B@Pack", "z"}}},
      {"@Spin.anm2", "@  Spin  \r\nbody\r\n@   \r\ndropped\r\n", false, false, {{L"Spin@Spin", "body\r\n"}}},
      {"@P.anm2", "@A\n @B\nq", false, false, {{L"A@P", " @B\nq"}}},
      {"@Two.anm2", "@A\n@B\rx", false, false, {{L"A@Two", ""}, {L"B@Two", "x"}}},
      {"Empty.anm2", "", false, false, {{L"Empty", ""}}},
      {"script.anm2", "", false, true, {}},
      {"script.obj2", "@Blur\nblur()\n@Edge\n", false, true, {{L"Blur", "blur()\n"}, {L"Edge", ""}}},
      // The byte-order mark is dropped, so a header on the first line still counts.
      {"Bom.anm2", "\xEF\xBB\xBF--track0:X,0,1,0\n", false, false, {{L"Bom", "--track0:X,0,1,0\n"}}},
      {"@Bom.anm2", "\xEF\xBB\xBF@A\nx", false, false, {{L"A@Bom", "x"}}},
      // Legacy files: code page bytes are converted, valid UTF-8 stays.
      {"Old.anm", "--label:\x83\x65\x83\x58\x83\x67\n", true, false, {{L"Old", "--label:テスト\n"}}},
      {"New.anm", "--label:テスト\n", true, false, {{L"New", "--label:テスト\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = install / "files" / c.file;
    writeBytes(path, c.bytes);
    Entries got;
    for (Effect::ScriptEntry& e : Effect::ScriptFileParser::loadScriptFile(path.wstring(), c.convert, c.sectioned)) {
      got.emplace_back(e.name, e.text);
    }
    EXPECT_EQ(got, c.expected);
  }
  // An empty file is no failure, so it must not warn either.
  EXPECT_EQ(log.count("WARN"), 0u);
}

TEST_F(ScriptFileTest, AMissingFileLogsOnceAndGivesNothing) {
  const fs::path path = install / "none.anm2";
  EXPECT_TRUE(Effect::ScriptFileParser::loadScriptFile(path.wstring(), false, false).empty());
  const auto lines = log.texts("WARN", "Effect::ScriptFileParser::loadScriptFile");
  ASSERT_EQ(lines.size(), 1u);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(lines[0].rfind("script file load faild.\n", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("failed to open file."), std::string::npos) << lines[0];
}

TEST_F(ScriptFileTest, SetScriptStoresTheScriptAndAReloadOnlyItsText) {
  const std::string lua = "lua";
  std::wstring label = L"sub";
  auto effect = makeScript("--track0:X,0,10,5\n--label:Mine\nobj.ox = 1\n", L"Old", &lua, &label);
  const auto& info = effect->resource()->info;
  EXPECT_STREQ(effect->name, L"Old");
  // Compares pointers, not text: the name now points into the resource's own string, no longer at
  // the one makeScript was given.
  EXPECT_EQ(effect->name, info.name.c_str());
  EXPECT_EQ(info.folder, L"/scripts");
  EXPECT_TRUE(info.previousGeneration);
  EXPECT_EQ(info.engine, "lua");
  EXPECT_EQ(info.origin, Plugin::ScriptOrigin::TrustedFile);
  EXPECT_EQ(label, L"Mine");
  ASSERT_EQ(effect->itemCount(), 1u);

  // The new text declares a second track, yet the item count below stays at 1.
  Effect::ScriptFileParser::releaseScriptText(*effect, {L"Old", "--track0:X,0,10,5\n--track1:Y,0,1,0\n"});
  EXPECT_EQ(info.text, "--track0:X,0,10,5\n--track1:Y,0,1,0\n");
  EXPECT_EQ(effect->itemCount(), 1u);  // the header is read once
  EXPECT_EQ(info.name, L"Old");

  // "--script:lua" in a current file picks the engine but not the older variables.
  auto current = makeScript("--script:lua\n", L"Current");
  EXPECT_EQ(current->resource()->info.engine, "lua");
  EXPECT_FALSE(current->resource()->info.previousGeneration);
  EXPECT_EQ(makeScript("", L"Default")->resource()->info.engine, "luaJIT");
}

}  // namespace
