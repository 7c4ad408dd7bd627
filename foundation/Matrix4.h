#pragma once

#include <cmath>
#include <cstdint>

// 4x4 float matrices for row vectors (a point p transforms as p * M, so the translation is the last
// row and a product A * B applies A first). Angles are in radians.
namespace Math {

struct Float4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4 identity() { return Matrix4{}; }
  static Matrix4 zero() {
    Matrix4 r;
    for (auto& row : r.m)
      for (float& v : row) v = 0;
    return r;
  }
  static Matrix4 rows(const Float4& r0, const Float4& r1, const Float4& r2, const Float4& r3) {
    Matrix4 r;
    const Float4* src[4] = {&r0, &r1, &r2, &r3};
    for (int i = 0; i < 4; ++i) {
      r.m[i][0] = src[i]->x;
      r.m[i][1] = src[i]->y;
      r.m[i][2] = src[i]->z;
      r.m[i][3] = src[i]->w;
    }
    return r;
  }
  Float4 row(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
};

inline Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 r = Matrix4::zero();
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) {
      const float v = a.m[i][k];
      for (int j = 0; j < 4; ++j) r.m[i][j] += v * b.m[k][j];
    }
  }
  return r;
}

// The row vector times the matrix.
inline Float4 transform(const Float4& p, const Matrix4& a) {
  return {p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + p.w * a.m[3][0],
          p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + p.w * a.m[3][1],
          p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + p.w * a.m[3][2],
          p.x * a.m[0][3] + p.y * a.m[1][3] + p.z * a.m[2][3] + p.w * a.m[3][3]};
}

inline Matrix4 transpose(const Matrix4& a) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

inline Matrix4 translation(float x, float y, float z) {
  Matrix4 r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

inline Matrix4 scaling(float x, float y, float z) {
  Matrix4 r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

// Rotations that turn +x towards +y (Z), +z towards +x (Y) and +y towards +z (X) for a positive angle.
inline Matrix4 rotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix4::rows({c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
}
inline Matrix4 rotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix4::rows({c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1});
}
inline Matrix4 rotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Matrix4::rows({1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1});
}

// The general inverse by cofactors; a singular matrix gives false and leaves out alone.
bool inverse(const Matrix4& a, Matrix4& out, float* determinant = nullptr);
// The inverse, or the zero matrix for a singular one.
Matrix4 inverse(const Matrix4& a);

// A left-handed view matrix from the eye along the direction, with the up vector.
Matrix4 lookToLH(const Float4& eye, const Float4& direction, const Float4& up);

}  // namespace Math
