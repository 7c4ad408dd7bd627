#pragma once

#include <cstdint>

// Result codes of the drawing layer, in the 32-bit form the program reports failed calls with:
// 0 is success; system conditions use 0x80070000 | errno; conditions of the drawing libraries
// have codes of their own in the 0x8899xxxx range.
namespace Platform::Draw {

using Status = int32_t;

constexpr Status kOk = 0;
// A drawing call made outside a begin/end pair.
constexpr Status kWrongState = static_cast<Status>(0x88990001u);
// Any other failure of a drawing library (the low bits hold the library's own status).
constexpr Status kDrawFailed = static_cast<Status>(0x88990000u);

Status statusFromErrno(int error);
// The code for a cairo status value (cairo_status_t).
Status statusFromCairo(int cairoStatus);

}  // namespace Platform::Draw
