/*
 * Checks the animated number item: its storage as whole steps, its text form, editing of its
 * values and evaluation over an object's time. A value is multiplied by the scale, rounded and
 * clamped when it is stored, and the movement decides how many values there are and how they are
 * interpolated. Text is read back and compared with the item that wrote it, and failed reads have
 * to leave the item unchanged. The movement catalog and the legacy converter are process-wide, so
 * the tests that replace them restore them at the end.
 */
#include "effect/EffectItemNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "effect/EffectContext.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/MovementCatalog.h"
#include "effect/Movements.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

using Effect::EffectItemList;
using Effect::EffectItemNumber;

// Returns a reference into the catalog, and items keep its address; the entry has to outlive the
// item that points to it.
const Effect::MovementBase& movement(const wchar_t* name) {
  return Effect::MovementCatalog::current().findMovement(name);
}

// Lets a braced list be used inside the test macros, where the bare commas would be taken as
// separators between macro arguments.
std::vector<int32_t> stored(std::initializer_list<int32_t> v) { return v; }

TEST(EffectItemNumberTest, ConstructionRoundsToTheStep) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"拡大率", 100, 0, 5000, 0.01);
  EXPECT_EQ(item.type, 1);
  // The scale is the number of steps per unit, 1 / 0.01 = 100, so the default 100 is stored as
  // 10000 and the maximum 5000 as 500000.
  EXPECT_EQ(item.scale, 100);
  EXPECT_EQ(item.defaultValue, 10000);
  EXPECT_EQ(item.maxValue, 500000);
  EXPECT_EQ(item.values, stored({10000}));
  EXPECT_STREQ(item.movement->name, L"移動無し");
  EXPECT_EQ(item.toString(), "100.00");
  // A step that would give no scale counts as 1 instead of dividing by zero later.
  EffectItemNumber odd(owner, L"n", 5, 0, 10, 4);
  EXPECT_EQ(odd.scale, 1);
  EXPECT_EQ(odd.values, stored({5}));
}

TEST(EffectItemNumberTest, ValueTextPlacesTheDecimalPoint) {
  EffectItemList owner;
  struct Case {
    double step;
    int32_t value;
    const char* text;
  };
  // The decimals follow from the scale: 5 steps of 0.01 need a padded zero to give 0.05, and -1
  // step of 0.001 keeps its sign before the zero. With step 0.2 the scale is 5, so 7 is written as
  // 7 / 5 = 1.4.
  const Case cases[] = {
      {0.01, 5, "0.05"},
      {0.01, -150, "-1.50"},
      {0.01, 2, "0.02"},
      {0.01, 100, "1.00"},
      {1, 42, "42"},
      {1, -7, "-7"},
      {0.1, 0, "0.0"},
      {0.001, -1, "-0.001"},
      {0.001, 123456, "123.456"},
      // Steps whose scale is no power of ten write the value, so that it reads back unchanged.
      {0.25, 5, "1.25"},
      {0.5, -3, "-1.5"},
      {0.25, 4, "1"},
      {0.2, 7, "1.4"},
  };
  for (const Case& k : cases) {
    // Even with step 0.001 the limits fit the 32-bit storage: 1e6 * 1000 is 1e9, below about
    // 2.1e9.
    EffectItemNumber item(owner, L"n", 0, -1e6, 1e6, k.step);
    item.values[0] = k.value;
    EXPECT_EQ(item.getValueText(0), k.text) << k.step << " " << k.value;
    // A second item reads the text, so that leftovers in the first cannot hide a loss.
    EffectItemNumber reread(owner, L"n", 0, -1e6, 1e6, k.step);
    reread.fromString(item.toString());
    EXPECT_EQ(reread.values, item.values) << k.step << " " << k.value;
  }
}

TEST(EffectItemNumberTest, ReadingRoundsHalfAwayFromZeroAndClamps) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"n", 1, -100, 100, 0.01);
  EXPECT_EQ(item.toString(), "1.00");
  // 0.125 is 12.5 steps and becomes 13, while -0.125 becomes -13. 5000 is cut to the limit 100,
  // stored as 10000. Leading blanks and trailing characters around a number are accepted.
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"0.125", 13}, {"-0.125", -13}, {"5000", 10000}, {"-5000", -10000}, {"  2.5xyz", 250}};
  for (const auto& k : cases) {
    item.fromString(k.text);
    EXPECT_EQ(item.values, stored({k.value})) << k.text;
  }
}

struct TextCase {
  const char* text;
  // Differs from the input where reading normalises it, for example by dropping surplus values or
  // filling in parameters.
  const char* written;
  const wchar_t* movement;
  // In steps of 0.1, so a text value of 12.5 appears as 125.
  std::vector<int32_t> values;
  int32_t flags;
};

TEST(EffectItemNumberTest, TextFormRoundTrip) {
  // The text holds the values, the movement name and the flags, separated by commas; parameters or
  // a time curve follow after "|". A lone value has neither name nor flags.
  const TextCase cases[] = {
      {"12.5", "12.5", L"移動無し", {125}, 0},
      {"0,100,直線移動,0", "0.0,100.0,直線移動,0", L"直線移動", {0, 1000}, 0},
      {"1,2,3,4,補間移動,3", "1.0,2.0,3.0,4.0,補間移動,3", L"補間移動", {10, 20, 30, 40}, 3},
      // The play range keeps two values whatever the text gives.
      {"5,再生範囲,0", "5.0,0.0,再生範囲,0", L"再生範囲", {50, 0}, 0},
      // Ignoring the section points keeps two values; the third is dropped.
      {"1,2,3,直線移動,4", "1.0,2.0,直線移動,4", L"直線移動", {10, 20}, 4},
      {"1,2,ランダム移動,4|30", "1.0,2.0,ランダム移動,4|30", L"ランダム移動", {10, 20}, 4},
      // The parameter part is written even when the item kept no parameters of its own.
      {"1,2,ランダム移動,4", "1.0,2.0,ランダム移動,4|15", L"ランダム移動", {10, 20}, 4},
      {"0,10,直線移動(時間制御),0|0.25,0,0.250000,0",
       "0.0,10.0,直線移動(時間制御),0|0.25,0,0.25,0",
       L"直線移動(時間制御)",
       {0, 100},
       0},
      // A curve on a movement that uses none is not read.
      {"0,10,直線移動,0|0.25,0,0.25,0", "0.0,10.0,直線移動,0", L"直線移動", {0, 100}, 0},
  };
  for (const TextCase& k : cases) {
    EffectItemList owner;
    EffectItemNumber item(owner, L"X", 0, -1000, 1000, 0.1);
    item.fromString(k.text);
    EXPECT_STREQ(item.movement->name, k.movement) << k.text;
    EXPECT_EQ(item.values, k.values) << k.text;
    EXPECT_EQ(item.flags, k.flags) << k.text;
    EXPECT_EQ(item.toString(), k.written) << k.text;
    EffectItemList other;
    EffectItemNumber back(other, L"X", 0, -1000, 1000, 0.1);
    // Reading the written form must reach a fixed point: a second write gives the same text, even
    // where the first one differed from the input.
    back.fromString(item.toString());
    EXPECT_EQ(back.toString(), k.written) << k.text;
    EXPECT_EQ(back.values, item.values) << k.text;
  }
}

TEST(EffectItemNumberTest, ASingleValueDropsTheAnimationButKeepsParameters) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.fromString("1,2,ランダム移動,4|30");
  item.fromString("7");
  EXPECT_STREQ(item.movement->name, L"移動無し");
  EXPECT_EQ(item.values, stored({7}));
  EXPECT_EQ(item.flags, 0);
  // Kept although the movement no longer uses them and the text "7" does not mention them.
  EXPECT_EQ(item.movementParams, std::vector<double>{30});
}

// Reading has to succeed completely before anything is stored. "1,zz,直線移動,0" fails after a valid
// first value, and a bad curve fails after values, movement and flags have been read.
TEST(EffectItemNumberTest, ABadTextLeavesTheItemExactlyAsItWas) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"abc", "invalid stod argument"},
      {"", "invalid stod argument"},
      {"1e999", "stod argument out of range"},
      {"1,直線移動", "invalid effect parameter."},
      {"1,2,未知の移動,0", "not found movement."},
      {"1,zz,直線移動,0", "invalid stod argument"},
      {"1,2,直線移動,x", "invalid stoi argument"},
      {"1,2,ランダム移動,0|abc", "invalid stod argument"},
      {"0,10,直線移動(時間制御),0|0.25,x,0,0", "invalid stod argument"},
      {"nan", "invalid stod argument"},
      {"inf", "invalid stod argument"},
      {"-Infinity", "invalid stod argument"},
      {"0x1p3", "invalid stod argument"},
      {"1e-400", "stod argument out of range"},
      {"0,100,直線移動(時間制御),0|nan,nan,nan,nan", "invalid stod argument"},
  };
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 0.1);
  // Starts from a state in which each part differs from a fresh item, so a partial reset would
  // show up.
  item.fromString("0,50,100,直線移動(時間制御),1|0.25,0,0.25,0");
  // Leftover parameters are not written for a movement with a time curve, so the text alone would
  // miss a change to them; equals() on the clone covers that.
  item.movementParams = {2.5};
  const std::unique_ptr<Effect::EffectItem> before = item.clone();
  const std::string text = item.toString();
  for (const auto& k : cases) {
    try {
      item.fromString(k.text);
      // Reached when no exception was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << "read " << k.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << k.text << ": " << e.what();
    }
    EXPECT_TRUE(item.equals(*before)) << k.text;
    EXPECT_EQ(item.toString(), text) << k.text;
  }
}

// A movement with a parameter that also uses the time curve, as script movements may.
class CurvedParamMovement : public Effect::MovementBase {
 public:
  CurvedParamMovement() : MovementBase(L"テスト移動", -1) {
    defaultParams = {1.5};
    usesTimeCurve = true;
  }
};

// Adds one movement and forwards other names, so texts with built-in movements can still be read
// while it is installed.
class TestCatalog : public Effect::MovementCatalog {
 public:
  const Effect::MovementBase& findMovement(std::wstring_view name) const override {
    if (name == curved.name) return curved;
    return builtin.findMovement(name);
  }
  CurvedParamMovement curved;
  // Bound during construction, which therefore has to happen before install(). Looking up
  // current() on each call would find this catalog again and recurse without end.
  const Effect::MovementCatalog& builtin = Effect::MovementCatalog::current();
};

TEST(EffectItemNumberTest, ATimeCurveIsNeverReadBackAsParameters) {
  TestCatalog catalog;
  Effect::MovementCatalog::install(&catalog);
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.movement = &catalog.curved;
  // With values, parameters and curve all present, the text needs three parts. Two parts alone
  // could not tell whether the numbers after "|" are parameters or a curve.
  item.values = {0, 10};
  item.timeCurve = {0.25, 0, 0.25, 0};
  const std::string text = item.toString();
  EXPECT_EQ(text, "0,10,テスト移動,0|1.5|0.25,0,0.25,0");
  EffectItemNumber back(owner, L"X", 0, -1000, 1000, 1);
  back.fromString(text);
  EXPECT_EQ(back.timeCurve, item.timeCurve);
  // The item held no parameters of its own, so the default 1.5 was written and comes back as an
  // explicit value.
  EXPECT_EQ(back.movementParams, std::vector<double>{1.5});

  // Parameters left over from another movement are not written where they would be read as a curve.
  item.movement = &Effect::linearSpeedMovement();
  item.movementParams = {9};
  EXPECT_EQ(item.toString(), "0,10,直線移動(時間制御),0|0.25,0,0.25,0");
  back.fromString(item.toString());
  EXPECT_EQ(back.timeCurve, item.timeCurve);
  // Has to happen before the local catalog is destroyed, since lookups in later tests would still
  // reach it.
  Effect::MovementCatalog::install(nullptr);
}

// Shrinking keeps the first and the last value, so {1, 2, 3, 4} becomes {1, 4}. Growing repeats
// the last one. The return value is the resulting count, which may differ from the requested one.
TEST(EffectItemNumberTest, ResizeKeepsTheEndValue) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.movement = &movement(L"直線移動");
  item.values = {1, 2, 3, 4};
  EXPECT_EQ(item.resizeValues(2), 2);
  EXPECT_EQ(item.values, stored({1, 4}));
  EXPECT_EQ(item.resizeValues(4), 4);
  EXPECT_EQ(item.values, stored({1, 4, 4, 4}));
  // With the section points ignored just a start and an end remain, so the request for 6 yields 2.
  item.flags = EffectItemNumber::kIgnoreSections;
  EXPECT_EQ(item.resizeValues(6), 2);
  item.movement = &movement(L"再生範囲");  // a fixed count wins
  EXPECT_EQ(item.resizeValues(7), 2);
  item.movement = &movement(L"移動無し");
  // A movement without animation has room for one value, and it is the end value 4 that survives,
  // not the start value 1.
  EXPECT_EQ(item.resizeValues(7), 1);
  EXPECT_EQ(item.values, stored({4}));
}

TEST(EffectItemNumberTest, SetSectionValueRoundsHalvesAwayFromZeroClampsAndIgnoresIndexesOutsideTheList) {
  struct Case {
    double value, step;
    int32_t index;
    std::vector<int32_t> expected;
  };
  // Three values of 0 in [-500, 500] steps before each write.
  const Case cases[] = {
      {2.5, 1, 1, {0, 3, 0}},    {-2.5, 1, 1, {0, -3, 0}},    {1.25, 0.5, 0, {3, 0, 0}}, {-0.125, 0.25, 2, {0, 0, -1}},
      {9999, 1, 2, {0, 0, 500}}, {-9999, 1, 0, {-500, 0, 0}}, {7, 1, -1, {0, 0, 0}},     {7, 1, 3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EffectItemList owner;
    // Scaling the limits with the step keeps them at 500 steps in every case.
    EffectItemNumber item(owner, L"X", 0, -500 * c.step, 500 * c.step, c.step);
    item.values = {0, 0, 0};
    item.setSectionValue(c.value, c.index);
    EXPECT_EQ(item.values, c.expected) << c.value << " at " << c.index << " in steps of " << c.step;
  }
}

TEST(EffectItemNumberTest, SetValueAndAddValueClampAndIgnoreBadIndexes) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -10, 10, 0.5);
  item.values = {0, 0};
  item.setValue(3.3, 1);  // 6.6 steps -> 7
  EXPECT_EQ(item.values, stored({0, 7}));
  // 99 is cut to the maximum 10, which is 20 steps of 0.5.
  item.setValue(99, 0);
  EXPECT_EQ(item.values, stored({20, 7}));
  item.setValue(1, 2);
  item.setValue(1, -1);
  EXPECT_EQ(item.values, stored({20, 7}));
  EXPECT_FALSE(item.addValue(5, 0));  // already at the maximum
  // The result tells whether the stored value changed: 7 steps minus 1 / 0.5 = 2 steps gives 5.
  // The call above returns false because clamping left the value at 20.
  EXPECT_TRUE(item.addValue(-1, 1));
  EXPECT_EQ(item.values, stored({20, 5}));
  EXPECT_FALSE(item.addValue(1, 2));
  EXPECT_EQ(item.clampValueIndex(-3), 0);
  EXPECT_EQ(item.clampValueIndex(9), 1);
  item.values.clear();
  // An empty list has no valid index to clamp to, so this is an error instead of an answer of 0.
  EXPECT_THROW(item.clampValueIndex(0), std::runtime_error);
}

TEST(EffectItemNumberTest, CopyCompareAndClone) {
  EffectItemList owner;
  // A derived item whose clone is a plain number item: the type number 2, the filter and the zero
  // text are carried over, the derived class is not.
  Effect::EffectItemTimeRangeNumber position(owner, L"再生位置", 1, 1, 100000, 1);
  position.movementFilter = [](std::vector<Effect::MovementDefine*>&) {};
  position.zeroText = L"---";
  const std::unique_ptr<Effect::EffectItem> copy = position.clone();
  EXPECT_EQ(copy->type, 2);
  // typeid on a reference to a polymorphic object yields the type of the object itself, not the
  // declared one.
  const Effect::EffectItem& made = *copy;
  EXPECT_EQ(typeid(made), typeid(EffectItemNumber));
  const auto& number = copy->to<EffectItemNumber>();
  EXPECT_TRUE(static_cast<bool>(number.movementFilter));
  EXPECT_STREQ(number.zeroText, L"---");
  EXPECT_TRUE(number.equals(position));

  EffectItemNumber a(owner, L"X", 0, -100, 100, 1);
  EffectItemNumber b(owner, L"Y", 0, -100, 100, 1);
  b.fromString("1,2,ランダム移動,4|20");
  b.hasControl = false;
  EXPECT_FALSE(a.equals(b));
  // Takes over values, movement, flags and parameters. hasControl is left alone and is not
  // compared either.
  a.copyValue(b);
  EXPECT_TRUE(a.equals(b));
  EXPECT_TRUE(a.hasControl);  // not part of the value
  a.movementParams = {std::nan("")};
  b.movementParams = {std::nan("")};
  EXPECT_FALSE(a.equals(b));  // a NaN never equals
}

TEST(EffectItemNumberTest, MovementChangesFollowALinkedGroup) {
  EffectItemList owner;
  EffectItemNumber x(owner, L"X", 0, -1000, 1000, 0.1);
  EffectItemNumber y(owner, L"Y", 0, -1000, 1000, 0.1);
  EffectItemNumber z(owner, L"Z", 0, -1000, 1000, 0.1);
  Effect::EffectItemNumberGroup group(owner, L"XYZ", {&x, &y, &z});
  // Two section points divide the object into three sections, so a movement with a value per point
  // needs 4 values.
  const auto object = EffectTest::makeObject(0, 100, {30, 60});
  // Called on x alone; while the group is linked, the movement, the value count and the flags
  // reach y and z too.
  x.setMovement(movement(L"補間移動"), *object);
  x.updateMovementFlags(*object);
  for (EffectItemNumber* item : {&x, &y, &z}) {
    EXPECT_STREQ(item->movement->name, L"補間移動");
    EXPECT_EQ(item->values.size(), 4u);
    EXPECT_EQ(item->flags, EffectItemNumber::kAcceleration | EffectItemNumber::kDeceleration);
  }
  group.linked = false;
  y.setMovement(movement(L"ランダム移動"), *object);
  y.updateMovementFlags(*object);
  EXPECT_STREQ(y.movement->name, L"ランダム移動");
  // This movement starts out ignoring the section points, which is why y holds 2 values and not 4.
  EXPECT_EQ(y.flags, EffectItemNumber::kIgnoreSections);
  EXPECT_EQ(y.values.size(), 2u);
  EXPECT_EQ(y.movementParams, std::vector<double>{15});
  EXPECT_STREQ(x.movement->name, L"補間移動");

  EXPECT_EQ(&x.getGroupSibling(1), &x);  // not linked
  group.linked = true;
  // The offset counts along the group, so 2 leads from x past y to z. A sibling with another
  // movement is not returned; the item itself is.
  EXPECT_EQ(&x.getGroupSibling(2), &z);
  EXPECT_EQ(&z.getGroupSibling(-2), &x);
  EXPECT_EQ(&x.getGroupSibling(1), &x);  // y has another movement
}

TEST(EffectItemNumberTest, ParametersForEvaluationNeverWrite) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.movement = &movement(L"ランダム移動");
  // The const reference selects the overload for evaluation, which may run on several threads and
  // therefore must not fill in missing parameters.
  const EffectItemNumber& reader = item;
  const std::span<const double> params = reader.getMovementParams();
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0], 15);
  EXPECT_TRUE(item.movementParams.empty());
  item.movementParams = {4};
  EXPECT_EQ(reader.getMovementParams()[0], 4);
  item.movementParams = {4, 5};
  // Two stored numbers do not match the one parameter of this movement, so the defaults are
  // returned and the stored ones stay in place.
  EXPECT_EQ(reader.getMovementParams()[0], 15);
  EXPECT_EQ(item.movementParams.size(), 2u);
  // The editing form puts the defaults in place.
  EXPECT_EQ(item.getMovementParams(), std::vector<double>{15});
}

TEST(EffectItemNumberTest, TimeCurves) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.movement = &movement(L"直線移動(時間制御)");
  struct Case {
    std::vector<double> curve;
    double x;
    double y;
  };
  // Without a curve the position passes through. The results fit cubic segments: for the twelve
  // numbers at 0.75 the control points are (0.5, 0.8), (0.6, 0.8), (0.9, 0.9) and (1, 1), so
  // halfway y = (0.8 + 2.4 + 2.7 + 1) / 8 = 0.8625. Positions beyond the end give the end value.
  const Case cases[] = {
      {{}, 0.3, 0.3},
      {{0.25, 0, 0.25, 0}, 0.5, 0.5},
      {{0.5, 0, 0.5, 0}, 0.25, 0.10589254301520351},
      {{0.5, 0, 0.5, 0, 1, 1}, 0.25, 0.25},  // not a multiple of four: ignored
      {{0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0, 1, 1, 0.1, 0.1}, 0.5, 0.8},
      {{0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0, 1, 1, 0.1, 0.1}, 0.75, 0.8625},
      {{0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0, 1, 1, 0.1, 0.1}, 2, 1},
  };
  for (const Case& k : cases) {
    item.timeCurve = k.curve;
    EXPECT_NEAR(item.applyTimeCurve(k.x), k.y, 1e-6) << k.curve.size() << " " << k.x;
  }
  item.movement = &movement(L"直線移動");  // uses no curve
  item.timeCurve = {0.5, 0, 0.5, 0};
  EXPECT_EQ(item.applyTimeCurve(0.25), 0.25);
}

TEST(EffectItemNumberTest, IgnoringSectionPointsMakesOneSection) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  const auto object = EffectTest::makeObject(100, 200, {10, 20, 30});
  item.setMovement(movement(L"直線移動"), *object);
  // Three points plus start and end.
  EXPECT_EQ(item.values.size(), 5u);
  item.flags = EffectItemNumber::kIgnoreSections;
  // Changing the flags does not touch the values; setting the same movement again is what brings
  // the count down to 2.
  item.setMovement(movement(L"直線移動"), *object);
  ASSERT_EQ(item.values.size(), 2u);
  item.values = {0, 100};
  // One section spans the whole object from 100 to 200, so 150 lies halfway between 0 and 100
  // whatever the points are.
  EXPECT_DOUBLE_EQ(item.getValue(EffectTest::contextAt(object, 150)), 50);
  EXPECT_DOUBLE_EQ(item.getValue(EffectTest::contextAt(object, 200)), 100);
  EXPECT_DOUBLE_EQ(item.getValueAtFrame(EffectTest::contextAt(object, 100), 125), 25);
  EXPECT_DOUBLE_EQ(item.getValueAtTime(EffectTest::contextAt(object, 100), 125.5), 25.5);
  EXPECT_DOUBLE_EQ(item.getSectionPosition(EffectTest::contextAt(object, 100), 175), 0.75);
  // Section points are not followed while they are ignored.
  item.insertSectionValue(1, nullptr);
  item.removeSectionValue(1);
  EXPECT_EQ(item.values, stored({0, 100}));
}

TEST(EffectItemNumberTest, ValuesAtOtherFramesUseTheirOwnSection) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  const auto object = EffectTest::makeObject(100, 200, {40});
  item.setMovement(movement(L"直線移動"), *object);
  // The point lies 40 after the start, at frame 140. Frame 120 is halfway through the first
  // section and gives 20; frame 170 is halfway from 140 to 200 and gives 40 + 30 = 70.
  item.values = {0, 40, 100};
  // The context stays at the start, so the results below must come from the frame or time passed
  // in.
  const Effect::EffectContext c = EffectTest::contextAt(object, 100);
  EXPECT_DOUBLE_EQ(item.getValueAtFrame(c, 120), 20);
  EXPECT_DOUBLE_EQ(item.getValueAtFrame(c, 170), 70);
  EXPECT_DOUBLE_EQ(item.getValueAtTime(c, 170.5), 70.5);
  // The whole part is the section index and the fraction the progress within it, so 1.5 is the
  // middle of the second section. The end frame gives the number of sections, 2.
  EXPECT_DOUBLE_EQ(item.getSectionPosition(c, 120), 0.5);
  EXPECT_DOUBLE_EQ(item.getSectionPosition(c, 170), 1.5);
  EXPECT_DOUBLE_EQ(item.getSectionPosition(c, 200), 2.0);
}

TEST(EffectItemNumberTest, SectionPointsKeepThePerPointValues) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 7, -1000, 1000, 0.1);
  item.movement = &movement(L"直線移動");
  item.values = {10, 20, 30};
  // The new value goes in after the given index. Without a sample it is the default 7, stored as
  // 70 steps of 0.1.
  item.insertSectionValue(1, nullptr);
  EXPECT_EQ(item.values, stored({10, 20, 70, 30}));

  item.values = {10, 20, 30};
  Effect::ValueMap map;
  // Holds the sampled value and a section index for this item. A negative index leaves the
  // position to the caller; 0 overrides it, so in the later case the value lands right after the
  // first one.
  map[&item] = {2.5, -1};
  item.insertSectionValue(1, &map);
  EXPECT_EQ(item.values, stored({10, 20, 25, 30}));

  item.values = {10, 20, 30};
  map[&item] = {2.5, 0};  // a speed-timed movement reached section 0
  item.insertSectionValue(1, &map);
  EXPECT_EQ(item.values, stored({10, 25, 20, 30}));

  item.values = {10, 20, 30};
  // Index -1 puts the value in front of the list.
  item.insertSectionValue(-1, nullptr);
  EXPECT_EQ(item.values, stored({70, 10, 20, 30}));

  item.removeSectionValue(2);
  EXPECT_EQ(item.values, stored({70, 10, 30}));

  // A split sets the value at the split point from the sample, else the default.
  item.setSectionValue(1, &map, -1);
  EXPECT_EQ(item.values, stored({70, 25, 30}));
  item.values[0] = 1;
  // Sets the default 70 although index 1 is passed as the neighbour; for this item the neighbour's
  // 25 is not used.
  item.setSectionValue(0, nullptr, 1);
  EXPECT_EQ(item.values, stored({70, 25, 30}));

  // Four sections need five values, and the missing ones repeat the last.
  item.setSectionCount(4);
  EXPECT_EQ(item.values, stored({70, 25, 30, 30, 30}));

  // A fixed count of values does not follow the points.
  item.movement = &movement(L"移動無し");
  item.values = {5};
  item.insertSectionValue(0, nullptr);
  item.removeSectionValue(1);
  EXPECT_EQ(item.values, stored({5}));
}

TEST(EffectItemNumberTest, SplittingCarriesThePlaySpeedOnBothSides) {
  EffectItemList owner;
  // The last argument sets this item apart from an ordinary number: at a split it copies the value
  // at the index given as third argument, where others take the default.
  EffectItemNumber speed(owner, L"再生速度", 100, -2000, 2000, 0.1, 4);
  speed.movement = &movement(L"移動無し");
  speed.values = {1000};
  speed.setSectionValue(0, nullptr, 0);
  EXPECT_EQ(speed.values, stored({1000}));
  speed.movement = &movement(L"直線移動");
  speed.values = {100, 200, 300};
  speed.setSectionValue(2, nullptr, 1);  // end of the first part
  // Index 2 receives the 200 stored at index 1. The default would have been 1000, so the result
  // shows which source was used.
  EXPECT_EQ(speed.values, stored({100, 200, 200}));
  speed.values = {100, 200, 300};
  speed.setSectionValue(0, nullptr, 1);  // start of the second part
  EXPECT_EQ(speed.values, stored({200, 200, 300}));
}

TEST(EffectItemNumberTest, PreviewHandlesAddressTheirValues) {
  EffectItemList owner;
  const auto object = EffectTest::makeObject(0, 100, {25, 50, 75});  // three points
  struct Case {
    const wchar_t* movement;
    std::vector<int32_t> values;
    int32_t anchor;
    std::vector<int32_t> after;
  };
  // Anchors 0 to 4 are the start, the three points and the end. With two values, anchor 4 maps to
  // index 1. The current-value anchor shifts every editable value, but for the last movement just
  // the first.
  const Case cases[] = {
      {L"移動無し", {0}, EffectItemNumber::kCurrentValueAnchor, {5}},
      {L"直線移動", {0, 0}, 2, {0, 0}},  // two values: point 2 moves nothing
      {L"直線移動", {0, 0, 0, 0, 0}, 2, {0, 0, 5, 0, 0}},
      {L"直線移動", {0, 0}, 4, {0, 5}},  // beyond the points: the end value
      {L"直線移動", {0, 0, 0, 0, 0}, 0, {5, 0, 0, 0, 0}},
      {L"直線移動", {0, 0, 0}, EffectItemNumber::kCurrentValueAnchor, {5, 5, 5}},
      {L"瞬間移動", {0, 0, 0, 0, 0}, 4, {0, 0, 0, 0, 0}},  // its last value is not editable
      {L"瞬間移動", {0, 0, 0}, EffectItemNumber::kCurrentValueAnchor, {5, 5, 0}},
      {L"移動量指定", {0, 0}, EffectItemNumber::kCurrentValueAnchor, {5, 0}},
  };
  for (const Case& k : cases) {
    EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
    item.movement = &movement(k.movement);
    item.values = k.values;
    const bool changed = item.offsetAnchorValue(*object, k.anchor, 5);
    EXPECT_EQ(item.values, k.after) << k.anchor;
    // The return value has to be false when the anchor addresses nothing or a value that cannot be
    // edited.
    EXPECT_EQ(changed, item.values != k.values) << k.anchor;
    item.values = k.values;
    // The values start at 0, so setting 5 and shifting by 5 must give the same list.
    item.setAnchorValue(*object, k.anchor, 5);
    EXPECT_EQ(item.values, k.after) << k.anchor;
  }
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.movement = &movement(L"瞬間移動");
  item.values = {0, 0, 0};
  EXPECT_TRUE(item.offsetAllValues(2));
  EXPECT_EQ(item.values, stored({2, 2, 0}));
}

TEST(EffectItemNumberTest, CurrentAnchorOnlyWhereAHandleCanEdit) {
  EffectItemList owner;
  const auto object = EffectTest::makeObject(0, 100, {40});  // one point
  struct Case {
    double time;
    int32_t valueCount;
    bool expected;
  };
  // A single value can be edited at any time. With more values the time has to be on a value: 40
  // is the point, which has its own value when there are 3 but none when there are 2.
  const Case cases[] = {
      {20, 1, true},                                  // between points: only a single value
      {20, 3, false}, {0, 3, true},                   // the start
      {40, 3, true},                                  // on point 1 with a value per point
      {40, 2, false}, {40, 1, true}, {100, 2, true},  // the end frame
  };
  for (const Case& k : cases) {
    EXPECT_EQ(EffectItemNumber::hasCurrentAnchor(EffectTest::contextAt(object, k.time), k.valueCount), k.expected)
        << k.time << " " << k.valueCount;
  }
  EffectItemNumber x(owner, L"X", 0, -1000, 1000, 1);
  EffectItemNumber y(owner, L"Y", 0, -1000, 1000, 1);
  Effect::EffectItemNumberGroup group(owner, L"XY", {&x, &y});
  y.values = {0, 0, 0};
  // x holds one value and would have an anchor anywhere. y now holds three, so the group has one
  // at the point but none at 20: a single member without an anchor rules it out.
  EXPECT_TRUE(x.hasCurrentAnchor(EffectTest::contextAt(object, 40)));
  EXPECT_TRUE(group.hasCurrentAnchor(EffectTest::contextAt(object, 40)));
  EXPECT_FALSE(group.hasCurrentAnchor(EffectTest::contextAt(object, 20)));
}

// Adds a second value and a movement, so its effect shows directly in the item's text.
std::string appendLegacyMovement(const std::string& text) { return text + ",4,直線移動,0"; }

TEST(EffectItemNumberTest, LegacyTextsGoThroughTheProjectConverter) {
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  item.fromLegacyParameter("3", L"X", L"標準描画", false);  // no converter yet: read as it is
  EXPECT_EQ(item.toString(), "3");
  EffectItemNumber::setLegacyConverter(&appendLegacyMovement);
  item.fromLegacyParameter("3", L"X", L"標準描画", false);
  EXPECT_EQ(item.toString(), "3,4,直線移動,0");
  // The last argument marks text that is already in the current form, so the installed converter
  // is skipped; otherwise the result would be "9,4,直線移動,0".
  item.fromLegacyParameter("9", L"X", L"標準描画", true);  // numbers are current already
  EXPECT_EQ(item.toString(), "9");
  // Script numbers bypass the converter too, although it is still installed here.
  item.fromScriptNumber("11");
  EXPECT_EQ(item.toString(), "11");
  // The converter is shared by all number items, so it is cleared for the tests that follow.
  EffectItemNumber::setLegacyConverter(nullptr);
}

}  // namespace
