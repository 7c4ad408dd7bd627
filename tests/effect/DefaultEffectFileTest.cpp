/*
 * Checks how an effect definition saves its default values to a file and later reads them back
 * into its prototype and, for an input effect, its default output. Saving clears defaultLoaded,
 * and the next load or output lookup reads the file and sets the mark again, so the order of save,
 * write and load matters in these tests. A failed read leaves the mark clear and the prototype as
 * it was. The tests check file text, prototype values and error messages, with 10 as the strength
 * before any file applies.
 */
#include <gtest/gtest.h>

#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "tests/effect/EffectTestSupport.h"
#include "tests/effect/RegistryTestSupport.h"

namespace {

using namespace RegistryTest;

using EffectTest::errorOf;

// The registry is built after the base fixture's set-up, so tests can look up definitions at once.
// prototypeOf asks the service anew on every call and so shows the prototype as it stands after a
// load.
class DefaultEffectFileTest : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    build();
  }
  fs::path defaultFile(const char* name) const { return folder(L"%Default%") / (std::string(name) + ".effect"); }
  TestEffect& prototypeOf(const wchar_t* name) { return asTest(*service->findEffect(name).prototype()); }
};

TEST_F(DefaultEffectFileTest, SavedValuesBecomeThePrototypesOnTheNextUse) {
  Effect::EffectDefine& glow = service->findEffect(L"グロー");
  auto effect = service->getEffect(L"グロー");
  asTest(*effect).strength.setValue(64, 0);
  asTest(*effect).fixed.value = true;
  asTest(*effect).size.hidden = true;
  glow.saveDefaultEffectFile(*effect);
  // Values left at their defaults are written too, such as サイズ=5, while a .hide line appears only
  // for the hidden item. Lines end in CRLF, though the files written by hand below use a bare LF
  // and are read as well.
  EXPECT_EQ(readFile(defaultFile("グロー")),
            "[Effect.0]\r\neffect.name=グロー\r\n強さ=64\r\nサイズ=5\r\nサイズ.hide=1\r\n固定=1\r\nリセット=\r\n");
  EXPECT_EQ(glow.getDefaultEffectPath(), System::toWide(defaultFile("グロー").string()));

  // The save alone does not touch the loaded state beyond clearing the mark; the values arrive
  // with the explicit load.
  EXPECT_FALSE(glow.defaultLoaded);
  glow.loadDefaultEffectFile();
  EXPECT_TRUE(glow.defaultLoaded);
  EXPECT_EQ(prototypeOf(L"グロー").strength.valueAt(0), 64);
  EXPECT_TRUE(prototypeOf(L"グロー").fixed.value);
  EXPECT_TRUE(prototypeOf(L"グロー").size.hidden);
  // A new instance has the class's defaults until the object initialisation copies the prototype.
  auto fresh = service->getEffect(L"グロー");
  EXPECT_EQ(asTest(*fresh).strength.valueAt(0), 10);
  fresh->setItemData(*glow.prototype());
  EXPECT_EQ(asTest(*fresh).strength.valueAt(0), 64);

  // Read once per save: a later change of the file waits for the next save.
  writeFile(defaultFile("グロー"), "[Effect.0]\neffect.name=グロー\n強さ=1\n");
  // The mark is still set from the load above, so this call leaves the file unread and 64 stays
  // instead of 1.
  glow.loadDefaultEffectFile();
  EXPECT_EQ(prototypeOf(L"グロー").strength.valueAt(0), 64);

  // An effect of another definition is not saved through this one.
  glow.saveDefaultEffectFile(*service->getEffect(L"発光"));
  EXPECT_TRUE(glow.defaultLoaded);
  EXPECT_FALSE(fs::exists(defaultFile("発光")));
}

TEST_F(DefaultEffectFileTest, AnInputEffectsFileCarriesItsOutputEffect) {
  Effect::EffectDefine& text = service->findEffect(L"テキスト");
  auto input = service->getEffect(L"テキスト");
  auto output = service->getEffect(L"基本出力");
  asTest(*output).strength.setValue(3, 0);
  // The output effect goes into the same file as a second section, Effect.1, after the input's own
  // Effect.0.
  text.saveDefaultEffectFile(*input, output.get());
  EXPECT_NE(readFile(defaultFile("テキスト")).find("[Effect.1]\r\neffect.name=基本出力\r\n強さ=3\r\n"),
            std::string::npos);

  // The lookup comes before the checks of defaultOutput because the test makes no load call of its
  // own: finding the output reads the file when that is due.
  EXPECT_EQ(&service->getOutputEffect(*input), &service->findEffect(L"基本出力"));
  ASSERT_NE(text.defaultOutput, nullptr);
  EXPECT_EQ(asTest(*text.defaultOutput).strength.valueAt(0), 3);
  EXPECT_EQ(text.defaultOutputDefine, &service->findEffect(L"基本出力"));

  // An output that is not registered, or not an output, gives the output by media again.
  text.saveDefaultEffectFile(*input);  // clears the loaded mark
  // Written after the save, which would otherwise replace this text; without the cleared mark the
  // file would not be read again.
  writeFile(defaultFile("テキスト"), "[Effect.0]\neffect.name=テキスト\n[Effect.1]\neffect.name=ぼかし\n");
  EXPECT_EQ(&text.getOutputEffect(), &service->findEffect(L"標準描画"));
  // Both pointers from the earlier load must be reset together, or the old output would outlive
  // the file that named it.
  EXPECT_EQ(text.defaultOutput, nullptr);
  EXPECT_EQ(text.defaultOutputDefine, nullptr);
}

TEST_F(DefaultEffectFileTest, OutputDefaultsComeOnlyFromAnInputsFile) {
  Effect::EffectDefine& output = service->findEffect(L"標準描画");
  writeFile(defaultFile("標準描画"), "[Effect.0]\neffect.name=標準描画\n強さ=99\n");
  output.loadDefaultEffectFile();
  // The file holds 99, but the load passes over it for an output effect and leaves even the mark
  // clear.
  EXPECT_EQ(prototypeOf(L"標準描画").strength.valueAt(0), 10);
  EXPECT_FALSE(output.defaultLoaded);
}

TEST_F(DefaultEffectFileTest, OutputEffectByMedia) {
  struct Case {
    const wchar_t* input;
    const wchar_t* output;
  };
  const Case cases[] = {
      {L"動画ファイル", L"映像再生"}, {L"画像ファイル", L"標準描画"}, {L"フレームバッファ", L"基本出力"},
      {L"音声ファイル", L"音声再生"}, {L"シーン", L"映像再生"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(&service->findEffect(c.input).getOutputEffect(), &service->findEffect(c.output))
        << System::toNarrow(c.input);
  }
  // This input has no output to fall back on, so the lookup throws instead of returning a
  // reference.
  EXPECT_NE(errorOf([&] {
              service->findEffect(L"並行光源(カメラ制御)").getOutputEffect();
            }).find("invalid input effect type."),
            std::string::npos);
}

TEST_F(DefaultEffectFileTest, ABrokenFileAppliesNothingAndIsReportedUntilItChanges) {
  Effect::EffectDefine& text = service->findEffect(L"テキスト");
  // Effect.0 is fine, Effect.1 lacks its name: nothing of the file may reach the prototype.
  writeFile(defaultFile("テキスト"), "[Effect.0]\neffect.name=テキスト\n強さ=77\ndisplay.lock=1\n[Effect.1]\n強さ=1\n");
  // The second attempt shows that a failure does not count as loaded: the file is still reported,
  // and 77 from its sound first section still has not reached the prototype.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_NE(errorOf([&] { text.loadDefaultEffectFile(); }).find("ini file parameter undefined."), std::string::npos)
        << attempt;
    EXPECT_FALSE(text.defaultLoaded);
    EXPECT_EQ(prototypeOf(L"テキスト").strength.valueAt(0), 10);
    EXPECT_FALSE(prototypeOf(L"テキスト").locked);
  }
  // The lookup reads the same file and passes the error on rather than falling back to the output
  // by media.
  EXPECT_NE(errorOf([&] { text.getOutputEffect(); }).find("ini file parameter undefined."), std::string::npos);

  // Mended by the user, the file is read again.
  writeFile(defaultFile("テキスト"),
            "[Effect.0]\neffect.name=テキスト\n強さ=77\ndisplay.lock=1\n[Effect.1]\neffect.name=基本出力\n強さ=2\n");
  // No save is needed in between, as the failed loads left the mark clear.
  text.loadDefaultEffectFile();
  EXPECT_TRUE(text.defaultLoaded);
  EXPECT_EQ(prototypeOf(L"テキスト").strength.valueAt(0), 77);
  EXPECT_TRUE(prototypeOf(L"テキスト").locked);
  EXPECT_EQ(&text.getOutputEffect(), &service->findEffect(L"基本出力"));
}

TEST_F(DefaultEffectFileTest, AFileThatCannotBeReadIsReported) {
  Effect::EffectDefine& glow = service->findEffect(L"グロー");
  // A directory under the file's name exists but can't be opened as a file, which must be told
  // apart from having no file.
  fs::create_directories(defaultFile("グロー"));  // something there that is no readable file
  EXPECT_NE(errorOf([&] { glow.loadDefaultEffectFile(); }).find("default effect file can't be read."),
            std::string::npos);
  EXPECT_NE(errorOf([&] { glow.loadDefaultEffectFile(); }).find("default effect file can't be read."),
            std::string::npos);
  // With nothing at the path the load succeeds, sets the mark and leaves the defaults in place.
  fs::remove(defaultFile("グロー"));
  glow.loadDefaultEffectFile();
  EXPECT_TRUE(glow.defaultLoaded);
  EXPECT_EQ(prototypeOf(L"グロー").strength.valueAt(0), 10);
}

}  // namespace
