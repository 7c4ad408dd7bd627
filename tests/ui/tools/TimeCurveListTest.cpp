// The curve editor's reading and writing of time-curve value lists, and its words and tags of the
// text window: pure functions, no display.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "ui/tools/EffectTextSettingControl.h"
#include "ui/tools/EffectTimeSettingControl.h"

namespace {

using Component::EffectTextSettingControl;
using Component::EffectTimeSettingControl;
using Points = EffectTimeSettingControl::ControlAnchorList;
using Values = std::vector<double>;

// Checks plain functions by their results: time-curve lists become points, are written back and
// are compared with the movement that evaluates them, and text-window helpers parse word files,
// judge file names and find the tag around a caret. A curve point is a position and a handle,
// which is added on the way out to the right and subtracted on the way in from the left. The value
// here is the straight line from (0, 0) to (1, 1), the result for lists that cannot be a curve.
const Points kStraight{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};

// Four values are the two handles of a curve between the corners; eight or more, in fours, are
// whole points. Writing picks the shortest list that still describes the curve: nothing for a
// straight line, four values for two corner points, otherwise every point in full.
TEST(TimeCurveListTest, ValueListsBecomePointsAndComeBackInTheirShortestForm) {
  struct Case {
    const char* name;
    Values values;
    Points points;
    // May differ from values, as the list is written in its shortest form.
    Values written;
  };
  // With handles (0.4, 0.4) and (0.1, 0.1) all four Bezier points lie on the diagonal, so the
  // curve is straight whatever the handle lengths, and nothing is written. Three or five values
  // fit no form and read as the straight line. Two points off the corners need all eight values,
  // because the short form implies the corners.
  const Case cases[] = {
      {"empty", {}, kStraight, {}},
      {"three values", {0.1, 0.2, 0.3}, kStraight, {}},
      {"five values", {0.1, 0.2, 0.3, 0.4, 0.5}, kStraight, {}},
      {"four values", {0.25, 0.1, 0.3, 0.2}, {{0, 0, 0.25, 0.1}, {1, 1, 0.3, 0.2}}, {0.25, 0.1, 0.3, 0.2}},
      {"four equal handles", {0.4, 0.4, 0.1, 0.1}, {{0, 0, 0.4, 0.4}, {1, 1, 0.1, 0.1}}, {}},
      {"two corner points",
       {0, 0, 0.25, 0.1, 1, 1, 0.25, 0.1},
       {{0, 0, 0.25, 0.1}, {1, 1, 0.25, 0.1}},
       {0.25, 0.1, 0.25, 0.1}},
      {"twelve values",
       {0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0, 1, 1, 0.1, 0.1},
       {{0, 0, 0.1, 0.1}, {0.5, 0.8, 0.1, 0}, {1, 1, 0.1, 0.1}},
       {0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0, 1, 1, 0.1, 0.1}},
      {"two points off the corners",
       {0, 0.2, 0.1, 0, 1, 0.9, 0.1, 0},
       {{0, 0.2, 0.1, 0}, {1, 0.9, 0.1, 0}},
       {0, 0.2, 0.1, 0, 1, 0.9, 0.1, 0}},
  };
  for (const Case& c : cases) {
    const Points points = EffectTimeSettingControl::readControlPoints(c.values);
    EXPECT_EQ(points, c.points) << c.name;
    EXPECT_EQ(EffectTimeSettingControl::writeControlPoints(points), c.written) << c.name;
  }
  // A single point spans no segment, so it is written as the empty list.
  EXPECT_EQ(EffectTimeSettingControl::writeControlPoints({{0, 0, 0.25, 0.25}}), Values{}) << "one point";
}

// Lists from a project file are taken apart only when they can be a curve.
TEST(TimeCurveListTest, ListsWithValuesThatAreNotFiniteAreTheStraightLineAndPointsAreSortedAndClamped) {
  // One such value discards the whole list and not just its point. NaN also has no order, so
  // points holding it could not be sorted.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Values& bad : {Values{nan, 0.1, 0.2, 0.3}, Values{0, 0, 0.1, 0.1, 0.5, inf, 0.1, 0, 1, 1, 0.1, 0.1},
                            Values{0, 0, 0.1, -inf, 1, 1, 0.1, 0.1}}) {
    EXPECT_EQ(EffectTimeSettingControl::readControlPoints(bad), kStraight);
  }
  // The points (1.5, 2), (0.4, -3) and (-1, 0.5) are sorted by x and clamped to 0..1, giving (0,
  // 0.5), (0.4, 0) and (1, 1). Each handle stays with its point.
  const Points read = EffectTimeSettingControl::readControlPoints({1.5, 2, 0.1, 0, 0.4, -3, 0.2, 0.1, -1, 0.5, 0.3, 0});
  EXPECT_EQ(read, (Points{{0, 0.5, 0.3, 0}, {0.4, 0, 0.2, 0.1}, {1, 1, 0.1, 0}}));
}

// What the editor draws is what the movement evaluates: both follow the same list.
TEST(TimeCurveListTest, TheEditorsPointsDescribeTheCurveTheMovementEvaluates) {
  // Declared before the item, which keeps a pointer to it, so it is destroyed after the item.
  Effect::LinearSpeed movement;
  Effect::EffectItemList owner;
  Effect::EffectItemNumber item(owner, L"X", 0, -100, 100, 1);
  item.movement = &movement;
  for (const Values& list : {Values{0.5, 0, 0.5, 0}, Values{0.3, 0.35, 0.25, 0.25},
                             Values{0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0, 1, 1, 0.1, 0.1}}) {
    item.timeCurve = list;
    const Points points = EffectTimeSettingControl::readControlPoints(list);
    // 0.125 is exact in binary, so the loop meets 1.0 exactly and tests nine places.
    for (double x = 0; x <= 1.0; x += 0.125) {
      // The segment that holds x. The search stops at the last but one point, so points[i + 1]
      // exists; an x on a shared point stays in the left segment.
      size_t i = 0;
      while (i + 2 < points.size() && x > points[i + 1].x) ++i;
      const auto& p = points[i];
      const auto& q = points[i + 1];
      // The Bezier of the segment at the t whose x is x, found by bisection.
      double lo = 0, hi = 1;
      // The inner control points are p plus its handle and q minus its handle. In these lists both
      // lie between p.x and q.x, so x does not fall as t grows, which bisection depends on.
      const auto bx = [&](double t) {
        const double u = 1 - t;
        return u * u * u * p.x + 3 * u * u * t * (p.x + p.hx) + 3 * u * t * t * (q.x - q.hx) + t * t * t * q.x;
      };
      // The conditional picks which bound to move to the midpoint. Sixty halvings narrow t to
      // about the precision of a double.
      for (int k = 0; k < 60; ++k) (bx((lo + hi) / 2) < x ? lo : hi) = (lo + hi) / 2;
      const double t = (lo + hi) / 2, u = 1 - t;
      const double y = u * u * u * p.y + 3 * u * u * t * (p.y + p.hy) + 3 * u * t * t * (q.y - q.hy) + t * t * t * q.y;
      // The tolerance leaves room for applyTimeCurve to solve the curve in another way.
      EXPECT_NEAR(item.applyTimeCurve(x), y, 1e-5) << list.size() << " values at " << x;
    }
  }
}

TEST(TextWindowWordsTest, WordFileLinesGiveLabelBeforeAndAfter) {
  // The comment line has a "|" too, so it is the ";" that drops it. The line "alone" is dropped
  // for having no "|". The doubled backslash puts a backslash and an "n" into the file, which the
  // parser turns into a line break.
  const std::string file =
      "\xEF\xBB\xBF"
      "first|<#>|</>\r\n"
      "; a comment|x\n"
      "\n"
      "alone\n"
      "two|line\\nbreak\n"
      "four|b|a|ignored\n"
      "\xE8\x89\xB2|<#ff0000>\n";
  const std::vector<Component::TextWord> words = EffectTextSettingControl::parseWords(file);
  // Seven lines leave four words. An ASSERT, since the indexing below needs them.
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0].label, L"\uFEFFfirst") << "the byte-order mark stays in the first label";
  EXPECT_EQ(words[0].before, L"<#>");
  EXPECT_EQ(words[0].after, L"</>") << "the carriage return is gone";
  EXPECT_EQ(words[1].before, L"line\nbreak");
  EXPECT_EQ(words[1].after, L"");
  // The fourth field is ignored and does not become part of the third.
  EXPECT_EQ(words[2].after, L"a");
  EXPECT_EQ(words[3].label, L"色");
}

TEST(TextWindowWordsTest, OnlyTxtFilesAreTakenWhateverTheirLetterCase) {
  // The last extension decides: "b.txt.png" is refused, and so is "txt" without a dot.
  for (const auto& [path, taken] : {std::pair{L"/a/b.txt", true},
                                    {L"/a/b.TXT", true},
                                    {L"/a/b.Txt", true},
                                    {L"/a/b.text", false},
                                    {L"/a/txt", false},
                                    {L"/a/b.txt.png", false}}) {
    EXPECT_EQ(EffectTextSettingControl::isTextFile(path), taken) << std::wstring(path).size();
  }
}

// The letter after "<" and the field that holds the caret choose the menu: colour for the first
// two fields of "#", font for the first field of "@" or the second of "s", and the word menu for
// the rest.
TEST(TextWindowWordsTest, CtrlSpaceOpensTheMenuOfTheTagAroundTheCaret) {
  using Menu = EffectTextSettingControl::TagMenu;
  struct Case {
    const wchar_t* text;
    int32_t caret;
    Menu::Kind kind;
    // The field to select, with to one past its end.
    int32_t from, to;
  };
  // In "a<#ff0000,00ff00>b" the comma is at 9, so caret 12 lies in the second field, 10 to 16. In
  // "<s10,Noto,B>" caret 7 lies in the name, 5 to 9, while caret 3 is still in the size.
  const Case cases[] = {
      {L"a<#ff0000>b", 4, Menu::Color, 3, 9},
      {L"a<#ff0000,00ff00>b", 12, Menu::Color, 10, 16},
      {L"a<#ff0000,00ff00,1>b", 18, Menu::Word, 0, 0},  // a third field
      {L"a<#ff0000>b", 1, Menu::Word, 0, 0},            // right before "<"
      {L"a<#ff0000>b", 0, Menu::Word, 0, 0},            // outside
      {L"a<#ff0000>b", 10, Menu::Word, 0, 0},           // after ">"
      {L"<@Noto Sans,x>", 5, Menu::Font, 2, 11},
      {L"<@Noto Sans,x>", 12, Menu::Word, 0, 0},
      {L"<s10,Noto,B>", 7, Menu::Font, 5, 9},
      {L"<s10,Noto,B>", 3, Menu::Word, 0, 0},
      {L"<p+0,+0>", 3, Menu::Word, 0, 0},
      {L"<#ff\n00>", 3, Menu::Word, 0, 0},  // a line break is no tag
      {L"<#>", 1, Menu::Color, 2, 2},       // on the letter: the empty field
  };
  for (const Case& c : cases) {
    const Menu menu = EffectTextSettingControl::chooseTagMenu(c.text, c.caret);
    EXPECT_EQ(menu.kind, c.kind) << std::wstring(c.text).size() << " at " << c.caret;
    // The word menu has no field, so the zeros in its rows only fill the table and are not
    // compared.
    if (c.kind != Menu::Word) {
      EXPECT_EQ(menu.from, c.from) << c.caret;
      EXPECT_EQ(menu.to, c.to) << c.caret;
    }
  }
}

}  // namespace
