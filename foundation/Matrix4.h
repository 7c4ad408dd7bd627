#pragma once

#include <array>

namespace System {

// Three or four floats: a point (w = 1), a direction (w = 0) or a homogeneous result.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// A 4x4 float matrix for row vectors: a point p becomes p · M, the translation is the last row,
// and the product A · B applies A first. Scene, camera and model transforms all use this form.
struct Matrix4 {
  std::array<std::array<float, 4>, 4> m{};

  static constexpr Matrix4 identity() {
    Matrix4 r;
    r.m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    return r;
  }
  bool operator==(const Matrix4& other) const { return m == other.m; }
};

inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

// v · M.
inline Vector4 transform(const Vector4& v, const Matrix4& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
          v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Matrix4 transpose(const Matrix4& m);
// The inverse by cofactors; determinant receives the determinant. A singular matrix gives the
// infinities and NaNs of the division by 0, as the callers' geometry expects of it.
Matrix4 inverse(const Matrix4& m, float* determinant = nullptr);
// The left-handed view matrix of an eye looking along direction with up as the upward hint:
// the view's z runs along direction, x along up × direction.
Matrix4 matrixLookTo(const Vector4& eye, const Vector4& direction, const Vector4& up);

}  // namespace System
