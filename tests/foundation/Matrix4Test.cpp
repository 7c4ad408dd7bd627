/*
 * Pins down the matrix conventions that calling code relies on: points are row vectors, a
 * translation sits in the last row, and view space is left-handed with z pointing ahead. The
 * expected numbers are small enough to check by hand.
 */
#include "foundation/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using System::Matrix4;
using System::Vector4;

// Fills the matrix row by row. The list must hold at least 16 values, as the iterator is not
// checked against its end.
Matrix4 make(std::initializer_list<float> values) {
  Matrix4 r;
  auto it = values.begin();
  for (auto& row : r.m) {
    for (float& v : row) v = *it++;
  }
  return r;
}

void expectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
  }
}

// For x, scaling first gives 1 * 2 + 10 = 12, while moving first gives (1 + 10) * 2 = 22.
TEST(Matrix4Test, ProductAppliesTheLeftMatrixFirst) {
  const Matrix4 scale = make({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  const Matrix4 move = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
  const Vector4 p = transform({1, 1, 1, 1}, scale * move);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 23);
  EXPECT_EQ(p.z, 34);
  EXPECT_EQ(p.w, 1);
  const Vector4 q = transform({1, 1, 1, 1}, move * scale);
  EXPECT_EQ(q.x, 22);
  EXPECT_EQ(q.z, 124);
  EXPECT_EQ(transpose(move).m[0][3], 10);
  EXPECT_EQ(transpose(transpose(scale * move)), scale * move);
}

TEST(Matrix4Test, InverseUndoesAGeneralMatrixAndReportsTheDeterminant) {
  const Matrix4 m = make({2, 1, 0, 0.5f, -1, 3, 2, 0, 0.25f, 0, 1, -2, 4, -3, 1, 1});
  float determinant = 0;
  const Matrix4 inv = inverse(m, &determinant);
  expectNear(m * inv, Matrix4::identity(), 1e-5f);
  expectNear(inv * m, Matrix4::identity(), 1e-5f);
  // The determinant of a triangular matrix is the product of its diagonal, 2 * 3 * 4 * 0.5 = 12.
  const Matrix4 triangular = make({2, 1, 3, 4, 0, 3, 5, 6, 0, 0, 4, 7, 0, 0, 0, 0.5f});
  inverse(triangular, &determinant);
  EXPECT_FLOAT_EQ(determinant, 12);
  const Matrix4 flat = make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  inverse(flat, &determinant);
  EXPECT_EQ(determinant, 0);
}

TEST(Matrix4Test, LookToPutsTheEyeAtTheOriginLookingDownZ) {
  const Matrix4 view = System::matrixLookTo({0, 0, -100, 1}, {0, 0, 1, 0}, {0, 1, 0, 0});
  const Vector4 ahead = transform({0, 0, 50, 1}, view);
  EXPECT_FLOAT_EQ(ahead.z, 150);
  EXPECT_FLOAT_EQ(ahead.x, 0);
  // Looking along +x with y up: a point further along x lies ahead; +z lies to the left (left-handed).
  const Matrix4 side = System::matrixLookTo({0, 0, 0, 1}, {2, 0, 0, 0}, {0, 1, 0, 0});
  const Vector4 p = transform({5, 0, 3, 1}, side);
  EXPECT_FLOAT_EQ(p.z, 5);
  EXPECT_FLOAT_EQ(p.x, -3);
  EXPECT_FLOAT_EQ(p.y, 0);
}

}  // namespace
