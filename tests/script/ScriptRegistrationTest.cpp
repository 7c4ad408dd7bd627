/*
 * Writes script files into the install folder and the Script folder, builds the effect registry
 * from them and checks which effects and movements come out, with their labels, order, items, log
 * lines and error boxes. The fixture supplies the script service, the script registry and a trust
 * checker that the folder scan consults. Files, refusals and settings have to be in place before
 * build(), which reads them; later changes reach the registry through registerScripts() alone.
 * Some tests go on to run an effect, reading its result as the shift that obj.ox leaves in the
 * render object's view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/ScriptMovement.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "project/EffectServiceLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "script/ScriptRegistry.h"
#include "tests/script/ScriptEffectTestSupport.h"

namespace {

using namespace ScriptEffectTest;
using RegistryTest::writeFile;

// Trusts every file of the Script folder except those named in refused.
class FolderTrust : public Effect::TrustChecker {
 public:
  // The checker is installed for as long as this object lives, so a fixture that holds one as a
  // member has it in place before the test body calls build().
  FolderTrust() { install(this); }
  ~FolderTrust() override { install(nullptr); }
  // The question is recorded before it is answered, so refused files show up in asked too. The
  // refusal compares the bare file name and so holds in every subfolder, while asked keeps the
  // subfolder: "sub/Own.obj2".
  bool checkScriptTrust(const std::wstring& fileName, const std::wstring& subFolder, const std::wstring&) override {
    asked.push_back(subFolder.empty() ? fileName : subFolder + L"/" + fileName);
    return std::find(refused.begin(), refused.end(), fileName) == refused.end();
  }
  std::vector<std::wstring> refused;
  std::vector<std::wstring> asked;
};

class ScriptRegistrationTest : public RegistryTest::RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    script = folder(L"%Script%");
  }
  // Gives the registry's own prototype, not an instance. The cast is to a reference, so an effect
  // of another kind throws std::bad_cast instead of yielding null.
  Effect::ScriptEffect& scriptEffect(const wchar_t* name) {
    return dynamic_cast<Effect::ScriptEffect&>(*service->findEffect(name).prototype());
  }
  // The horizontal shift one run of the effect's script gives an object of a 30 fps scene.
  static float shiftOfOneRun(Effect::ScriptEffect& effect) {
    // The scene is declared before the context that points to it, so it outlives the run. Both are
    // new for each call, so the shifts of two runs do not add up.
    Edit::Scene scene(0, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    Render::RenderObject context;
    context.scene = &scene;
    context.object = std::make_shared<Edit::Object>(nullptr);
    // Runs the text the resource holds at this moment, which is how a refreshed body is noticed.
    effect.runEffectScript(context, nullptr, effect.resource()->info.text);
    return context.view.x;
  }

  // The registry is constructed from the service, so scripts has to be declared before it.
  System::Singleton<Plugin::ScriptService> scripts;
  Plugin::ScriptRegistry registry{*scripts};
  FolderTrust trust;
  fs::path script;
};

TEST_F(ScriptRegistrationTest, ScriptFilesBecomeEffectsAndMovementsInFolderOrder) {
  TestSupport::LogCapture log;
  // The second section takes the name of a built-in effect and must be refused without costing
  // Glow its place.
  writeFile(install / "script.anm2", "@Glow\n--track0:Strength,0,100,50\n@ぼかし\n");
  writeFile(install / "script.tra2", "@Bounce\nreturn 1\n");
  writeFile(install / "script.cam2", "@Orbit\n");
  // Two files compete for the name Dup. The label tells them apart afterwards: Top proves that the
  // Script folder's own file was registered before the one in sub.
  writeFile(script / "Dup.anm2", "--label:Top\n");
  writeFile(script / "sub" / "Dup.anm2", "");
  writeFile(script / "sub" / "Lab.obj2", "");
  writeFile(script / "sub" / "Own.obj2", "--label:Mine\n");
  // The label in the settings below wins over the one in this header. The file also serves the
  // order check: Own takes index n, the refused sub/Dup n + 1 and Saved n + 2.
  writeFile(script / "sub" / "Saved.anm2", "--label:Ignored\n");
  writeFile(script / "Both.obj2", "");
  writeFile(script / "Old.anm", "--track0:X,0,1,0\n");
  writeFile(script / "Refused.anm2", "");
  // Two folders down, which is deeper than the scan goes, so no effect Deep may appear.
  writeFile(script / "sub" / "deep" / "Deep.anm2", "");
  // A section of a file whose name starts with @ is registered with the file name added: Wipe in
  // @Pack becomes Wipe@Pack.
  writeFile(script / "@Pack.scn2", "@Wipe\n");
  trust.refused = {L"Refused.anm2"};
  RegistryTest::SettingsScope settings(install);
  userSettings->loadMemory("[Effect.Saved]\nlabel=Kept\n");
  Effect::EffectService& s = build();

  EXPECT_NE(dynamic_cast<Effect::ScriptFilter*>(s.findEffect(L"Glow").prototype().get()), nullptr);
  EXPECT_NE(dynamic_cast<Effect::CameraScript*>(s.findEffect(L"Orbit").prototype().get()), nullptr);
  EXPECT_NE(dynamic_cast<Effect::SceneChangeScript*>(s.findEffect(L"Wipe@Pack").prototype().get()), nullptr);
  EXPECT_NE(dynamic_cast<Effect::ScriptInput*>(s.findEffect(L"Both").prototype().get()), nullptr);
  EXPECT_NE(dynamic_cast<Effect::ScriptMovement*>(s.findMovement(L"Bounce").movement().get()), nullptr);
  EXPECT_TRUE(scriptEffect(L"Old").resource()->info.previousGeneration);
  EXPECT_EQ(s.effects().count(L"Refused"), 0u);
  EXPECT_EQ(s.effects().count(L"Deep"), 0u);
  EXPECT_EQ(scriptEffect(L"Glow").itemCount(), 1u);
  // A built-in's name and a second file of a taken name are refused with the box.
  EXPECT_EQ(messages.errors, (std::vector<std::wstring>{
                                 L"Failed to register effect. [ぼかし]\n\nDuplicate effects with the same key exist.",
                                 L"Failed to register effect. [Dup]\n\nDuplicate effects with the same key exist.",
                             }));
  EXPECT_EQ(s.findEffect(L"Dup").label, L"Top");
  // With no label line, the name of the subfolder becomes the label.
  EXPECT_EQ(s.findEffect(L"Lab").label, L"sub");
  EXPECT_EQ(s.findEffect(L"Own").label, L"Mine");
  EXPECT_EQ(s.findEffect(L"Saved").label, L"Kept");
  EXPECT_EQ(s.findEffect(L"Orbit").label, L"カメラ効果");
  // The refused duplicate still spent a registration index.
  EXPECT_EQ(s.findEffect(L"Saved").order, s.findEffect(L"Own").order + 2);
  // "*.obj" does not list "Both.obj2" a second time; only the Script folder's files are asked about.
  EXPECT_EQ(std::count(trust.asked.begin(), trust.asked.end(), L"Both.obj2"), 1);
  EXPECT_EQ(std::count(trust.asked.begin(), trust.asked.end(), L"script.anm2"), 0);
  EXPECT_EQ(log.count("WARN", "Effect::EffectService::scanScriptFolder",
                      "script file not trusted [" + (script / "Refused.anm2").string() + "]"),
            1u);
  // Members of this class are destroyed before those of its base. Without the reset the service
  // would outlive the registry, the script service and the trust checker declared here.
  service.reset();
}

TEST_F(ScriptRegistrationTest, ABadFileCostsOnlyItselfAndTheListTakesTheScriptFolderOnly) {
  writeFile(script / "Good.anm2", "--information:Fine\n");
  TestSupport::LogCapture log;
  // A link to nothing is listed but cannot be opened.
  fs::create_symlink(script / "missing", script / "Unreadable.anm2");
  writeFile(script / "Walk.tra2", "--information:Steps\nreturn 0\n");
  writeFile(install / "script.obj2", "@Installed\n");
  // Script2 shares its first letters with Script, so a check by plain text prefix would wrongly
  // take this file for one of the Script folder's.
  writeFile(folder(L"%AppData%") / "Script2" / "Sibling.anm2", "");
  Effect::EffectService& s = build();
  EXPECT_EQ(s.effects().count(L"Good"), 1u);
  // A movement is kept in a table of its own and must not turn up among the effects.
  EXPECT_EQ(s.effects().count(L"Walk"), 0u);
  EXPECT_EQ(s.movements().count(L"Walk"), 1u);
  const auto unread = log.texts("WARN", "Effect::ScriptFileParser::loadScriptFile");
  EXPECT_EQ(std::count_if(unread.begin(), unread.end(),
                          [](const std::string& line) { return line.find("Unreadable.anm2") != std::string::npos; }),
            1);
  // A sibling folder whose name only begins like the Script folder is not listed.
  s.registerScriptEffect(Effect::ScriptEffectKind::Filter,
                         (folder(L"%AppData%") / "Script2" / "Sibling.anm2").wstring(), L"", false, false, nullptr);
  ASSERT_EQ(s.effects().count(L"Sibling"), 0u);  // the registry is built: nothing new registers

  std::vector<std::wstring> listed;
  for (const auto& entry : s.getScriptFileList()) {
    // Each entry is flattened to name|information|category|number, so one comparison covers the
    // fields and the order of the list.
    listed.push_back(entry.name + L"|" + entry.information + L"|" + entry.category + L"|" +
                     std::to_wstring(entry.categoryNumber));
    EXPECT_TRUE(entry.text.empty());
  }
  // The installed script.obj2, the unreadable link and the sibling's file must all be absent.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Good|Fine|フィルタ効果|1", L"Walk|Steps|トラックバー|4"}));
  service.reset();
}

TEST_F(ScriptRegistrationTest, RegisteringAgainRefreshesTheBodiesButNotTheHeaders) {
  writeFile(script / "Body.anm2", "--track@k:K,0,10,1\nobj.ox = k\n");
  writeFile(script / "Move.tra2", "return 1\n");
  Effect::EffectService& s = build();
  // Taken before the files change, to show that an instance already handed out sees the new body
  // as well.
  auto instance = std::dynamic_pointer_cast<Effect::ScriptEffect>(s.getEffect(L"Body"));
  ASSERT_NE(instance, nullptr);

  // The new header adds a second track. The text is replaced as a whole, yet the items stay those
  // of the first header, so the counts below remain 1.
  writeFile(script / "Body.anm2", "--track@k:K,0,10,1\n--track@j:J,0,10,5\nobj.ox = k + 100\n");
  writeFile(script / "Move.tra2", "return 2\n");
  writeFile(script / "New.anm2", "");
  s.registerScripts();
  EXPECT_EQ(s.effects().count(L"New"), 0u);
  EXPECT_EQ(instance->itemCount(), 1u);
  EXPECT_EQ(scriptEffect(L"Body").itemCount(), 1u);
  EXPECT_EQ(instance->resource()->info.text, "--track@k:K,0,10,1\n--track@j:J,0,10,5\nobj.ox = k + 100\n");
  EXPECT_EQ(dynamic_cast<Effect::ScriptMovement&>(*s.findMovement(L"Move").movement()).text(), "return 2\n");

  // k keeps its default of 1 and the new body adds 100, giving 101; the old body would have given
  // 1.
  EXPECT_EQ(shiftOfOneRun(*instance), 101.0f);
  service.reset();
}

// A header that names a font or figure the program does not know ends there: the script file is
// still registered with the items before that line, and an object given the script takes its
// default values, writes them, reads them back and runs with them.
TEST_F(ScriptRegistrationTest, AnUnknownFontOrFigureEndsTheHeaderAndTheScriptKeepsTheItemsBeforeIt) {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"Lettering", "--font:Font,No such family"},
      {"Shapes", "--figure:Figure,No such figure"},
  };
  for (const Case& c : cases) {
    // The refused line stands between two tracks, so Size must survive and After must be lost. The
    // body copies the first track to obj.ox, which makes its value visible as a shift.
    writeFile(script / (std::string(c.name) + ".anm2"),
              std::string("--track0:Size,0,100,20\n") + c.line + "\n--track1:After,0,10,1\nobj.ox = obj.track0\n");
  }
  TestSupport::LogCapture log;
  Effect::EffectService& s = build();
  const std::vector<std::string> refusals = log.texts("WARN", "Effect::ScriptEffect::makeScriptParams");
  Edit::EffectServiceLookup lookup(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring name = System::toWide(c.name);
    ASSERT_EQ(s.effects().count(name), 1u);
    const std::string refusal = std::string("script params load faild [") + c.name + "]";
    // Compared by its beginning, because the message may go on after the name.
    EXPECT_EQ(std::count_if(refusals.begin(), refusals.end(),
                            [&](const std::string& line) { return line.starts_with(refusal); }),
              1);
    EXPECT_EQ(scriptEffect(name.c_str()).items.size(), 1u);

    // The effect as an object holds it: made from the registry with the script's default values.
    Edit::Object object(&lookup);
    auto effect = std::dynamic_pointer_cast<Effect::ScriptEffect>(object.replaceEffect(name, nullptr));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->items.size(), 1u);
    System::File file;
    file.openMemory();
    effect->writeEffectSection(file);
    std::string written = file.takeMemory();
    // Neither the refused item nor the track after it may leave a key in the saved section.
    for (const char* refused : {"Font=", "Figure=", "After="}) {
      EXPECT_EQ(written.find(refused), std::string::npos) << written;
    }
    // The stored value changed in the file, to see it read back into the next object's effect.
    const size_t size = written.find("Size=20");
    ASSERT_NE(size, std::string::npos) << written;
    // Replaces everything up to the line break, so whatever follows the number goes too and the
    // break itself stays.
    written.replace(size, written.find_first_of("\r\n", size) - size, "Size=35");

    // A second object starts from the default 20 again, so a shift of 35 can only come from the
    // section read below.
    Edit::Object reopened(&lookup);
    auto read = std::dynamic_pointer_cast<Effect::ScriptEffect>(reopened.replaceEffect(name, nullptr));
    ASSERT_NE(read, nullptr);
    System::IniFile ini;
    // The written text holds the keys without a section line, so one is put in front for the
    // lookup by name.
    ini.loadMemory(("[Effect.0]\r\n" + written).c_str());
    read->loadIniSectionParameter(ini.getSection("Effect.0"));
    EXPECT_EQ(shiftOfOneRun(*read), 35.0f);
  }
  service.reset();
}

}  // namespace
