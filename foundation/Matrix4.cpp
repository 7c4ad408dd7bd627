/*
 * Computes transposes, inverses and view matrices for the row-vector form of Matrix4. Nothing here
 * keeps state, and each result is a fresh matrix, so it may be assigned back over its argument.
 * normalize3 and cross3 ignore w and return 0 in it, so their results are directions.
 */
#include "foundation/Matrix4.h"

#include <cmath>

namespace System {

namespace {

// v must not have zero length: the division would give NaNs that spread into everything built from
// the result.
Vector4 normalize3(const Vector4& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length, 0};
}

Vector4 cross3(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Matrix4 transpose(const Matrix4& m) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  }
  return r;
}

Matrix4 inverse(const Matrix4& matrix, float* determinant) {
  const auto& a = matrix.m;
  // 2x2 minors of the two upper and the two lower rows.
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  // Expansion over row pairs: each upper minor multiplies the lower minor of the other two
  // columns, so s0 (columns 0 and 1) goes with c5 (columns 2 and 3). For the identity only these
  // two are non-zero and det is 1.
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (determinant) *determinant = det;
  const float k = 1.0f / det;
  Matrix4 r;
  auto& b = r.m;
  b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
  b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
  b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
  b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
  b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
  b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
  b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
  b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
  b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
  b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
  b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
  b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
  b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
  b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
  b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
  b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
  return r;
}

Matrix4 matrixLookTo(const Vector4& eye, const Vector4& direction, const Vector4& up) {
  const Vector4 z = normalize3(direction);
  // up need not be perpendicular to direction, but must not be parallel to it, or the cross
  // product has no length. y needs no normalizing, because z and x are perpendicular unit vectors.
  const Vector4 x = normalize3(cross3(up, z));
  const Vector4 y = cross3(z, x);
  Matrix4 r;
  // The last row carries the eye to the origin. With eye (0, 0, -5), direction (0, 0, 1) and up
  // (0, 1, 0) it is (0, 0, 5, 1), so the world's origin lands at view z = 5.
  r.m = {
      {{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {-dot3(x, eye), -dot3(y, eye), -dot3(z, eye), 1}}};
  return r;
}

}  // namespace System
