/*
 * Caps libav's process-wide log level at errors, once.
 */
#include "platform/media/Libav.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace Platform::Media {

void quietenLibav() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A quieter level already set, such as AV_LOG_FATAL, stays.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  });
}

}  // namespace Platform::Media
