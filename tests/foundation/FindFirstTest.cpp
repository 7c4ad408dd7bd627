/*
 * Checks that findFirst returns the stored pointer itself, or null when nothing matches.
 */
#include "foundation/FindFirst.h"

#include <gtest/gtest.h>

namespace {

TEST(FindFirstTest, TheFirstMatchInOrderWinsAndNoMatchIsNull) {
  int a = 1, b = 2, c = 2;
  const std::vector<int*> values = {&a, &b, &c};
  // b and c both hold 2; order decides.
  EXPECT_EQ(System::findFirst<int>(values, [](int* v) { return *v == 2; }), &b);
  EXPECT_EQ(System::findFirst<int>(values, [](int* v) { return *v == 3; }), nullptr);
  EXPECT_EQ(System::findFirst<int>({}, [](int*) { return true; }), nullptr);
}

}  // namespace
