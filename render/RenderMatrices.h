#pragma once

#include <cmath>

#include "foundation/Matrix4.h"

// The elementary transforms of the render context's matrices (row vectors, radians): each is the
// identity but for its own entries.
namespace Render::Matrices {

inline System::Matrix4 rows(const System::Vector4& r0, const System::Vector4& r1, const System::Vector4& r2,
                            const System::Vector4& r3) {
  System::Matrix4 r;
  r.m = {{{r0.x, r0.y, r0.z, r0.w}, {r1.x, r1.y, r1.z, r1.w}, {r2.x, r2.y, r2.z, r2.w}, {r3.x, r3.y, r3.z, r3.w}}};
  return r;
}

inline System::Matrix4 translation(float x, float y, float z) {
  System::Matrix4 r = System::Matrix4::identity();
  r.m[3] = {x, y, z, 1};
  return r;
}

inline System::Matrix4 scaling(float x, float y, float z) {
  System::Matrix4 r = System::Matrix4::identity();
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

// Z turns +x towards +y, Y turns +z towards +x, X turns +y towards +z for a positive angle.
inline System::Matrix4 rotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return rows({c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
}
inline System::Matrix4 rotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return rows({c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1});
}
inline System::Matrix4 rotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return rows({1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1});
}

}  // namespace Render::Matrices
