/*
 * Runs short Lua chunks on a script effect and checks the script functions by what they print or
 * by the error they raise. run() makes a prototype and an instance, executes the text in the
 * shared context and picks the script's own lines out of the log. line() and errorOf() reduce that
 * to one string. Scene, object and context live for a whole test, so a change to frame, layer or
 * time also affects every later check in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/Text.h"
#include "project/Layer.h"
#include "project/LayerEntry.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "script/ScriptApi.h"
#include "tests/script/ScriptEffectTestSupport.h"

namespace {

using namespace ScriptEffectTest;

// An input whose placement is known: x 12 and sy 0.5 with a number item "強さ".
// An input that places nothing itself, as no built-in input does.
class PlacedInput final : public Effect::EffectBase {
 public:
  explicit PlacedInput(const wchar_t* name = L"placed")
      : EffectBase(name, Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<PlacedInput>(name); }
  // Joins the inherited items list, where getvalue finds it by this name; its starting value is
  // 10.
  Effect::EffectItemNumber strength{items, L"強さ", 10, 0, 100, 1};
};

class ScriptObjectApiTest : public ScriptRunFixture {
 protected:
  // The default random seed depends on the layer, so the fixed rand results need a known one.
  ScriptObjectApiTest() { object->layer = 0; }

  // Runs text on a fresh instance of a script with header; returns the SCRIPT lines it printed.
  std::vector<std::string> run(const std::string& body, const std::string& header = "") {
    auto prototype = makeScript(header + body);
    auto effect = instanceOf(*prototype);
    // The log keeps the lines of earlier runs; only those written after this point belong to this
    // one.
    const size_t before = log.lines().size();
    result = effect->runEffectScript(context, nullptr, prototype->resource()->info.text);
    std::vector<std::string> out;
    const auto lines = log.lines();
    for (size_t i = before; i < lines.size(); ++i) {
      // "Test" is the default script name in makeScript. Filtering by place rather than type keeps
      // WARN or ERROR lines printed by the script as well.
      if (lines[i].place == "Test") out.push_back(lines[i].text);
    }
    return out;
  }
  // The first printed line of text.
  std::string line(const std::string& body, const std::string& header = "") {
    const auto lines = run(body, header);
    // Tells a script that printed nothing from one that printed an empty line.
    return lines.empty() ? "<none>" : lines.front();
  }
  // The message of the run's error; empty when it ran.
  std::string errorOf(const std::string& body) {
    try {
      run(body);
    } catch (const std::exception& e) {
      // Callers search this text for a fragment, so a run without an error yields an empty string
      // and fails their check.
      return e.what();
    }
    return {};
  }

  // Kept from the latest run that finished; a run that throws leaves the previous value.
  Effect::ScriptEffect::RunResult result;
};

struct LineCase {
  const char* code;
  const char* expected;
};

TEST(ScriptRandomHash, TheHashOfSeedAndFrameIsFixed) {
  // rand1(0, 0) is the low half of this value over 2^32: 0x0D4620D0 / 2^32, about 0.052. A changed
  // hash would change the random numbers scripts get.
  EXPECT_EQ(Plugin::ScriptApi::randomHash(0, 0), 0xE8683E430D4620D0ull);
  EXPECT_EQ(Plugin::ScriptApi::randomHash(5, 10), 0xE76469669027A62Bull);
}

TEST_F(ScriptObjectApiTest, RandomNumbersRepeatAndTheirArgumentsAreChecked) {
  // The arguments are minimum, maximum, seed and frame, the last two optional.
  const LineCase cases[] = {
      {"print(rand(0, 99, 0, 0))", "48"},
      {"print(obj.rand(0, 99, -5, 10))", "35"},
      {"print(rand(99, 0, -5, 10))", "35"},  // min and max swapped
      {"print(rand(7, 7))", "7"},            // min = max
      {"print(rand(-2^63, 2^63 - 4096, -5, 10) ~= nil)", "true"},
      {"print(rand1(0, 0) == 0x0D4620D0 / 2^32)", "true"},
      {"print(obj.rand1(-5, 10) == rand1(-5, 10))", "true"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(line(c.code), c.expected) << c.code;
  // A negative seed drops the default seed: the same on any layer and for any part.
  object->layer = 3;
  context.index = 2;
  EXPECT_EQ(line("print(rand(0, 99, -5, 10))"), "35");
  // Seed 0 is not negative, so layer 3 and part 2 now enter the seed and the result is no longer
  // the 48 from above.
  EXPECT_NE(line("print(rand(0, 99, 0, 0))"), "48");
  // The default frame is the current frame minus the part's start.
  context.frame = 12;
  context.partFrame = 2;
  // 12 - 2 = 10, so leaving out seed and frame must equal passing 0 and 10.
  EXPECT_EQ(line("print(rand(0, 1000000) == rand(0, 1000000, 0, 10))"), "true");

  // The table above accepts an upper bound 4096 lower, so it is the full width that is refused
  // here.
  EXPECT_NE(errorOf("rand(-2^63, 2^63)").find("invalid rand range"), std::string::npos);
  EXPECT_NE(errorOf("rand(-2^64, 2^64)").find("invalid rand range"), std::string::npos);  // both saturate
  EXPECT_EQ(line("print(rand(0/0, 0/0))"), "0");                                          // NaN is 0
  EXPECT_NE(errorOf("rand('a', 1)").find("number expected"), std::string::npos);
  EXPECT_EQ(line("print(rand(0, 99, 0, 0))"), line("print(rand(0, 99, 0, 0))"));  // the next run is normal
}

TEST_F(ScriptObjectApiTest, PrintWritesValuesTablesAndLogTypes) {
  // Strings are quoted inside a table but bare at the top level. A function prints as nothing: it
  // is skipped among the arguments and leaves "{f=}" in a table. A first argument such as '@warn'
  // is ordinary text when nothing follows it or when it names no log type.
  const LineCase cases[] = {
      {"print({1, 2, 'a'})", "{1,2,\"a\"}"},
      {"print({x = 1})", "{x=1}"},
      {"print({x = {1, {y = 'b'}}})", "{x={1,{y=\"b\"}}}"},
      {"print({[2.5] = 'v'})", "{2.5=\"v\"}"},
      {"print({f = print})", "{f=}"},
      {"print(nil, true, print, 1.5, 'a')", "nil true 1.5 a"},
      {"print('@warn')", "@warn"},
      {"print('@other', 1)", "@other 1"},
      {"local s = {1} print({s, s})", "{{1},{1}}"},  // met twice, but not on its own path
  };
  for (const LineCase& c : cases) EXPECT_EQ(line(c.code), c.expected) << c.code;
  EXPECT_TRUE(run("print()").empty());

  // With more arguments after it, a known type is taken off the text and sets the type of the log
  // line. debug_print follows the same rule.
  const struct {
    const char* code;
    const char* type;
    const char* text;
  } typed[] = {
      {"print('@warn', 5)", "WARN", "5"},
      {"debug_print('@info', 'a', 'b')", "INFO", "a b"},
      {"print('@error', {1})", "ERROR", "{1}"},
      {"print('@verbose', false)", "VERBOSE", "false"},
      {"print(1)", "SCRIPT", "1"},
  };
  for (const auto& c : typed) {
    const auto lines = run(c.code);
    ASSERT_EQ(lines.size(), 1u) << c.code;
    EXPECT_EQ(log.last().type, c.type) << c.code;
    EXPECT_EQ(lines[0], c.text) << c.code;
  }

  // A table that holds itself is caught both directly and through another table. Without that
  // check the printing would never end.
  EXPECT_NE(errorOf("local t = {} t[1] = t print(t)").find("print: table contains itself"), std::string::npos);
  EXPECT_NE(errorOf("local t = {} t.a = {b = t} print(t)").find("print: table contains itself"), std::string::npos);
  // 70 rounds put 71 tables inside each other. There is no cycle here, so only a depth limit can
  // stop it.
  EXPECT_NE(errorOf("local t = {} for i = 1, 70 do t = {t} end print(t)").find("print: table nesting too deep"),
            std::string::npos);
  EXPECT_EQ(line("local t = {} for i = 1, 63 do t = {t} end print(#tostring(t) > 0)"), "true");
  EXPECT_EQ(line("print('next')"), "next");
}

TEST_F(ScriptObjectApiTest, InfoMessagesAndData) {
  // script_path is the folder given to makeScript, "/scripts", with a slash added. bpm returns
  // three values, which print joins with spaces.
  const LineCase cases[] = {
      {"print(obj.getinfo('image_max'))", "16384 16384"},
      {"print(obj.getinfo('version'))", "2003700"},
      {"print(obj.getinfo('script_path'))", "/scripts/"},
      {"print(obj.getinfo('bpm'))", "120 4 0"},
      {"print(obj.getinfo('saving'), obj.getinfo('filter'))", "false false"},
      {"print(obj.getinfo('clock') > 0, obj.getinfo('script_time') >= 0)", "true true"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(line(c.code), c.expected) << c.code;
  // The same query gave false in the table above, so this flag alone decides it.
  context.singleObject = true;
  EXPECT_EQ(line("print(obj.getinfo('filter'))"), "true");
  EXPECT_NE(errorOf("obj.getinfo('nothing')").find("invalid get info name"), std::string::npos);

  run("obj.mes('a') mes('b') mes(3)");
  // Calls through obj and through the global add to one message in call order, and the number 3 is
  // turned into text.
  EXPECT_EQ(result.message, L"ab3");

  // The name must be declared by a --data line in the header; asking for an undeclared one raises
  // an error.
  EXPECT_EQ(line("print(type(obj.data('buf')))", "--data@buf:16\n"), "userdata");
  EXPECT_NE(errorOf("obj.data('missing')").find("invalid data name"), std::string::npos);
}

// Works through the functions that need no scene data, then the two-colour RGB, which depends on
// the object's time.
TEST_F(ScriptObjectApiTest, BitsColoursRotationAndInterpolation) {
  // OR gives an unsigned result, SHIFT a signed 32-bit one, so 1 shifted by 31 is negative. A
  // negative count shifts right and keeps the sign (-8 becomes -4), and 33 acts like 1. RGB clamps
  // its parts: 300, -5, 128 become FF, 00, 80. rotation returns nothing for nine values; with ten
  // it takes four points, a scale and an angle, so (1, 0) at scale 2 and 90 degrees lands on (0,
  // 2). The floor call removes rounding noise. interpolation returns one value per dimension: 1 +
  // 8 arguments give 2, 1 + 12 give 3.
  const LineCase cases[] = {
      {"print(OR(-1, 0))", "4294967295"},
      {"print(AND(0xF0F0, 0xFF00), XOR(5, 3))", "61440 6"},
      {"print(SHIFT(1, 31))", "-2147483648"},
      {"print(SHIFT(-8, -1))", "-4"},
      {"print(SHIFT(1, 33))", "2"},
      {"print(SHIFT(1, -2^31))", "1"},  // the count's negation needs 64 bits
      {"print(RGB(300, -5, 128) == 0xFF0080)", "true"},
      {"print(RGB(0x123456))", "18 52 86"},
      {"print(RGB(255, 0, 0, 0, 0, 255) == 0xFF0000)", "true"},  // the start colour at the first frame
      {"print(HSV(0xFF0000))", "0 100 100"},
      {"print(HSV(480, 100, 100) == 0x00FF00)", "true"},  // hue wraps
      {"print(select('#', rotation(1, 2, 3, 4, 5, 6, 7, 8, 9)))", "0"},
      {"local r = {rotation(1, 0, 0, 1, -1, 0, 0, -1, 2, 90)} "
       "for i = 1, 8 do r[i] = math.floor(r[i] + 0.5) end print(r)",
       "{0,2,-2,0,0,-2,2,0}"},
      {"print(obj.interpolation(0.5, 0, 1, 2, 3))", "1.5"},
      {"print(obj.interpolation(0.5, 0, 1, 1, 3))", "1"},  // the middle points are equal
      {"print(select('#', obj.interpolation(0.5, 0, 0, 1, 1, 2, 2, 3, 3)))", "2"},
      {"print(select('#', obj.interpolation(0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3)))", "3"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(line(c.code), c.expected) << c.code;
  // Halfway through the object's life the channels meet in the middle (127.5 rounds up).
  context.time = 30;
  // The object spans 60 frames, 0 to 59, so 30 is the midpoint. Red falls and blue rises to 127.5,
  // each rounded to 128, which makes 8388736.
  EXPECT_EQ(line("print(RGB(255, 0, 0, 0, 0, 255))"), std::to_string(128 * 65536 + 128));
}

TEST_F(ScriptObjectApiTest, GetValueReadsItemsLayersTimesAndOtherEffects) {
  // Declares two tracks, one read by its index and one by the name after the @, with 50 and 25 as
  // their defaults.
  const std::string header = "--track0:Size,0,100,50\n--track@speed:Speed,0,100,25\n";
  EXPECT_EQ(line("print(obj.getvalue(0), obj.getvalue('track.speed'))", header), "50 25");
  EXPECT_EQ(line("print(obj.getvalue('scenechange'))"), "0");
  EXPECT_EQ(line("print(obj.getvalue('frame_s'), obj.getvalue('frame_e'))"), "0 59");
  EXPECT_EQ(line("print(obj.getvalue('time', 1.5))"), "1.5");
  // The -1 asks for the end of the object. The answer is in seconds, so times 30 fps it is the
  // last frame, 59.
  EXPECT_EQ(line("print(obj.getvalue('time', 0, -1) * 30)"), "59");

  // Layer 3 (index 2) holds an object its output places at x 12, half as high as wide; layer 99
  // does not exist.
  scene.ensureLayer(2);
  auto other = std::make_shared<Edit::Object>(nullptr);
  other->layer = 2;
  other->end = 59;
  auto output = std::make_shared<Effect::VideoOutput>();
  output->x.setValue(12, 0);
  // Scripts see the aspect divided by 100, hence -0.5 in the table below.
  output->aspect.setValue(-50, 0);
  other->effects = {std::make_shared<PlacedInput>(), output};
  scene.layers[2]->objects.push_back(other);
  scene.lastLayer = 2;
  // A space before or after the number is accepted. For a layer that does not exist the plain
  // query answers false, while asking for one of its values returns nothing at all.
  const LineCase layers[] = {
      {"print(obj.getvalue('layer3'), obj.getvalue('layer 3 '), obj.getvalue('layer99'))", "true true false"},
      {"print(obj.getvalue('layer3.x'), obj.getvalue('layer3.zoom'), obj.getvalue('layer3.aspect'))", "12 100 -0.5"},
      {"print(select('#', obj.getvalue('layer99.x')))", "0"},
  };
  for (const LineCase& c : layers) EXPECT_EQ(line(c.code), c.expected) << c.code;
  // This mistake is printed as a line and the script goes on, unlike the unknown target below,
  // which raises an error.
  EXPECT_EQ(line("obj.getvalue('layerabc')"), "invalid layer parameter");
  // Hiding the layer is enough to turn the answer to false, although the object is still on it.
  scene.layers[2]->layer->hide = true;
  EXPECT_EQ(line("print(obj.getvalue('layer3'))"), "false");
  EXPECT_NE(errorOf("obj.getvalue('nothing')").find("invalid get value target"), std::string::npos);

  // Items of other effects of the object's chain by effect name, label and occurrence.
  auto first = std::make_shared<PlacedInput>(L"eff");
  auto second = std::make_shared<PlacedInput>(L"eff");
  second->strength.setValue(20, 0);
  // The number after the colon counts from 0 among effects of the same name. The output in between
  // is not counted, so 'eff:1' is the second one with 20, and plain 'eff' is the first with 10.
  object->effects = {first, std::make_shared<Effect::VideoOutput>(), second};
  const LineCase items[] = {
      {"print(obj.getvalue('eff', '強さ'))", "10"},
      {"print(obj.getvalue('eff:1', '強さ'))", "20"},
      {"print(select('#', obj.getvalue('eff:x', '強さ')))", "0"},  // the suffix stays part of the name
      {"print(select('#', obj.getvalue('eff', 'none')))", "0"},
  };
  for (const LineCase& c : items) EXPECT_EQ(line(c.code), c.expected) << c.code;
}

}  // namespace
