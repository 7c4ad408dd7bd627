/*
 * Drives the palette manager through loading, saving, creating, renaming and replacing .palette
 * files, and compares its lists with the bytes on disk. A palette has 64 entries, and an entry
 * with a name is also a preset colour that can be looked up across palettes. Tests write files
 * first and call loadPalettes before any lookup, since the manager's lists are filled by that
 * call. The editing tests also create a TestEditHost, which counts edit scopes and records
 * refreshes. Refused edits end up in messages.errors and a failed file operation in
 * messages.exceptions.
 */
#include "effect/PaletteManager.h"

#include <gtest/gtest.h>

#include "effect/PresetName.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using namespace RegistryTest;

class PaletteTest : public FolderFixture {
 protected:
  // The name is the full key, group included, so work.alpha becomes work.alpha.palette.
  fs::path paletteFile(const std::string& name) const { return folder(L"%Default%") / (name + ".palette"); }
  std::vector<std::wstring> presetNames() {
    std::vector<std::wstring> names;
    for (const auto* d : manager.getPresetColorList()) names.push_back(d->getName());
    return names;
  }
  std::vector<std::wstring> paletteNames() {
    std::vector<std::wstring> names;
    for (const auto& entry : manager.getPaletteList()) names.push_back(entry.palette->name);
    return names;
  }
  static std::string lines(std::initializer_list<std::string> list) {
    std::string out;
    for (const std::string& l : list) out += l + "\r\n";
    return out;
  }

  System::Singleton<Setting::UserSettingFile> userSettings;
  Effect::PaletteManager manager;
};

TEST_F(PaletteTest, AnEmptyFolderGetsTheDefaultPalette) {
  manager.loadPalettes();
  EXPECT_EQ(paletteNames(), std::vector<std::wstring>{L"default"});
  ASSERT_TRUE(fs::exists(paletteFile("default")));
  EXPECT_EQ(presetNames(),
            (std::vector<std::wstring>{L"white", L"red", L"yellow", L"green", L"aqua", L"blue", L"magenta", L"black"}));
  const auto palette = manager.findPalette(L"default");
  ASSERT_EQ(palette->entries.size(), 64u);
  // The default palette is eight rows of eight, each fading by an eighth per step. Entry 9 is step
  // 1 of the red row, 1 - 1/8 = 0.875, and entry 15 is step 7, 0.125. In the file the white row's
  // step 1 is 0.875 * 255 = 223, or df, and step 7 is 32, or 20.
  EXPECT_EQ(palette->entries[9].color, (std::array<float, 4>{0.875f, 0, 0, 1}));
  EXPECT_EQ(palette->entries[15].color, (std::array<float, 4>{0.125f, 0, 0, 1}));
  EXPECT_EQ(palette->entries[9].name, L"");
  const std::string file = readFile(paletteFile("default"));
  EXPECT_TRUE(file.starts_with("0=ffffff|white\r\n1=dfdfdf\r\n")) << file.substr(0, 40);
  EXPECT_NE(file.find("\r\n7=202020\r\n8=ff0000|red\r\n"), std::string::npos);
  EXPECT_TRUE(
      file.ends_with("\r\n56=000000|black\r\n57=000000\r\n58=000000\r\n59=000000\r\n60=000000\r\n"
                     "61=000000\r\n62=000000\r\n63=000000\r\n"));
  ASSERT_NE(manager.findPresetColor(L"aqua"), nullptr);
  EXPECT_EQ(*manager.findPresetColor(L"aqua"), (std::array<float, 4>{0, 1, 1, 1}));
  // Preset names are matched with case.
  EXPECT_EQ(manager.findPresetColor(L"Aqua"), nullptr);
}

TEST_F(PaletteTest, FileLinesAndTheirEdgeCases) {
  // Indices 64 and -1 lie outside 0 to 63, zz0000 is not hexadecimal, 12345 has only five digits
  // and 9=a=b has a second equals sign, so those lines are skipped. A bar with nothing after it
  // gives an empty name, a third field is ignored, and blanks around the colour are trimmed.
  writeFile(paletteFile("warm"),
            "3=ff8000\n; comment\n64=ffffff\n-1=ffffff\n5=00ff00|\n6=0000ff|sea|ignored\n"
            "7=zz0000\n8=12345\n9=a=b\n10= 102030 |glow\n3=ff8000\n");
  manager.loadPalettes();
  // One palette in the folder is enough to keep the default from being written.
  EXPECT_FALSE(fs::exists(paletteFile("default")));
  const auto palette = manager.findPalette(L"warm");
  ASSERT_NE(palette, nullptr);
  const auto& e = palette->entries;
  ASSERT_EQ(e.size(), 64u);
  EXPECT_EQ(e[3].color, (std::array<float, 4>{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(e[3].name, L"");
  EXPECT_EQ(e[5].name, L"");
  EXPECT_EQ(e[6].name, L"sea");
  EXPECT_EQ(e[10].name, L"glow");
  EXPECT_EQ(e[10].color, (std::array<float, 4>{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}));
  // Skipped and unlisted entries stay opaque black without a name. Entries 0 and 63 are the
  // neighbours of the two rejected indices.
  for (int skipped : {0, 7, 8, 9, 63}) {
    EXPECT_EQ(e[skipped].color, (std::array<float, 4>{0, 0, 0, 1})) << skipped;
  }
  EXPECT_EQ(presetNames(), (std::vector<std::wstring>{L"sea", L"glow"}));
}

TEST_F(PaletteTest, SavingWritesEveryEntryRounded) {
  Effect::Palette palette(L"sun", std::vector<Effect::PaletteEntry>(64));
  palette.entries[2] = {{1, 0.5f, 0, 1}, L"sun"};
  // Channels are clamped and then rounded: 1.5 becomes ff, -0.2 becomes 00, and 0.002 * 255 = 0.51
  // becomes 01. In the entry above, 0.5 * 255 = 127.5 rounds up to 80. Alpha is not written.
  palette.entries[3] = {{1.5f, -0.2f, 0.002f, 1}, L""};
  Effect::PaletteDefine::save(palette);
  const std::string file = readFile(paletteFile("sun"));
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 64);
  EXPECT_NE(file.find("\r\n2=ff8000|sun\r\n3=ff0001\r\n"), std::string::npos);
  EXPECT_TRUE(file.starts_with("0=000000\r\n"));
}

TEST_F(PaletteTest, ANameWithALineBreakReadsBackWithoutAddingEntries) {
  Effect::Palette palette(L"sun", std::vector<Effect::PaletteEntry>(64));
  // Written raw, this name would end its line early and the rest would read as a line that turns
  // entry 7 red.
  const std::wstring name = L"x\r\n7=ff0000";
  palette.entries[2] = {{1, 0.5f, 0, 1}, name};
  Effect::PaletteDefine::save(palette);
  const std::string file = readFile(paletteFile("sun"));
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 64);
  manager.loadPalettes();
  const auto back = manager.findPalette(L"sun");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->entries[2].name, name);
  // The colour comes back as 128/255 and not 0.5, because the file holds eight bits per channel.
  EXPECT_EQ(back->entries[2].color, (std::array<float, 4>{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(back->entries[7].color, (std::array<float, 4>{0, 0, 0, 1}));
}

TEST_F(PaletteTest, SplitNameTakesOneDotBetweenTwoParts) {
  struct Case {
    const wchar_t* key;
    const wchar_t* name;
    const wchar_t* group;
    bool valid;
  };
  const Case cases[] = {
      {L"warm", L"warm", L"", true},    {L"mine.warm", L"warm", L"mine", true}, {L"a.b.c", L"a.b.c", L"", false},
      {L".warm", L".warm", L"", false}, {L"warm.", L"warm.", L"", false},       {L"..", L"..", L"", false},
      {L"a/b", L"a/b", L"", false},     {L"g.a\\b", L"a\\b", L"g", false},      {L"", L"", L"", false},
  };
  // Splitting and validity are separate checks: g.a\b splits into group g and name a\b but is
  // still invalid, because a path separator is not allowed in a key. A key that does not split
  // comes back whole as the name, with an empty group.
  for (const Case& c : cases) {
    const auto [name, group] = Effect::PaletteDefine::splitName(c.key);
    EXPECT_EQ(name, c.name) << System::toNarrow(c.key);
    EXPECT_EQ(group, c.group) << System::toNarrow(c.key);
    EXPECT_EQ(Effect::PaletteDefine::isValidKey(c.key), c.valid) << System::toNarrow(c.key);
  }
}

TEST_F(PaletteTest, ListsAndGroups) {
  writeFile(paletteFile("zeta"), "0=ffffff|snow\n");
  writeFile(paletteFile("work.alpha"), "0=ff0000|fire\n1=00ff00|snow\n");
  writeFile(paletteFile("home.beta"), "");
  writeFile(paletteFile("work.gamma"), "");
  manager.loadPalettes();
  EXPECT_EQ(paletteNames(), (std::vector<std::wstring>{L"home.beta", L"work.alpha", L"work.gamma", L"zeta"}));
  EXPECT_EQ(manager.getPaletteList()[1].name, L"alpha");
  EXPECT_EQ(manager.getPaletteList()[1].group, L"work");
  // Each group is listed once, and zeta, which has none, adds no empty group.
  EXPECT_EQ(manager.getPaletteGroups(), (std::vector<std::wstring>{L"home", L"work"}));
  // A preset name used twice keeps the first entry's colour.
  EXPECT_EQ(presetNames(), (std::vector<std::wstring>{L"fire", L"snow"}));
  // work.alpha comes before zeta in key order, so snow is its green and not zeta's white.
  EXPECT_EQ(*manager.findPresetColor(L"snow"), (std::array<float, 4>{0, 1, 0, 1}));
}

TEST_F(PaletteTest, AnUnreadablePaletteIsReportedAndNotReplaced) {
  fs::create_directories(folder(L"%Default%"));
  // A link to a missing target is listed in the folder but cannot be opened, which makes the load
  // fail without depending on file permissions.
  fs::create_symlink(install / "missing-target", paletteFile("default"));
  manager.loadPalettes();
  ASSERT_EQ(messages.errors.size(), 1u);
  EXPECT_TRUE(messages.errors[0].starts_with(L"Failed to register palette. [" +
                                             System::toWide(paletteFile("default").string()) + L"]\n\n"))
      << System::toNarrow(messages.errors[0]);
  EXPECT_TRUE(fs::is_symlink(paletteFile("default")));
  // Writing the default palette through the link would have created its target, so the absence of
  // this file shows that no write was tried.
  EXPECT_FALSE(fs::exists(install / "missing-target"));
  EXPECT_TRUE(manager.getPaletteList().empty());
}

TEST_F(PaletteTest, CreatingAndRenamingNeverReplaceAnotherPalette) {
  writeFile(paletteFile("warm"), "0=ff0000|fire\n");
  writeFile(paletteFile("cold"), "0=0000ff|ice\n");
  manager.loadPalettes();
  TestEditHost host;

  manager.renamePalette(L"warm", L"cold");
  EXPECT_EQ(messages.errors, std::vector<std::wstring>{L"同名のパレットが存在しています"});
  EXPECT_EQ(readFile(paletteFile("cold")), "0=0000ff|ice\n");
  EXPECT_TRUE(fs::exists(paletteFile("warm")));

  manager.createPalette(L"cold", *manager.findPalette(L"warm"));
  EXPECT_EQ(messages.errors.size(), 2u);
  EXPECT_EQ(readFile(paletteFile("cold")), "0=0000ff|ice\n");

  for (const wchar_t* bad : {L"../out", L"a.b.c", L"sub/x"}) {
    manager.renamePalette(L"warm", bad);
    manager.createPalette(bad, *manager.findPalette(L"warm"));
  }
  // Two earlier refusals plus three bad names tried with two operations each make eight.
  EXPECT_EQ(messages.errors.size(), 8u);
  EXPECT_EQ(messages.errors.back(), Effect::kInvalidNameMessage);
  EXPECT_FALSE(fs::exists(install / "data" / "out.palette"));

  manager.renamePalette(L"warm", L"mine.hot");
  EXPECT_FALSE(fs::exists(paletteFile("warm")));
  // The content is still the single line with a bare line feed, so renaming moved the file; a save
  // would have written 64 lines ending in CRLF.
  EXPECT_EQ(readFile(paletteFile("mine.hot")), "0=ff0000|fire\n");
  EXPECT_EQ(paletteNames(), (std::vector<std::wstring>{L"cold", L"mine.hot"}));

  manager.createPalette(L"copy", *manager.findPalette(L"mine.hot"));
  const auto copy = manager.findPalette(L"copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->entries[0].color, (std::array<float, 4>{1, 0, 0, 1}));
  // Only colours are copied, so fire stays a preset of mine.hot alone.
  EXPECT_EQ(copy->entries[0].name, L"");
  EXPECT_EQ(messages.errors.size(), 8u);

  // A palette that is gone cannot be renamed: the failure is shown and the palettes reloaded.
  manager.renamePalette(L"gone", L"other");
  ASSERT_EQ(messages.exceptions.size(), 1u);
  EXPECT_NE(messages.exceptions[0].find("MoveFileEx"), std::string::npos) << messages.exceptions[0];
  EXPECT_EQ(paletteNames(), (std::vector<std::wstring>{L"cold", L"copy", L"mine.hot"}));
  // Every edit scope was closed again, also those of the refused and failed calls.
  EXPECT_EQ(host.openScopes, 0);
  EXPECT_GE(host.closedScopes, 10);
  EXPECT_TRUE(host.refreshes.back().timeCurve && host.refreshes.back().objectChanged);
}

TEST_F(PaletteTest, ReplacingOperationsTakeOverTheOtherPaletteWhole) {
  writeFile(paletteFile("warm"), "0=ff0000|fire\n");
  writeFile(paletteFile("cold"), "0=0000ff|ice\n1=00ff00\n");
  writeFile(paletteFile("red"), "0=110000\n");
  manager.loadPalettes();
  TestEditHost host;

  manager.replacePalette(L"cold", *manager.findPalette(L"warm"));
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(manager.findPalette(L"cold")->entries[0].color, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(manager.findPalette(L"cold")->entries[0].name, L"") << "names stay with their palette";
  // Entry 1 was green in cold and is unset in warm, so black here shows that the old entries were
  // not merged with the new ones.
  EXPECT_EQ(manager.findPalette(L"cold")->entries[1].color, (std::array<float, 4>{0, 0, 0, 1}));
  // The name ice disappeared with cold's old entries, while fire still belongs to warm.
  EXPECT_EQ(presetNames(), std::vector<std::wstring>{L"fire"});

  // Only the case differs from another palette's name: on this file system it is another file.
  writeFile(paletteFile("Red"), "0=220000\n");
  manager.loadPalettes();
  manager.renamePaletteReplacing(L"Red", L"red");
  EXPECT_FALSE(fs::exists(paletteFile("Red")));
  EXPECT_EQ(readFile(paletteFile("red")), "0=220000\n");
  EXPECT_EQ(paletteNames(), (std::vector<std::wstring>{L"cold", L"red", L"warm"}));

  manager.replacePalette(L"a.b.c", *manager.findPalette(L"warm"));
  EXPECT_EQ(messages.errors, std::vector<std::wstring>{Effect::kInvalidNameMessage}) << "names are still checked";
  EXPECT_EQ(host.openScopes, 0);
}

TEST_F(PaletteTest, APresetNameMovesToTheEntryThatIsGivenIt) {
  writeFile(paletteFile("a"), "0=ff0000|fire\n");
  writeFile(paletteFile("b"), "0=00ff00\n");
  manager.loadPalettes();
  const auto b = manager.findPalette(L"b");
  manager.setPresetName(*b, 5, L"fire");
  EXPECT_EQ(manager.findPalette(L"a")->entries[0].name, L"");
  // The line ends right after the colour, so the name was taken out of a's file as well as out of
  // memory.
  EXPECT_EQ(readFile(paletteFile("a")).substr(0, 10), "0=ff0000\r\n");
  EXPECT_NE(readFile(paletteFile("b")).find("\r\n5=000000|fire\r\n"), std::string::npos);
  // Entry 5 of b was never given a colour, so the lookup now yields its black instead of a's red.
  EXPECT_EQ(*manager.findPresetColor(L"fire"), (std::array<float, 4>{0, 0, 0, 1}));

  manager.setPaletteColor(*b, 5, {0.5f, 0.5f, 1, 1});
  // The lookup returns exactly 0.5, although the file stores 80, which reads back as 128/255. The
  // value therefore comes from memory and not from a reload.
  EXPECT_EQ(*manager.findPresetColor(L"fire"), (std::array<float, 4>{0.5f, 0.5f, 1, 1}));
  EXPECT_NE(readFile(paletteFile("b")).find("\r\n5=8080ff|fire\r\n"), std::string::npos);

  // Names the file could not keep whole are refused.
  for (const wchar_t* bad : {L"a|b", L"a=b", L"two\nlines"}) manager.setPresetName(*b, 6, std::wstring(bad));
  EXPECT_EQ(messages.errors, std::vector<std::wstring>(3, Effect::kInvalidNameMessage));
  EXPECT_EQ(b->entries[6].name, L"");

  // An empty optional removes the name. As fire had already left palette a, no preset colour
  // remains.
  manager.setPresetName(*b, 5, std::nullopt);
  EXPECT_EQ(manager.findPresetColor(L"fire"), nullptr);
  EXPECT_TRUE(manager.getPresetColorList().empty());
}

}  // namespace
