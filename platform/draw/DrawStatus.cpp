/*
 * Maps errno values and cairo statuses onto the layer's 32-bit codes; cairo conditions with an
 * errno counterpart go through the errno mapping, so both sources give the same code.
 */
#include "platform/draw/DrawStatus.h"

#include <cairo.h>

#include <cerrno>

namespace Platform::Draw {

Status statusFromErrno(int error) {
  if (error <= 0) return kOk;
  // An error of 12 gives 0x8007000C.
  return static_cast<Status>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

Status statusFromCairo(int cairoStatus) {
  switch (static_cast<cairo_status_t>(cairoStatus)) {
    case CAIRO_STATUS_SUCCESS: return kOk;
    case CAIRO_STATUS_NO_MEMORY: return statusFromErrno(ENOMEM);
    case CAIRO_STATUS_FILE_NOT_FOUND: return statusFromErrno(ENOENT);
    case CAIRO_STATUS_READ_ERROR:
    case CAIRO_STATUS_WRITE_ERROR: return statusFromErrno(EIO);
    case CAIRO_STATUS_INVALID_SIZE:
    case CAIRO_STATUS_INVALID_STRIDE:
    case CAIRO_STATUS_INVALID_FORMAT:
    case CAIRO_STATUS_INVALID_MATRIX: return statusFromErrno(EINVAL);
    case CAIRO_STATUS_INVALID_RESTORE:
    case CAIRO_STATUS_INVALID_POP_GROUP:
    case CAIRO_STATUS_NO_CURRENT_POINT: return kWrongState;
    default:
      // The low half of kDrawFailed is zero, so the status fits in unchanged. Status 1 would read
      // as kWrongState, but that is CAIRO_STATUS_NO_MEMORY, handled above.
      return static_cast<Status>(static_cast<uint32_t>(kDrawFailed) | (static_cast<uint32_t>(cairoStatus) & 0xFFFFu));
  }
}

}  // namespace Platform::Draw
