#include "render/CacheService.h"

namespace Cache {

CacheService::CacheService() {
  publishSharedBuffer(SharedBufferKind::VideoRead, &videoRead_);
  publishSharedBuffer(SharedBufferKind::AudioRead, &audioRead_);
  publishSharedBuffer(SharedBufferKind::OutputVideo, &outputVideo_);
  publishSharedBuffer(SharedBufferKind::OutputAudio, &outputAudio_);
}

CacheService::~CacheService() {
  unpublishSharedBuffer(SharedBufferKind::OutputAudio, &outputAudio_);
  unpublishSharedBuffer(SharedBufferKind::OutputVideo, &outputVideo_);
  unpublishSharedBuffer(SharedBufferKind::AudioRead, &audioRead_);
  unpublishSharedBuffer(SharedBufferKind::VideoRead, &videoRead_);
}

}  // namespace Cache
