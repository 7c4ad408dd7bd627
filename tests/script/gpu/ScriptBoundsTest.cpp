// Project-carried Lua that would run for minutes or take gigabytes, in text-object blocks and
// "スクリプト制御" of a project file read by the project reader, rendered by the video worker.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effect/EffectItemReference.h"
#include "effect/EffectItemText.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/Exception.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "project/EffectLookup.h"
#include "project/Project.h"
#include "script/LuaBounds.h"
#include "script/LuaEngine.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "script/TextInput.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::FrameResult;

Effect::EffectItemFontSelect::FontSource testFonts() { return {{L"DejaVu Sans"}, L"DejaVu Sans"}; }

// The effects the project files of these tests name, as the registry gives them.
class Lookup final : public RenderTest::PrototypeLookup {
 public:
  Lookup() {
    for (const auto& prototype : std::initializer_list<std::shared_ptr<Effect::EffectBase>>{
             std::make_shared<Effect::TextInput>(), std::make_shared<Effect::ScriptEdit>(),
             std::make_shared<Effect::VideoOutput>()}) {
      add(prototype);
      if (auto* script = dynamic_cast<Effect::ScriptEffect*>(prototype.get())) ScriptTest::useEngineUnderTest(*script);
    }
  }
};

class ScriptBoundsTest : public RenderTest::DrawingRenderFixture {
 protected:
  static void SetUpTestSuite() { Effect::EffectItemFontSelect::installFontSource(&testFonts); }
  void SetUp() override {
    DrawingRenderFixture::SetUp();
    Edit::EffectLookup::install(&lookup);
    Plugin::LuaBase::setTimeLimit(std::chrono::milliseconds(300));
  }
  void TearDown() override {
    Plugin::LuaBase::setTimeLimit(std::chrono::seconds(10));
    Plugin::FailureReports::setRepeatInterval(std::chrono::minutes(1));
    DrawingRenderFixture::TearDown();
    Edit::EffectLookup::install(nullptr);
  }

  template <typename T>
  std::shared_ptr<T> instance(const std::wstring& name) {
    auto effect = std::dynamic_pointer_cast<T>(lookup.findEffect(name).create());
    effect->shareResource(lookup.findEffect(name));
    return effect;
  }
  std::shared_ptr<Effect::TextInput> text(const std::string& content) {
    auto input = instance<Effect::TextInput>(L"テキスト");
    input->text.text = System::toWide(content);
    input->size.setValue(24, 0);
    return input;
  }
  std::shared_ptr<Effect::ScriptEdit> control(const std::string& code) {
    auto edit = instance<Effect::ScriptEdit>(L"スクリプト制御");
    edit->script.text = System::toWide(code);
    return edit;
  }
  // A trusted script file's filter, known to the registry under its name.
  std::shared_ptr<Effect::ScriptFilter> scriptFile(const std::wstring& name, const std::string& text) {
    auto prototype = std::make_shared<Effect::ScriptFilter>(name.c_str());
    prototype->createResource();
    ScriptTest::setScript(*prototype, {name, text}, L"/scripts");
    lookup.prototypes.push_back(prototype);
    return instance<Effect::ScriptFilter>(name);
  }

  static Effect::EffectItem* itemLabelled(const Effect::EffectBase& effect, const wchar_t* label) {
    for (const auto& item : effect.items) {
      if (item->label == std::wstring(label)) return item;
    }
    return nullptr;
  }

  // The objects (chains of an input, the standard output and filters, one layer each) written to a
  // project file and read back by the project reader into the rendered project.
  void open(std::vector<std::vector<std::shared_ptr<Effect::EffectBase>>> objects) {
    project.clear();
    Edit::Scene& s = scene160();
    int32_t layer = 0;
    for (auto& chain : objects) {
      chain.insert(chain.begin() + 1, instance<Effect::VideoOutput>(L"標準描画"));
      addObject(s, layer++, std::move(chain));
    }
    const std::wstring path = (folder / "bounds.knp2").wstring();
    Edit::Project::writeProjectFile(project, path);
    project.clear();
    Edit::Project::readProjectFile(project, path);
  }

  // The failed runs the log reports so far whose message holds text.
  int linesWith(const std::string& text) {
    int count = 0;
    for (const GpuTest::LogLine& line : logLines()) {
      count += line.type == "WARN" && line.text.rfind("script exception: ", 0) == 0 &&
               line.text.find(text) != std::string::npos;
    }
    return count;
  }
  static int litPixels(const FrameResult& f) {
    int lit = 0;
    for (const RenderTest::Pixel& p : f.pixels) lit += p[3] > 0;
    return lit;
  }

  System::Singleton<Plugin::ScriptService> scripts;  // before the prototypes, which take its engine
  Lookup lookup;
  std::filesystem::path folder = TestSupport::makeScratchFolder("script-bounds");
};

TEST_F(ScriptBoundsTest, HostileBlocksAndControlsEndAtTheirBoundAndTheNextOnesRender) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"local s = string.rep('a', 100000) s:find('.-b')", "script time limit exceeded"},
      {"local s = string.rep('a', 20000) for i = 1, 20 do s:find('.-b') end", "script time limit exceeded"},
      {"local t = {} local s = string.rep('x', 4096) while true do t[#t + 1] = s .. #t end", "limit exceeded"},
      {"local s = string.rep('a', 2^31)", "script memory limit exceeded"},
      {"local s = string.rep('a', 200000) s:gsub('a', function(c) return s:find('.-b') end)",
       "script time limit exceeded"},
      {"local t = {} for i = 1, 3000 do t[i] = (i * 7919) % 3000 end "
       "table.sort(t, function(a, b) for i = 1, 10000 do end return a < b end)",
       "script time limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int before = linesWith(c.message);
    open({{text(std::string("<?") + c.code + "?>A")}, {text("B"), control(c.code)}});
    const auto start = std::chrono::steady_clock::now();
    const FrameResult hostile = frame();
    // Only a guard against a hang: the messages show where each run ended.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ASSERT_TRUE(hostile.completed);
    // The block's text object and the control's object each report their run's end once.
    EXPECT_EQ(linesWith(c.message) - before, 2);
    EXPECT_GT(litPixels(hostile), 0) << "the text around the block is drawn";

    open({{text("<?mes('A')?>")}, {text("B"), control("obj.alpha = 1")}});
    const int errors = linesWith("script exception");
    const FrameResult next = frame();
    ASSERT_TRUE(next.completed);
    EXPECT_GT(litPixels(next), 0);
    EXPECT_EQ(linesWith("script exception"), errors);
  }
}

TEST_F(ScriptBoundsTest, ATrustedScriptsLoopDrivenByAProjectValueEndsAtTheDeadline) {
  auto filter = scriptFile(L"Sum", "--param:n=10\nlocal x = 0 for i = 1, n do x = x + i % 7 end obj.alpha = 1\n");
  Effect::EffectItem* count = itemLabelled(*filter, L"n");
  ASSERT_NE(count, nullptr);
  count->to<Effect::EffectItemString>().text = L"1e12";
  open({{text("A"), filter}});
  const int before = linesWith("script time limit exceeded");
  const auto start = std::chrono::steady_clock::now();
  const FrameResult f = frame();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  ASSERT_TRUE(f.completed);
  EXPECT_EQ(linesWith("script time limit exceeded") - before, 1);
}

TEST_F(ScriptBoundsTest, AFloodOfScriptLinesIsHeldToTheRateAndCountedOnce) {
  auto linesOfType = [&](const std::string& type, char fill) {
    std::vector<std::string> out;
    for (const GpuTest::LogLine& line : logLines()) {
      if (line.type == type && !line.text.empty() && line.text[0] == fill) out.push_back(line.text);
    }
    return out;
  };
  open({{text("<?local s = string.rep('x', 900) while true do print('@error', s) end?>A")}});
  ASSERT_TRUE(frame().completed);
  const size_t flood = linesOfType("ERROR", 'x').size();
  EXPECT_GT(flood, 0u);
  // The run lasts less than a second, so it spans at most two of the rate's seconds.
  EXPECT_LE(flood, 2u * Plugin::kScriptLinesPerSecond);

  // A line of the next second carries the count of what was held back, and is cut itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  open({{text("<?print(string.rep('y', 5000))?>B")}});
  ASSERT_TRUE(frame().completed);
  int reports = 0;
  for (const GpuTest::LogLine& line : logLines()) {
    if (line.type == "WARN" && line.text.find(" lines from scripts suppressed") != std::string::npos) {
      ++reports;
      EXPECT_EQ(line.text.rfind("... ", 0), 0u) << line.text;
      EXPECT_GT(std::stoull(line.text.substr(4)), 0u) << line.text;
    }
  }
  EXPECT_EQ(reports, 1);
  const std::vector<std::string> cut = linesOfType("SCRIPT", 'y');
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), Plugin::kScriptLineBytes);
  EXPECT_EQ(cut[0].substr(cut[0].size() - 4), "y...");
}

// Strings of 96 MB built again and again under the 256-MB budget: the earlier ones are garbage,
// collected before the budget would refuse. The first text block builds four in one run (on a state
// of its own); the project value of the trusted script builds one on each frame, evaluated on the
// pooled state, which keeps its garbage from frame to frame; the last block keeps 120 MB and
// concatenates 400 MB of garbage besides. A block that holds three strings of 96 MB is refused.
TEST_F(ScriptBoundsTest, GarbageOfEarlierRunsLeavesRoomUnderTheMemoryBudget) {
  Plugin::LuaBase::setTimeLimit(std::chrono::seconds(10));
  ASSERT_EQ(Plugin::memoryLimit(), size_t{256} << 20);
  auto infoLines = [&](const std::string& text) {
    int count = 0;
    for (const GpuTest::LogLine& line : logLines()) count += line.type == "INFO" && line.text == text;
    return count;
  };
  auto filter = scriptFile(L"Length", "--value@n:N,0\nprint('@info', 'length ' .. n)\n");
  Effect::EffectItem* value = itemLabelled(*filter, L"N");
  ASSERT_NE(value, nullptr);
  value->to<Effect::EffectItemString>().text = L"#string.rep('x', 96 * 2^20)";
  open({{text("<?for i = 1, 4 do local s = string.rep('x', 96 * 2^20 + i) end print('@info', 'built')?>A")},
        {text("B"), filter},
        {text("<?local kept = string.rep('k', 120 * 2^20) local s = string.rep('y', 2^20) "
              "for i = 1, 400 do local t = s .. i end print('@info', 'concatenated')?>C")}});
  constexpr int kFrames = 4;
  for (int f = 0; f < kFrames; ++f) ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, f).completed);
  EXPECT_EQ(linesWith("limit exceeded"), 0);
  EXPECT_EQ(infoLines("built"), kFrames);
  EXPECT_EQ(infoLines("length 100663296"), kFrames);
  EXPECT_EQ(infoLines("concatenated"), kFrames);

  const int refused = linesWith("script memory limit exceeded");
  open({{text("<?local t = {} for i = 1, 3 do t[i] = string.rep('x', 96 * 2^20 + i) end print('@info', 'held')?>A")}});
  ASSERT_TRUE(frame().completed);
  EXPECT_EQ(linesWith("script memory limit exceeded"), refused + 1);
  EXPECT_EQ(infoLines("held"), 0);
}

TEST_F(ScriptBoundsTest, AScriptFailingOnEveryFrameIsReportedOnceAMinute) {
  open({{text("<?local a = nil\nmes(a.x)?>A")}, {text("B"), control("local b = nil\nobj.alpha = b.y")}});
  struct Lines {
    int reports = 0;     // the script's report
    int exceptions = 0;  // the error's own line
    int warnings = 0;    // the caller's
  };
  auto linesOf = [&](const std::string& message) {
    Lines lines;
    for (const GpuTest::LogLine& line : logLines()) {
      if (line.text.find(message) == std::string::npos) continue;
      lines.reports += line.type == "SCRIPT";
      lines.exceptions += line.type == "ERROR" && line.place == "Exception";
      lines.warnings += line.type == "WARN" && line.text.rfind("script exception: ", 0) == 0;
    }
    return lines;
  };
  const char* const messages[] = {"attempt to index local 'a'", "attempt to index local 'b'"};
  const auto start = std::chrono::steady_clock::now();
  constexpr int kFrames = 30;
  for (int f = 0; f < kFrames; ++f) ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, f).completed);
  // Once, unless the frames took longer than the interval on a busy machine.
  const int once = 1 + static_cast<int>((std::chrono::steady_clock::now() - start) / std::chrono::minutes(1));
  for (const char* message : messages) {
    SCOPED_TRACE(message);
    const Lines lines = linesOf(message);
    EXPECT_GE(lines.reports, 1);
    EXPECT_LE(lines.reports, once);
    EXPECT_EQ(lines.exceptions, lines.reports);
    EXPECT_EQ(lines.warnings, lines.reports);
  }
  // The first report is whole: the message and the script lines around the failing one.
  for (const GpuTest::LogLine& line : logLines()) {
    if (line.type == "SCRIPT" && line.text.find(messages[0]) != std::string::npos) {
      EXPECT_NE(line.text.find("\r\n> local a = nil\r\n> mes(a.x)"), std::string::npos) << line.text;
      break;
    }
  }

  // Once the interval has passed since its report, the failure is reported again, once.
  Lines before[2] = {linesOf(messages[0]), linesOf(messages[1])};
  Plugin::FailureReports::setRepeatInterval(std::chrono::seconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, kFrames).completed);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(messages[i]);
    const Lines lines = linesOf(messages[i]);
    EXPECT_EQ(lines.reports, before[i].reports + 1);
    EXPECT_EQ(lines.exceptions, before[i].exceptions + 1);
    EXPECT_EQ(lines.warnings, before[i].warnings + 1);
  }
}

// An API function called wrongly raises its error with a log line of its own, written as the error
// is built inside the run; repeated on every frame, that line comes once a minute like the run's
// failure. An error built outside a script run is logged every time.
TEST_F(ScriptBoundsTest, AnApiFunctionCalledWronglyOnEveryFrameIsReportedOnceAMinute) {
  struct Case {
    const char* what;
    std::shared_ptr<Effect::EffectBase> input;
    std::shared_ptr<Effect::EffectBase> filter;  // null: the input's own block
    const char* message;                         // the API function's error
    bool runFails;                               // false: the script catches the error
  };
  const Case cases[] = {
      {"a text block", text("<?obj.getpoint('num')?>A"), nullptr, "not movement script.", true},
      {"a control", text("B"), control("obj.alpha = 1\nobj.getpoint(0)"), "not movement script.", true},
      {"a caught error", text("<?local ok = pcall(obj.getpoint, 'index') mes(tostring(ok))?>C"), nullptr,
       "not movement script.", false},
  };
  struct Lines {
    int api = 0;  // the API function's error line: "<message> in <function>()"
    int run = 0;  // the run's failure: its "Exception" line, the script's report, the caller's WARN
    int reports = 0;
    int warnings = 0;
  };
  auto linesOf = [&](const std::string& message) {
    Lines lines;
    for (const GpuTest::LogLine& line : logLines()) {
      if (line.text.find(message) == std::string::npos) continue;
      const bool exception = line.type == "ERROR" && line.place == "Exception";
      lines.api += exception && line.text.rfind(message + " in ", 0) == 0;
      lines.run += exception && line.text.rfind(message + " in ", 0) != 0;
      lines.reports += line.type == "SCRIPT";
      lines.warnings += line.type == "WARN" && line.text.rfind("script exception: ", 0) == 0;
    }
    return lines;
  };
  auto expectLines = [](const Lines& lines, const Lines& before, int api, int run) {
    EXPECT_EQ(lines.api - before.api, api);
    EXPECT_EQ(lines.run - before.run, run);
    EXPECT_EQ(lines.reports - before.reports, run);
    EXPECT_EQ(lines.warnings - before.warnings, run);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plugin::FailureReports::setRepeatInterval(std::chrono::minutes(1));
    std::vector<std::shared_ptr<Effect::EffectBase>> chain{c.input};
    if (c.filter) chain.push_back(c.filter);
    open({chain});
    const Lines start = linesOf(c.message);
    const auto begun = std::chrono::steady_clock::now();
    constexpr int kFrames = 30;
    for (int f = 0; f < kFrames; ++f) ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, f).completed);
    // Once, unless the frames took longer than the interval on a busy machine.
    const int once = 1 + static_cast<int>((std::chrono::steady_clock::now() - begun) / std::chrono::minutes(1));
    const Lines lines = linesOf(c.message);
    const int api = lines.api - start.api;
    EXPECT_GE(api, 1);
    EXPECT_LE(api, once);
    // The run's failure, when the error ends it, as often as the API function's line.
    expectLines(lines, start, api, c.runFails ? api : 0);

    // Once the interval has passed, each line comes again, once.
    Plugin::FailureReports::setRepeatInterval(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, kFrames).completed);
    expectLines(linesOf(c.message), lines, 1, c.runFails ? 1 : 0);
  }

  Plugin::FailureReports::setRepeatInterval(std::chrono::minutes(1));
  const Lines before = linesOf("not effect script.");
  for (int i = 0; i < 2; ++i) {
    (void)System::makeException("Plugin::ScriptPluginInstance::getEffect", "not effect script.");
  }
  expectLines(linesOf("not effect script."), before, 2, 0);
}

TEST_F(ScriptBoundsTest, AScriptThatReplacesObjLeavesTheNextScriptsObjAsItWas) {
  // Script files: their runs share the pooled full state of their depth.
  auto breaker = scriptFile(L"Breaker", "obj = 5\n");
  auto user = scriptFile(L"User", "obj.alpha = obj.rand(1, 1) * 0.5\n");
  open({{text("A"), breaker}, {text("B"), user}});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(frame().completed);
  // Only the script that replaced it fails: its object's variables cannot be read back.
  EXPECT_EQ(linesWith("script exception"), 1);
  EXPECT_EQ(linesWith("obj table not defined"), 1);

  // It fails so on every frame, and is reported once a minute like any failing script.
  constexpr int kFrames = 10;
  for (int f = 1; f < kFrames; ++f) ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, f).completed);
  const int once = 1 + static_cast<int>((std::chrono::steady_clock::now() - start) / std::chrono::minutes(1));
  int errors = 0;
  for (const GpuTest::LogLine& line : logLines()) {
    errors += line.type == "ERROR" && line.text.find("obj table not defined") != std::string::npos;
  }
  EXPECT_GE(errors, 1);
  EXPECT_LE(errors, once);
  EXPECT_EQ(linesWith("obj table not defined"), errors);
  EXPECT_EQ(linesWith("script exception"), errors);
}

TEST_F(ScriptBoundsTest, AnExpressionSeesNoVariableOfAnotherScriptsEvaluation) {
  scriptFile(L"Holder", "--text@secret:S,topsecret\n--value@x:X,1\nobj.alpha = 1\n");
  // Each round's failure names its frame: the same failure again would not be reported again.
  auto reader = scriptFile(L"Reader", "--value@y:Y,0\nerror('seen ' .. tostring(y) .. ' on ' .. obj.frame)\n");
  Effect::EffectItem* value = itemLabelled(*reader, L"Y");
  ASSERT_NE(value, nullptr);
  value->to<Effect::EffectItemString>().text = L"secret";
  for (int round = 0; round < 2; ++round) {
    open({{text("A"), instance<Effect::ScriptFilter>(L"Holder")}, {text("B"), reader}});
    ASSERT_TRUE(render(Render::RenderTaskType::OneOff, 1, round).completed);
  }
  EXPECT_EQ(linesWith("seen nil"), 2);
  EXPECT_EQ(linesWith("topsecret"), 0);
}

}  // namespace
