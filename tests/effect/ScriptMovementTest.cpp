/*
 * Checks how a script movement reads its settings from the directives in its text, chooses an
 * engine and evaluates, with no real script run. Parsed builds a movement over a FakeHost and
 * parses it at once, so a test only has to look at the fields, the label and the captured log. The
 * host hands out FakeEngines by name, and these record what they were asked to evaluate. Failures
 * are expected as warnings in the log and a fallback value, not as exceptions.
 */
#include "effect/ScriptMovement.h"

#include <gtest/gtest.h>

#include <map>

#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "foundation/Exception.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

// A script engine that "runs" a script by returning a number written in it, or fails.
class FakeEngine : public Effect::ScriptMovementEngine {
 public:
  class Instance : public Effect::ScriptMovementInstance {
   public:
    // The engine counts its living instances, which lets a test see that an evaluation leaves none
    // behind.
    explicit Instance(FakeEngine& engine) : engine_(engine) { ++engine_.live; }
    ~Instance() override { --engine_.live; }
    double executeMovement(const std::string& text) override {
      // Stored before the check below, so the text of a failing script can be read as well.
      engine_.lastText = text;
      if (text.find("error(") != std::string::npos) throw std::runtime_error("script: boom");
      // The number comes from the engine's field and not from the text; "return 12.5" agrees with
      // it only because the test wrote the same number.
      return engine_.result;
    }

   private:
    FakeEngine& engine_;
  };

  std::unique_ptr<Effect::ScriptMovementInstance> createMovementInstance(const Effect::ScriptMovement&,
                                                                         const Effect::EffectItemNumber& item,
                                                                         const Effect::EffectTimePosition& position,
                                                                         const Effect::EffectContext&) override {
    lastItem = &item;
    lastOffset = position.offset;
    ++created;
    return std::make_unique<Instance>(*this);
  }

  double result = 12.5;
  int created = 0;
  int live = 0;
  std::string lastText;
  const Effect::EffectItemNumber* lastItem = nullptr;
  // Starts at a value that an offset counted from an object's start does not take, so "never
  // called" differs from offset 0.
  double lastOffset = -1;
};

class FakeHost : public Effect::ScriptMovementHost {
 public:
  Effect::ScriptMovementEngine& findScriptPlugin(const std::string* name) override {
    // Noted before the lookup, so requests that end in the exception are listed too.
    asked.push_back(name ? *name : "(default)");
    if (!name) return engines.at("luaJIT");
    const auto it = engines.find(*name);
    if (it == engines.end()) throw std::runtime_error("not found script plugin.");
    return it->second;
  }
  // Tests compare engines by address, which works because a map's elements do not move.
  std::map<std::string, FakeEngine> engines{{"lua", {}}, {"luaJIT", {}}};
  std::vector<std::string> asked;
};

struct Parsed {
  // The host is declared before the movement that is built on it, so it is destroyed later. The
  // log capture is a member too and is therefore running before the constructor body parses the
  // text.
  FakeHost host;
  std::unique_ptr<Effect::ScriptMovement> movement;
  std::wstring label;
  TestSupport::LogCapture log;

  explicit Parsed(const std::string& text, const std::string* engineName = nullptr, bool withLabel = true) {
    movement = std::make_unique<Effect::ScriptMovement>(host, L"揺れ", L"/scripts/揺れ.tra2", text);
    movement->makeScriptParams(withLabel ? &label : nullptr, engineName);
  }
};

// No directives are parsed here, so these are the bare defaults. An acceleration of -1 means that
// no speed option is offered, unlike 0, which is offered but off.
TEST(ScriptMovementTest, StartsLikeAPerPointMovement) {
  FakeHost host;
  Effect::ScriptMovement m(host, L"名前", L"/p", "return 1");
  EXPECT_STREQ(m.name, L"名前");
  EXPECT_LT(m.valueCount, 0);
  EXPECT_EQ(m.accelerationSetting, -1);
  EXPECT_EQ(m.decelerationSetting, -1);
  EXPECT_EQ(m.singleSectionSetting, 0);
  EXPECT_TRUE(m.currentValueAtAnyFrame && m.listed && !m.usesTimeCurve);
  EXPECT_TRUE(m.defaultParams.empty());
}

TEST(ScriptMovementTest, HeaderDirectives) {
  // Mixes the line ends \r\n, \n and a lone \r, and puts a directive after a line of code.
  const std::string text =
      "--twopoint\r\n"
      "--speed: 1 , 0\r\n"
      "--param:振幅,20\n"
      "--param:  周期 ,  0.5\r"
      "--param:3\n"
      "--param:名前, \n"
      "--timecontrol\n"
      "--label:揺れ系\n"
      "--information:揺らします\n"
      "local x = 1\n"
      "--script:lua\n"
      "--unknown directive\n";
  Parsed p(text);
  const Effect::ScriptMovement& m = *p.movement;
  EXPECT_EQ(m.singleSectionSetting, 2);
  EXPECT_EQ(m.accelerationSetting, 1);
  EXPECT_EQ(m.decelerationSetting, 0);
  // The third parameter has no name and adds just a default, so four defaults stand against three
  // names. A blank after the comma counts as 0.
  EXPECT_EQ(m.defaultParams, (std::vector<double>{20, 0.5, 3, 0}));
  // Blanks before a name are dropped, those after it are kept.
  EXPECT_EQ(m.paramNames, (std::vector<std::wstring>{L"振幅", L"周期 ", L"名前"}));
  EXPECT_TRUE(m.usesTimeCurve);
  EXPECT_FALSE(m.currentValueAtAnyFrame);
  EXPECT_EQ(p.label, L"揺れ系");
  EXPECT_EQ(m.information(), L"揺らします");
  // The script directive stands below "local x = 1" and is still obeyed, so code does not end the
  // reading.
  EXPECT_EQ(m.engine(), &p.host.engines.at("lua"));
  // The unknown directive is passed over without a warning.
  EXPECT_EQ(p.log.count("WARN"), 0u);
}

TEST(ScriptMovementTest, SpeedWithoutNumbersOffersBothOptionsOff) {
  Parsed p("--speed\n");
  EXPECT_EQ(p.movement->accelerationSetting, 0);
  EXPECT_EQ(p.movement->decelerationSetting, 0);
  Parsed q("--speed:0,3\n");
  EXPECT_EQ(q.movement->accelerationSetting, 0);
  // The 3 is stored as 1: the setting is an on or off state and not the number written.
  EXPECT_EQ(q.movement->decelerationSetting, 1);
}

// The rest of the line that closes a block is skipped with it, hence the empty label. A block that
// closes on its own line hides nothing after it, so the time control is read.
TEST(ScriptMovementTest, BlockCommentsAreSkipped) {
  Parsed p(
      "--[[\n"
      "--twopoint\n"
      "]] --label:not read\n"
      "--information:after\n"
      "--[[ one line ]]\n"
      "--timecontrol\n");
  EXPECT_EQ(p.movement->singleSectionSetting, 0);
  EXPECT_EQ(p.label, L"");
  EXPECT_EQ(p.movement->information(), L"after");
  EXPECT_TRUE(p.movement->usesTimeCurve);
}

TEST(ScriptMovementTest, ABadDirectiveEndsTheHeaderWithAWarning) {
  Parsed p(
      "--param:a,1\n"
      "--param:名前,\n"  // one field: the name is taken as the default and is no number
      "--twopoint\n");
  // What was read before the bad line is kept, and the two-point directive after it is not
  // reached.
  EXPECT_EQ(p.movement->defaultParams, std::vector<double>{1});
  EXPECT_EQ(p.movement->singleSectionSetting, 0);
  // An ASSERT, because the next line reads the last entry and needs one to exist.
  ASSERT_EQ(p.log.count("WARN"), 1u);
  const auto& line = p.log.last();
  EXPECT_EQ(line.place, "Effect::ScriptMovement::makeScriptParams");
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(line.text.rfind("script params load faild [揺れ]\n", 0), 0u) << line.text;
  EXPECT_NE(line.text.find("invalid stod argument"), std::string::npos);
  // The engine still comes from the registry's choice.
  EXPECT_EQ(p.movement->engine(), &p.host.engines.at("luaJIT"));
}

TEST(ScriptMovementTest, EngineChoice) {
  const std::string lua = "lua";
  Parsed named("return 0\n", &lua);
  EXPECT_EQ(named.movement->engine(), &named.host.engines.at("lua"));
  Parsed byDefault("return 0\n");
  EXPECT_EQ(byDefault.movement->engine(), &byDefault.host.engines.at("luaJIT"));
  // The whole list is compared, which also shows that the host was asked just once.
  EXPECT_EQ(byDefault.host.asked, std::vector<std::string>{"(default)"});
  // The host throws for an unknown name. That ends the header like any bad directive, so the next
  // line goes unread and the default engine is used.
  Parsed unknown("--script:python\n--twopoint\n");
  EXPECT_EQ(unknown.movement->engine(), &unknown.host.engines.at("luaJIT"));
  EXPECT_EQ(unknown.movement->singleSectionSetting, 0);
  EXPECT_EQ(unknown.log.count("WARN"), 1u);
  // A null label target must be accepted even when the text has a label.
  Parsed noTarget("--label:x\n", nullptr, false);
  EXPECT_EQ(noTarget.label, L"");
}

TEST(ScriptMovementTest, EvaluationRunsAFreshInstanceAndTurnsErrorsIntoZero) {
  Parsed p("return 12.5\n");
  FakeEngine& engine = p.host.engines.at("luaJIT");
  Effect::EffectItemList owner;
  Effect::EffectItemNumber item(owner, L"X", 0, -100, 100, 1);
  // The item holds a plain pointer, so the movement in p has to outlive it; p is declared first
  // and destroyed last.
  item.movement = p.movement.get();
  const auto object = EffectTest::makeObject(0, 100);
  EXPECT_EQ(item.getValue(EffectTest::contextAt(object, 30)), 12.5);
  EXPECT_EQ(engine.created, 1);
  // The instance made for this one value is gone again as soon as the value is returned.
  EXPECT_EQ(engine.live, 0);
  EXPECT_EQ(engine.lastItem, &item);
  // The object starts at frame 0, so frame 30 is offset 30.
  EXPECT_EQ(engine.lastOffset, 30);
  EXPECT_EQ(engine.lastText, "return 12.5\n");

  // Replaces the text without parsing again, so the engine chosen earlier is the one that fails.
  p.movement->setScriptText("error('x')");
  EXPECT_EQ(item.getValue(EffectTest::contextAt(object, 30)), 0);
  // The instance is released on the failing path too.
  EXPECT_EQ(engine.live, 0);
  ASSERT_GE(p.log.count("WARN"), 1u);
  EXPECT_EQ(p.log.last().place, "Effect::ScriptMovement::getValue");
  EXPECT_EQ(p.log.last().text, "script exception: script: boom");
}

}  // namespace
