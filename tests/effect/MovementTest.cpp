#include "effect/Movements.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect/CurveMath.h"
#include "effect/EffectContext.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementCatalog.h"
#include "effect/RandomHash.h"
#include "tests/effect/EffectTestSupport.h"

namespace {

using Effect::EffectItemList;
using Effect::EffectItemNumber;

const Effect::MovementBase& movement(const wchar_t* name) {
  return Effect::MovementCatalog::current().findMovement(name);
}

struct Sample {
  double time;
  double value;
};

// An item of step 1 on the given movement with the given values and flags.
struct Fixture {
  EffectItemList owner;
  EffectItemNumber item{owner, L"X", 0, -100000, 100000, 1};
  std::shared_ptr<Effect::TimelineObject> object;

  Fixture(const wchar_t* name, std::vector<int32_t> values, int32_t flags, std::shared_ptr<Effect::TimelineObject> on)
      : object(std::move(on)) {
    item.movement = &movement(name);
    item.values = std::move(values);
    item.flags = flags;
  }
  double at(double time) const { return item.getValue(EffectTest::contextAt(object, time)); }
};

void expectSamples(const Fixture& f, std::initializer_list<Sample> samples, const char* what) {
  for (const Sample& s : samples) EXPECT_NEAR(f.at(s.time), s.value, 1e-9) << what << " at " << s.time;
}

TEST(MovementTest, BuiltinSettingsInRegistrationOrder) {
  struct Row {
    const wchar_t* name;
    int32_t valueCount, acceleration, deceleration, singleSection;
    bool anyFrame, listed, curve, path;
  };
  const Row rows[] = {
      {L"移動無し", 1, -1, -1, 0, true, true, false, true},
      {L"再生範囲", 2, -1, -1, 0, true, false, false, true},
      {L"直線移動", -1, 0, 0, 0, true, true, false, true},
      {L"直線移動(時間制御)", -1, 0, 0, 0, false, true, true, true},
      {L"補間移動", -1, 1, 1, -1, true, true, false, true},
      {L"補間移動(時間制御)", -1, -1, -1, -1, false, true, true, true},
      {L"ランダム移動", -1, -1, -1, 2, true, true, false, false},
      {L"瞬間移動", -1, -1, -1, -1, true, true, false, true},
      {L"移動量指定", -1, -1, -1, 2, true, true, false, true},
  };
  const auto& list = Effect::builtinMovements();
  for (size_t i = 0; i < 9; ++i) {
    const Row& r = rows[i];
    const Effect::MovementBase& m = *list[i];
    EXPECT_STREQ(m.name, r.name);
    EXPECT_EQ(m.valueCount < 0 ? -1 : m.valueCount, r.valueCount) << i;
    EXPECT_EQ(m.accelerationSetting, r.acceleration) << i;
    EXPECT_EQ(m.decelerationSetting, r.deceleration) << i;
    EXPECT_EQ(m.singleSectionSetting, r.singleSection) << i;
    EXPECT_EQ(m.currentValueAtAnyFrame, r.anyFrame) << i;
    EXPECT_EQ(m.listed, r.listed) << i;
    EXPECT_EQ(m.usesTimeCurve, r.curve) << i;
    EXPECT_EQ(m.hasPath(), r.path) << i;
    EXPECT_TRUE(m.defaultTimeCurve.empty());
    EXPECT_EQ(m.defaultParams, (i == 6 ? std::vector<double>{15} : std::vector<double>{})) << i;
    EXPECT_EQ(&movement(r.name), &m);
  }
  EXPECT_EQ(&Effect::noMoveMovement(), list[0].get());
  EXPECT_EQ(&Effect::movieRangeMovement(), list[1].get());
  EXPECT_EQ(&Effect::linearSpeedMovement(), list[3].get());
  EXPECT_THROW(movement(L"未知"), std::runtime_error);
}

TEST(MovementTest, TheBaseHasNoValue) {
  Effect::MovementBase base(L"base", -1);
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, 0, 1, 1);
  Effect::EffectContext c;
  try {
    base.getValue(item, c.position, c);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Effect::MovementBase::getValue"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("not implement."), std::string::npos);
  }
  EXPECT_EQ(base.getSectionIndex(item, c.position), -1);
  const auto object = EffectTest::makeObject(10, 110, {25, 50});
  EXPECT_EQ(base.getSectionPositions(*object, item), (std::vector<double>{0.25, 0.5}));
  EXPECT_TRUE(base.isValueEditable(item, 3));
}

// The object of most cases: frames 100 to 200, one point at offset 40 (sections of 40 and 60).
std::shared_ptr<Effect::TimelineObject> twoSections() { return EffectTest::makeObject(100, 200, {40}); }

TEST(MovementTest, NoMoveAndPlayRangeHoldTheFirstValue) {
  expectSamples(Fixture(L"移動無し", {37}, 0, twoSections()), {{100, 37}, {150, 37}, {200, 37}, {300, 37}}, "none");
  expectSamples(Fixture(L"再生範囲", {5, 9}, 0, twoSections()), {{100, 5}, {199, 5}, {40, 5}}, "range");
}

TEST(MovementTest, LinearMoveBySection) {
  // Start, middle of each section, the point, the end, and outside on both sides.
  expectSamples(Fixture(L"直線移動", {0, 40, 100}, 0, twoSections()),
                {{100, 0}, {120, 20}, {140, 40}, {170, 70}, {200, 100}, {230, 130}, {90, -10}, {170.5, 70.5}},
                "linear");
  // Acceleration: a = 0, b = 40, s = 0.5: 3·20·0.25·0.5 + 40·0.125 = 12.5; it starts at rest.
  Fixture accel(L"直線移動", {0, 40, 100}, EffectItemNumber::kAcceleration, twoSections());
  expectSamples(accel, {{100, 0}, {120, 12.5}, {140, 40}, {170, 70}}, "accelerated");
  EXPECT_LT(accel.at(101) - accel.at(100), 0.1);
  // Deceleration bends only the last section: a = 40, c1 = m = 70, c2 = b = 100, s = 0.5 gives 81.25.
  Fixture decel(L"直線移動", {0, 40, 100}, EffectItemNumber::kDeceleration, twoSections());
  expectSamples(decel, {{120, 20}, {170, 81.25}, {200, 100}}, "decelerated");
  EXPECT_LT(decel.at(200) - decel.at(199), 0.1);
}

TEST(MovementTest, TeleportationHoldsEachSectionsValue) {
  Fixture f(L"瞬間移動", {0, 40, 100}, 0, twoSections());
  expectSamples(f, {{100, 0}, {139, 0}, {140, 40}, {200, 40}, {250, 40}, {50, 0}}, "teleport");
  EXPECT_TRUE(f.item.movement->isValueEditable(f.item, 1));
  EXPECT_FALSE(f.item.movement->isValueEditable(f.item, 2));
}

TEST(MovementTest, SpeedMoveAddsASpeedPerFrame) {
  Fixture f(L"移動量指定", {10, 2}, EffectItemNumber::kIgnoreSections, twoSections());
  expectSamples(f, {{100, 10}, {115, 40}, {200, 210}, {90, -10}}, "speed");
  EXPECT_TRUE(f.item.movement->isValueEditable(f.item, 0));
  EXPECT_FALSE(f.item.movement->isValueEditable(f.item, 1));
}

TEST(MovementTest, InterpolationWithTwoValues) {
  const auto object = EffectTest::makeObject(0, 100);
  // Phantom points 5/3·Q0 − 2/3·Q1 and 5/3·Q1 − 2/3·Q0 give control values 100·4/15 and 100·11/15;
  // the warp is c1 = 0.375, c2 = 0.625: at s = 0.25, R = 0.26171875.
  const double b1 = 400.0 / 15, b2 = 100 - b1, r = 0.26171875;
  const double expected = 3 * b1 * r * (1 - r) * (1 - r) + 3 * b2 * r * r * (1 - r) + 100 * r * r * r;
  EXPECT_NEAR(expected, 24.330227375030518, 1e-9);
  expectSamples(Fixture(L"補間移動", {0, 100}, 0, object), {{0, 0}, {25, expected}, {50, 50}, {100, 100}},
                "two values");
  // Both options: the ends at rest, so the curve starts and ends with zero slope.
  Fixture rest(L"補間移動", {0, 100}, EffectItemNumber::kAcceleration | EffectItemNumber::kDeceleration, object);
  EXPECT_NEAR(rest.at(50), 50, 1e-9);
  EXPECT_LT(rest.at(1) - rest.at(0), 0.05);
  EXPECT_LT(rest.at(100) - rest.at(99), 0.05);
  EXPECT_GT(Fixture(L"補間移動", {0, 100}, 0, object).at(1), rest.at(1) + 0.5);
}

TEST(MovementTest, InterpolationThroughSections) {
  // Section 0 at frame 120: Q−1 = 5/3·0 − 40 + 100/3, B1 = 3.8095, B2 = 24; neighbours 40 and 60
  // frames give c1 = 0.375, c2 = 0.7, R = 0.528125.
  Fixture f(L"補間移動", {0, 40, 100}, 0, twoSections());
  // Outside the object the curve runs on along its first and last sections.
  expectSamples(f,
                {{100, 0},
                 {120, 16.71222091238839},
                 {140, 40},
                 {170, 73.31358862304687},
                 {200, 100},
                 {90, 1.343026655060907},
                 {210, 104.83479865139905}},
                "spline");
}

TEST(MovementTest, GroupCoordinatesWeighDistances) {
  // With a linked partner, chord lengths are measured in two dimensions, so the own coordinate
  // follows a different curve than alone.
  const auto object = twoSections();
  Fixture x(L"補間移動", {0, 40, 100}, 0, object);
  Fixture alone(L"補間移動", {0, 40, 100}, 0, object);
  EffectItemNumber y(x.owner, L"Y", 0, -100000, 100000, 1);
  y.movement = x.item.movement;
  y.values = {0, 300, 300};
  Effect::EffectItemNumberGroup group(x.owner, L"XY", {&x.item, &y});
  // In two dimensions: Q−1 = (−6.67, −200), chords |Q0 − Q−1| = 200.1, |Q1 − Q0| = 302.7, 60.
  EXPECT_NEAR(x.at(140), 40, 1e-9);
  EXPECT_NEAR(x.at(120), 16.568560171605135, 1e-9);
  EXPECT_NEAR(alone.at(120), 16.71222091238839, 1e-9);
  // A partner with other flags is replaced by the item itself, which scales every distance alike
  // and so gives the one-dimensional curve again; so does an unlinked group.
  y.flags = EffectItemNumber::kAcceleration;
  EXPECT_NEAR(x.at(120), alone.at(120), 1e-9);
  y.flags = 0;
  group.linked = false;
  EXPECT_NEAR(x.at(120), alone.at(120), 1e-12);
}

TEST(MovementTest, LinearSpeedMovesEvenlyOverThePath) {
  // Sections are uneven (80 and 20 frames) but ignored: the path is walked in the object's time.
  const auto object = EffectTest::makeObject(0, 100, {80});
  Fixture rising(L"直線移動(時間制御)", {0, 50, 100}, 0, object);
  expectSamples(rising, {{0, 0}, {25, 25}, {50, 50}, {75, 75}, {100, 100}, {120, 120}, {-10, -10}}, "rising");
  Fixture falling(L"直線移動(時間制御)", {100, 50, 0}, 0, object);
  expectSamples(falling, {{25, 75}, {50, 50}, {75, 25}}, "falling");
  const Effect::MovementBase& m = *rising.item.movement;
  EXPECT_EQ(m.getSectionIndex(rising.item, EffectTest::contextAt(object, 25).position), 0);
  EXPECT_EQ(m.getSectionIndex(rising.item, EffectTest::contextAt(object, 75).position), 1);
  EXPECT_EQ(m.getSectionPositions(*object, rising.item), std::vector<double>{0.5});

  // Acceleration doubles the first segment: the inner point at two thirds of the time, and
  // at the half way L = 75 of 150 gives fraction 0.75 of the eased first segment.
  Fixture accel(L"直線移動(時間制御)", {0, 50, 100}, EffectItemNumber::kAcceleration, object);
  const std::vector<double> positions = m.getSectionPositions(*object, accel.item);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_NEAR(positions[0], 2.0 / 3.0, 1e-12);
  expectSamples(accel, {{50, 31.640625}, {100, 100}}, "accelerated");
  EXPECT_NEAR(accel.at(200.0 / 3.0), 50, 1e-9);

  // No length at all: the first value, and no positions.
  Fixture still(L"直線移動(時間制御)", {5, 5, 5}, 0, object);
  expectSamples(still, {{0, 5}, {60, 5}, {100, 5}}, "still");
  EXPECT_TRUE(m.getSectionPositions(*object, still.item).empty());

  // The time curve warps the object's time before the walk.
  rising.item.timeCurve = {0.5, 0, 0.5, 0};
  EXPECT_NEAR(rising.at(25), 100 * 0.10589254301520351, 1e-6);
}

TEST(MovementTest, InterpolationSpeedFollowsTheSplineInTheObjectsTime) {
  const auto object = EffectTest::makeObject(0, 100);
  // Two values: phantom points −66.67 and 166.67; c1 = 0.4, c2 = 0.6.
  Fixture f(L"補間移動(時間制御)", {0, 100}, 0, object);
  expectSamples(
      f, {{0, 0}, {25, 25.057158203124995}, {50, 50}, {100, 100}, {120, 116.32917086207999}, {-10, -9.072602890240004}},
      "two values");
  const auto sectioned = EffectTest::makeObject(0, 100, {10});
  Fixture three(L"補間移動(時間制御)", {0, 30, 40}, 0, sectioned);
  const Effect::MovementBase& m = *three.item.movement;
  const std::vector<double> positions = m.getSectionPositions(*sectioned, three.item);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_NEAR(positions[0], 0.75, 1e-12);  // chords 30 and 10
  EXPECT_NEAR(three.at(75), 30, 1e-9);
  EXPECT_EQ(m.getSectionIndex(three.item, EffectTest::contextAt(sectioned, 74).position), 0);
  EXPECT_EQ(m.getSectionIndex(three.item, EffectTest::contextAt(sectioned, 76).position), 1);
  Fixture single(L"補間移動(時間制御)", {42}, 0, object);
  EXPECT_EQ(single.at(30), 42);
}

TEST(MovementTest, RandomHashAndSeed) {
  EXPECT_EQ(Effect::randomHash(1, 2), 0x98e7085614d45ebaull);
  EXPECT_EQ(Effect::randomHash(static_cast<uint64_t>(-1), 5), 0x5309afe4a6ffd35dull);
  EXPECT_EQ(Effect::hashLabelUtf16(L"X"), 0x095d9807b5e98605ull);
  // Characters beyond the basic plane are hashed as their two UTF-16 units.
  EXPECT_EQ(Effect::hashLabelUtf16(L"\U0001F600"), 0xf39a100fb654058aull);
  EffectItemList owner;
  EffectItemNumber item(owner, L"X", 0, -1000, 1000, 1);
  EXPECT_EQ(item.getRandomSeed(), 1128860186);
}

TEST(MovementTest, RandomMoveIsStableForItsSeed) {
  const auto object = twoSections();
  Fixture f(L"ランダム移動", {0, 100}, EffectItemNumber::kIgnoreSections, object);
  Effect::EffectContext c = EffectTest::contextAt(object, 100);
  c.layer = 2;
  auto at = [&](double offset) {
    Effect::EffectContext k = c;
    k.time = 100 + offset;
    return f.item.getValue(k);
  };
  // Levels from the hash with seed 1120772960 (item seed 1120782178, index 0, start 100, layer 2).
  EXPECT_EQ(f.item.getRandomSeed(), 1120782178);
  const Sample expected[] = {
      {0, 85.24996042251587}, {7.5, 80.33848721733153}, {15, 67.19493269920349}, {-4, 78.53037268212223}};
  for (const Sample& s : expected) EXPECT_NEAR(at(s.time), s.value, 1e-9) << s.time;
  for (double d = 0; d < 100; d += 3.5) {
    const double v = at(d);
    EXPECT_EQ(v, at(d));  // the same on every render
    EXPECT_GE(v, -30);
    EXPECT_LE(v, 130);
  }
  // Another layer, object start or individual object gives another motion.
  Effect::EffectContext other = c;
  other.layer = 3;
  other.time = 107.5;
  EXPECT_NE(f.item.getValue(other), at(7.5));
  other = c;
  other.index = 1;
  other.time = 107.5;
  EXPECT_NE(f.item.getValue(other), at(7.5));
  // An interval of 0 or below is one frame.
  f.item.movementParams = {1};
  const double perFrame = at(2.5);
  for (double interval : {0.0, -5.0, 1.9}) {
    f.item.movementParams = {interval};
    EXPECT_EQ(at(2.5), perFrame) << interval;
  }
  f.item.movementParams = {30};
  EXPECT_NE(at(2.5), perFrame);
}

TEST(CurveMathTest, SolveBezierX) {
  EXPECT_EQ(System::solveBezierX(5, 6, 7, 5, 5.5, 1e-6), 0.5);
  EXPECT_EQ(System::solveBezierX(0, 0.3, 0.6, 1, -2, 1e-6), 0);
  EXPECT_EQ(System::solveBezierX(0, 0.3, 0.6, 1, 7, 1e-6), 1);
  const double t = System::solveBezierX(0, 0.5, 0.5, 1, 0.25, 1e-9);
  EXPECT_NEAR(1.5 * t * (1 - t) * (1 - t) + 1.5 * t * t * (1 - t) + t * t * t, 0.25, 1e-9);
  // A shifted and scaled span gives the same parameter.
  EXPECT_NEAR(System::solveBezierX(10, 15, 15, 20, 12.5, 1e-9), t, 1e-9);
}

TEST(CurveMathTest, SplineControlPointAndInterpolation) {
  EXPECT_EQ(System::getSplineControlPoint(0, 0.5, 0.2), 0.5);  // squared differences below 1
  EXPECT_NEAR(System::getSplineControlPoint(0, 10, 30), 15.357142857142858, 1e-12);
  const System::SplinePoint p0{0, 0, 0}, p1{10, 0, 0}, p2{10, 10, 0}, p3{0, 10, 0};
  const System::SplinePoint q = System::interpolateSpline(0.3, p0, p1, p2, p3);
  EXPECT_NEAR(q[0], 11.575, 1e-12);
  EXPECT_NEAR(q[1], 2.79, 1e-12);
  EXPECT_EQ(q[2], 0);
  EXPECT_EQ(System::interpolateSpline(0.7, p0, p1, p1, p3), p1);
  // Evenly spaced points on a line give the line.
  const System::SplinePoint a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0}, d{3, 0, 0};
  EXPECT_NEAR(System::interpolateSpline(0.5, a, b, c, d)[0], 1.5, 1e-12);
}

}  // namespace
